/*
 * Checks the response cache through the HTTP client, where a request's policy decides whether it
 * is used, and once directly on a cache object. The client tests tell a stored answer from a fresh
 * one by its fromCache flag and by the number of hits the server counted. Calling resetShared()
 * makes the next use open the cache again from disk, so restarts, damaged files and an unusable
 * folder can be set up in between.
 */
#include "platform/http/ResponseCache.h"

#include <gtest/gtest.h>

#include "tests/platform/http/HttpTestFixture.h"

namespace tavemo::test {
namespace {

using platform::http::CachePolicy;
using platform::http::Request;
using platform::http::ResponseCache;

class ResponseCacheTest : public HttpTest {
 protected:
  // A plain request() leaves the cache off, so tests that want it must go through here.
  Request cached(const std::string& path) const {
    Request r = request(path);
    r.cachePolicy = CachePolicy::StoredElseLoad;
    return r;
  }

  // One asynchronous GET, waited for; the response it finished with.
  platform::http::Response fetch(const Request& r) {
    auto rec = Recorder::make();
    client.get(r, rec->callbacks());
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. The empty response below keeps a failed fetch from reading an
    // empty vector.
    EXPECT_TRUE(waitFor([&] { return rec->calls() == 1; }));
    EXPECT_EQ(rec->finished.size(), 1u) << (rec->failed.empty() ? "" : rec->failed[0].message);
    return rec->finished.empty() ? platform::http::Response{} : rec->finished[0];
  }

