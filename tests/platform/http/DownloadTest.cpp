/*
 * Checks downloads, where a request with a download path sends the body to a file instead of the
 * response. The rule throughout is that the final name shows either a whole new body or whatever
 * was there before, and that no temporary file outlives the transfer. The tests reach this from
 * different sides: success, cut connections, error statuses, disk faults, a missing folder and
 * cancellation. They compare the folder's contents with what the callbacks reported.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/http/HttpTestFixture.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;
using platform::http::Error;
using platform::http::Request;

class DownloadTest : public HttpTest {
 protected:
  DownloadTest() { fs::create_directories(folder); }

  Request download(const std::string& path, const std::string& file) const {
    Request r = request(path);
    r.downloadPath = folder / file;
    return r;
  }

  // Names in the folder other than `expected`: leftovers of temporary files.
  std::vector<std::string> others(const std::string& expected) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename() != expected) names.push_back(entry.path().filename().string());
    return names;
  }

  // Built from app, a member of the base class, so it is ready before the constructor body creates
  // the folder.
  fs::path folder = app.folders().documents / "foodPics";
};

TEST_F(DownloadTest, WholeBodyLandsUnderTheFinalName) {
  auto rec = Recorder::make();
  Request r = download("/big", "123_320.jpg");
  r.userInfo["filepath"] = r.downloadPath.string();
  client.get(r, rec->callbacks());
  ASSERT_TRUE(waitFor([&] { return rec->calls() == 1; }));
  ASSERT_EQ(rec->finished.size(), 1u);
  EXPECT_EQ(rec->finished[0].statusCode, 200);
  // The body went to the file, so the response carries only the status and headers.
  EXPECT_TRUE(rec->finished[0].body.empty());
  EXPECT_EQ(readFile(folder / "123_320.jpg"), TestServer::bigBody());
  EXPECT_TRUE(others("123_320.jpg").empty());
  EXPECT_EQ(*platform::userInfoValue<std::string>(rec->userInfo[0], "filepath"), (folder / "123_320.jpg").string());

  // Synchronous downloads take the same road.
  auto outcome = client.getSync(download("/text", "note.txt"));
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(readFile(folder / "note.txt"), "你好, body");
}

// An error status still counts as finished, but its body must not be stored as the picture; a
// connection cut halfway is a network failure. Each is tried with and without an older file under
// the final name.
TEST_F(DownloadTest, FailedOrRefusedDownloadLeavesNoFileAndKeepsTheOldOne) {
  struct Case {
    const char* path;
    bool keepsOld;  // an older file sits under the final name first
    long status;    // finished with this status, or 0: failed
  };
  for (const Case& c : {Case{"/cut", false, 0}, Case{"/cut", true, 0}, Case{"/status/404", false, 404},
                        Case{"/status/404", true, 404}}) {
    // Gives each case its own file, such as pic0.jpg for a fresh cut download and pic-old404.jpg
    // for a 404 over an old file.
    std::string name = std::string("pic") + (c.keepsOld ? "-old" : "") + std::to_string(c.status) + ".jpg";
    if (c.keepsOld) writeFile(folder / name, "the picture we had");
    auto rec = Recorder::make();
    client.get(download(c.path, name), rec->callbacks());
    ASSERT_TRUE(waitFor([&] { return rec->calls() == 1; })) << c.path;
    if (c.status) {
      ASSERT_EQ(rec->finished.size(), 1u) << c.path;
      EXPECT_EQ(rec->finished[0].statusCode, c.status);
    } else {
      ASSERT_EQ(rec->failed.size(), 1u) << c.path;
      EXPECT_EQ(rec->failed[0].kind, Error::Kind::Network) << rec->failed[0].message;
    }
    if (c.keepsOld)
      EXPECT_EQ(readFile(folder / name), "the picture we had") << c.path;
    else
      EXPECT_FALSE(fs::exists(folder / name)) << c.path;
    EXPECT_TRUE(others(name).empty()) << c.path;
    fs::remove(folder / name);
  }
}

// A disk that fills up or fails during a download: nothing appears under the final name, an
// older file there stays, no temp file is left, and the caller hears of a file error.
TEST_F(DownloadTest, AFailingDiskLeavesNoFileUnderTheFinalName) {
  using Op = FaultyFileSystem::Op;
  struct Case {
    const char* name;
    FaultyFileSystem::Fault fault;
  };
  // One fault for each step of storing a file: opening, writing, syncing and renaming. The pattern
  // names the folder rather than a file, so the cases don't depend on how the temporary file is
  // called.
  const Case cases[] = {
      {"full disk", {.op = Op::Write, .pattern = "*foodPics/*", .error = std::errc::no_space_on_device, .bytes = 4096}},
      {"fsync", {.op = Op::Sync, .pattern = "*foodPics/*"}},
      {"rename", {.op = Op::Rename, .pattern = "*foodPics/*"}},
      {"open", {.op = Op::Open, .pattern = "*foodPics/*"}},
  };
  for (const Case& c : cases) {
    for (bool keepsOld : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (keepsOld ? " over an old file" : ""));
      std::string name = std::string("pic-") + (keepsOld ? "old" : "new") + ".jpg";
      if (keepsOld) writeFile(folder / name, "the picture we had");
      // Injected after the old file has been written, so that the fault meets the download and not
      // the preparation.
      files->inject(c.fault);
      auto rec = Recorder::make();
      client.get(download("/big", name), rec->callbacks());
      ASSERT_TRUE(waitFor([&] { return rec->calls() == 1; }));
      ASSERT_EQ(rec->failed.size(), 1u);
      EXPECT_EQ(rec->failed[0].kind, Error::Kind::File) << rec->failed[0].message;
      if (keepsOld) {
        EXPECT_EQ(readFile(folder / name), "the picture we had");
      }
      else EXPECT_FALSE(fs::exists(folder / name));
      EXPECT_TRUE(others(name).empty());
      // Lifted at the end of each round, so that neither the next case nor the final download runs
      // into an old fault.
      files->clear();
      fs::remove(folder / name);
    }
  }
  // With room again the same download lands whole.
  auto outcome = client.getSync(download("/big", "pic.jpg"));
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(readFile(folder / "pic.jpg"), TestServer::bigBody());
}

TEST_F(DownloadTest, MissingFolderIsAFileError) {
  auto rec = Recorder::make();
  Request r = request("/big");
  // The parent folder is left out on purpose: a download reports the missing folder and does not
  // create it.
  r.downloadPath = folder / "missing" / "x.jpg";
  client.get(r, rec->callbacks());
  ASSERT_TRUE(waitFor([&] { return rec->calls() == 1; }));
  ASSERT_EQ(rec->failed.size(), 1u);
  EXPECT_EQ(rec->failed[0].kind, Error::Kind::File);
  EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST_F(DownloadTest, CancelledDownloadLeavesNothingBehind) {
  auto rec = Recorder::make();
  auto call = client.get(download("/slow", "slow.jpg"), rec->callbacks());
  // Waits until the server is holding the request, so that the cancel meets a running transfer and
  // not one still to be sent.
  ASSERT_TRUE(waitFor([&] { return server.inFlight() == 1; }));
  call->cancel();
  // The temporary file goes once the transfer has been dropped.
  ASSERT_TRUE(waitFor([&] { return others("").empty(); }));
  // Only now may the server answer. Opening the gate after the cleanup shows that a late answer
  // neither brings the file back nor reaches a callback.
  server.openGate();
  ASSERT_TRUE(waitFor([&] { return server.slowDone() == 1; }));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(rec->calls(), 0u);
  EXPECT_FALSE(fs::exists(folder / "slow.jpg"));
}

}  // namespace
}  // namespace tavemo::test