  std::filesystem::path cacheFile() const { return app.folders().caches / ResponseCache::kFileName; }
};

TEST_F(ResponseCacheTest, StoredAnswerServesWithoutTheServerAcrossRestartsAndWhenItIsGone) {
  auto first = fetch(cached("/text"));
  EXPECT_FALSE(first.fromCache);
  auto second = fetch(cached("/text"));
  // One hit for two fetches: the second never reached the server.
  EXPECT_EQ(server.hits("/text"), 1);
  EXPECT_TRUE(second.fromCache);
  EXPECT_EQ(second.statusCode, 200);
  EXPECT_EQ(second.body, "你好, body");
  EXPECT_EQ(second.header("X-Test"), "yes");

  // A restart: the cache is opened again from its file.
  ResponseCache::resetShared();
  // Stopped only after the first answer was stored; from here on a successful answer can come only
  // from the cache.
  server.stop();
  auto afterRestart = fetch(cached("/text"));
  EXPECT_TRUE(afterRestart.fromCache);
  EXPECT_EQ(afterRestart.body, "你好, body");

  // The synchronous form takes the same policy.
  auto sync = client.getSync(cached("/text"));
  ASSERT_TRUE(sync.ok());
  EXPECT_TRUE(sync.response.fromCache);

  // Another URL has nothing stored: the failure comes through.
  auto rec = Recorder::make();
  client.get(cached("/text?other"), rec->callbacks());
  ASSERT_TRUE(waitFor([&] { return rec->calls() == 1; }));
  EXPECT_EQ(rec->failed.size(), 1u);
}

TEST_F(ResponseCacheTest, CacheOffAlwaysAsksTheServerAndStoresNothing) {
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(fetch(request("/text")).fromCache);
  EXPECT_EQ(server.hits("/text"), 3);
  EXPECT_EQ(ResponseCache::shared()->count(), 0u);

  // Off also ignores what another request stored.
  fetch(cached("/text"));
  EXPECT_FALSE(fetch(request("/text")).fromCache);
  // Three fetches with the cache off, one that stores and one more with it off: 3 + 1 + 1 = 5.
  EXPECT_EQ(server.hits("/text"), 5);
}

TEST_F(ResponseCacheTest, OnlyStatus200IsStoredAndRemoveAllForgetsEverything) {
  EXPECT_EQ(fetch(cached("/status/500")).statusCode, 500);
  // The same policy that stores a 200 must go to the server again here, as an error answer is not
  // kept.
  EXPECT_EQ(fetch(cached("/status/500")).statusCode, 500);
  EXPECT_EQ(server.hits("/status/500"), 2);
  EXPECT_EQ(fetch(cached("/status/404")).statusCode, 404);
  EXPECT_EQ(ResponseCache::shared()->count(), 0u);

  fetch(cached("/text"));
  fetch(cached("/big"));
  EXPECT_EQ(ResponseCache::shared()->count(), 2u);
  EXPECT_EQ(fetch(cached("/big")).body, TestServer::bigBody());
  ResponseCache::shared()->removeAll();
  EXPECT_EQ(ResponseCache::shared()->count(), 0u);
  EXPECT_FALSE(fetch(cached("/text")).fromCache);
  EXPECT_EQ(server.hits("/text"), 2);
}

TEST_F(ResponseCacheTest, CorruptCacheFileIsReplacedAndNotFatal) {
  // The second sample begins with the 16-byte header of a real SQLite file, so looking at the
  // header alone would not reveal the damage. The explicit length keeps the zero byte that ends
  // the header; a plain C string would lose it.
  const std::string damaged[] = {"this is not a database", std::string("SQLite format 3\0", 16) + std::string(4096, '\x7f')};
  for (const std::string& damage : damaged) {
    // Comes before the folder is deleted, so that no cache opened on the old file stays in use.
    ResponseCache::resetShared();
    std::filesystem::remove_all(app.folders().caches);
    writeFile(cacheFile(), damage);
    // The server's counter runs on through both rounds, so the one expected hit is measured from
    // here.
    int before = server.hits("/text");
    EXPECT_FALSE(fetch(cached("/text")).fromCache) << damage.substr(0, 15);
    EXPECT_TRUE(fetch(cached("/text")).fromCache) << damage.substr(0, 15);
    EXPECT_EQ(server.hits("/text"), before + 1);
    EXPECT_EQ(ResponseCache::shared()->count(), 1u);
  }
}

TEST_F(ResponseCacheTest, ADamagedCacheThatCannotBeRemovedStaysOutOfTheWay) {
  ResponseCache::resetShared();
  std::filesystem::remove_all(app.folders().caches);
  writeFile(cacheFile(), "this is not a database");
  // Makes removing the damaged file fail; the asterisks let the name match with anything before or
  // after it, such as the folders of a full path.
  files->inject({.op = FaultyFileSystem::Op::Remove, .pattern = "*" + cacheFile().filename().string() + "*"});
  EXPECT_EQ(fetch(cached("/text")).body, "你好, body");
  // Still not from the cache: while the damaged file stays in place nothing can be stored, yet
  // each request gets its answer.
  EXPECT_FALSE(fetch(cached("/text")).fromCache);
  EXPECT_EQ(server.hits("/text"), 2);
  EXPECT_EQ(readFile(cacheFile()), "this is not a database");
  // Once the file can go, the cache is rebuilt.
  files->clear();
  // There is no resetShared() before this, so the cache has to recover by itself during ordinary
  // requests.
  EXPECT_FALSE(fetch(cached("/text")).fromCache);
  EXPECT_TRUE(fetch(cached("/text")).fromCache);
}

TEST_F(ResponseCacheTest, UnwritableCacheStillLetsRequestsThrough) {
  ResponseCache::resetShared();
  std::filesystem::remove_all(app.folders().caches);
  // A regular file takes the folder's name, so no cache file can be created under it.
  writeFile(app.folders().caches, "a file where the folder should be");
  EXPECT_EQ(fetch(cached("/text")).body, "你好, body");
  EXPECT_FALSE(fetch(cached("/text")).fromCache);
  EXPECT_EQ(server.hits("/text"), 2);
  EXPECT_EQ(ResponseCache::shared()->count(), 0u);
}

TEST_F(ResponseCacheTest, KeyedByTheExactUrl) {
  ResponseCache cache(app.root() / "direct.sqlite");
  platform::http::Response ok;
  ok.statusCode = 200;
  // Length 7 keeps the zero byte in the middle; taken as a C string the body would end after
  // "bin".
  ok.body = std::string("bin\0ary", 7);
  ok.headers = {{"Content-Type", "image/jpeg"}, {"X-Empty", ""}};
  EXPECT_TRUE(cache.store("http://h/a?x=1", ok));
  EXPECT_FALSE(cache.lookup("http://h/a?x=2"));
  EXPECT_FALSE(cache.lookup("http://h/a"));
  auto hit = cache.lookup("http://h/a?x=1");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, ok.body);
  EXPECT_EQ(hit->headers, ok.headers);

  platform::http::Response moved = ok;
  moved.statusCode = 301;
  // Only the status differs from the answer accepted above, so the status alone causes the
  // refusal.
  EXPECT_FALSE(cache.store("http://h/b", moved));
  ok.body = "newer";
  // Storing under a URL already present replaces the old answer.
  EXPECT_TRUE(cache.store("http://h/a?x=1", ok));
  EXPECT_EQ(cache.lookup("http://h/a?x=1")->body, "newer");
  cache.remove("http://h/a?x=1");
  EXPECT_FALSE(cache.lookup("http://h/a?x=1"));
}

}  // namespace
}  // namespace tavemo::test
