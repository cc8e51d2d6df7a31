/*
 * Checks the client's contract with its callers: an asynchronous request ends in one callback on
 * the main loop, and a synchronous one returns an outcome on the calling thread. Cancelled calls,
 * vanished owners and destroyed clients must stay silent. Those tests hold requests at the
 * server's gate, take away the call, owner or client, then open the gate and drain the main loop,
 * so that a stray callback would have had its chance to show up.
 */
#include "platform/http/HttpClient.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "tests/platform/http/HttpTestFixture.h"

namespace tavemo::test {
namespace {

using platform::http::Error;
using platform::http::Request;

using HttpClientTest = HttpTest;

TEST_F(HttpClientTest, AsyncGetAnswersOnTheMainLoop) {
  auto rec = Recorder::make();
  Request r = request("/text");
  r.userInfo["jieqiID"] = std::string("7");
  client.get(r, rec->callbacks());
  EXPECT_EQ(rec->calls(), 0u);  // never before the main loop runs
  ASSERT_TRUE(waitFor([&] { return rec->calls() == 1; }));

  ASSERT_EQ(rec->finished.size(), 1u);
  const auto& response = rec->finished[0];
  EXPECT_EQ(response.statusCode, 200);
  EXPECT_EQ(response.body, "你好, body");
  EXPECT_EQ(response.header("x-test"), "yes");
  EXPECT_EQ(response.header("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_FALSE(response.fromCache);
  EXPECT_TRUE(rec->allOnMainThread);
  ASSERT_EQ(rec->userInfo.size(), 1u);
  // The request's userInfo comes back with the callback, which lets a caller tell its answers
  // apart.
  EXPECT_EQ(*platform::userInfoValue<std::string>(rec->userInfo[0], "jieqiID"), "7");
}

// Finished means that an HTTP answer arrived, even a 404 or 500; failed means that there was none
// to hand over. A redirect is followed to its final status, but one that leads to a file URL is
// refused just like a file URL given directly.
TEST_F(HttpClientTest, StatusesAndFailuresEndInTheRightCallback) {
  // Borrowed from a server that is destroyed at the end of the block, so the port is a valid one
  // with nobody listening.
  int closedPort;
  {
    TestServer gone;
    closedPort = gone.port();
  }
  struct Case {
    std::string url;
    long status;  // finished with this status, or 0: failed
    Error::Kind kind;
  };
  const std::vector<Case> cases = {
      {server.url("/status/404"), 404, {}},
      {server.url("/status/500"), 500, {}},
      {server.url("/redirect"), 200, {}},
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/text", 0, Error::Kind::Network},
      {"file:///etc/hostname", 0, Error::Kind::BadURL},
      {server.url("/redirect-file"), 0, Error::Kind::BadURL},
      {"", 0, Error::Kind::BadURL},
  };
  for (const auto& c : cases) {
    auto rec = Recorder::make();
    client.get(Request(c.url), rec->callbacks());
    ASSERT_TRUE(waitFor([&] { return rec->calls() == 1; })) << c.url;
    if (c.status) {
      ASSERT_EQ(rec->finished.size(), 1u) << c.url;
      EXPECT_EQ(rec->finished[0].statusCode, c.status) << c.url;
    } else {
      ASSERT_EQ(rec->failed.size(), 1u) << c.url;
      EXPECT_EQ(rec->failed[0].kind, c.kind) << c.url << ": " << rec->failed[0].message;
      EXPECT_FALSE(rec->failed[0].message.empty());
    }
    EXPECT_TRUE(rec->allOnMainThread);
  }
}

TEST_F(HttpClientTest, SilentServerTimesOut) {
  auto rec = Recorder::make();
  Request r = request("/slow");
  // The gate stays shut in this test, so only the timeout can end the request.
  r.timeoutSeconds = 1;
  auto started = std::chrono::steady_clock::now();
  client.get(r, rec->callbacks());
  ASSERT_TRUE(waitFor([&] { return rec->calls() == 1; }));
  ASSERT_EQ(rec->failed.size(), 1u);
  EXPECT_EQ(rec->failed[0].kind, Error::Kind::Timeout);
  // The lower bound shows that the client really waited; it sits 100 ms under the full second to
  // leave room for timer rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
}

TEST_F(HttpClientTest, CancelledCallGetsNoCallback) {
  auto cancelled = Recorder::make();
  auto call = client.get(request("/slow"), cancelled->callbacks());
  auto scoped = Recorder::make();
  auto view = std::make_unique<platform::http::ScopedCall>(client.get(request("/slow"), scoped->callbacks()));
  // Both requests must have reached the server first, otherwise the cancels would only test calls
  // that never started.
  ASSERT_TRUE(waitFor([&] { return server.inFlight() == 2; }));
  view.reset();  // the view went away: its fetch is cancelled
  call->cancel();
  EXPECT_TRUE(call->isCancelled());
  server.openGate();
  ASSERT_TRUE(waitFor([&] { return server.slowDone() == 2; }));

  // A later request's answer has come and gone; the cancelled ones still have said nothing.
  auto later = Recorder::make();
  client.get(request("/text"), later->callbacks());
  ASSERT_TRUE(waitFor([&] { return later->calls() == 1; }));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(cancelled->calls(), 0u);
  EXPECT_EQ(scoped->calls(), 0u);
  EXPECT_FALSE(call->isFinished());

  // Cancelled while its answer is already waiting for the main loop: a stored answer is
  // handed to the loop at once.
  Request stored = request("/text");
  // The synchronous request fills the store, so the next one can be answered without the server.
  stored.cachePolicy = platform::http::CachePolicy::StoredElseLoad;
  ASSERT_TRUE(client.getSync(stored).ok());
  auto late = Recorder::make();
  auto answered = client.get(stored, late->callbacks());
  // The main loop has not run since get(), so the answer cannot have been delivered yet and the
  // cancel still comes in time.
  answered->cancel();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(late->calls(), 0u);
}

TEST_F(HttpClientTest, CallbackNeverReachesAnOwnerThatWentAway) {
  struct Screen {
    std::shared_ptr<Recorder> rec = Recorder::make();
  };
  auto gone = std::make_shared<Screen>();
  // Holds the recorder separately from its screen, so that its calls can still be counted after
  // the screen is gone.
  auto goneRec = gone->rec;
  auto alive = std::make_shared<Screen>();
  client.get(request("/slow"), goneRec->callbacks(gone));
  client.get(request("/slow"), alive->rec->callbacks(alive));
  ASSERT_TRUE(waitFor([&] { return server.inFlight() == 2; }));
  std::weak_ptr<Screen> watch = gone;
  gone.reset();
  // Fails if the client or its callbacks hold the owner strongly, which would make the silence
  // checked below meaningless.
  ASSERT_TRUE(watch.expired());
  server.openGate();

  ASSERT_TRUE(waitFor([&] { return alive->rec->calls() == 1; }));
  ASSERT_TRUE(waitFor([&] { return server.slowDone() == 2; }));
  auto later = Recorder::make();
  client.get(request("/text"), later->callbacks());
  ASSERT_TRUE(waitFor([&] { return later->calls() == 1; }));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(goneRec->calls(), 0u);
  EXPECT_EQ(alive->rec->finished.size(), 1u);
}

TEST_F(HttpClientTest, SynchronousGetAndFormPostFromAWorkerThread) {
  std::promise<platform::http::Outcome> got, posted;
  std::thread worker([&] {
    got.set_value(client.getSync(request("/text")));
    // The values contain characters with a meaning of their own in a form body, such as & = + and
    // %, plus non-ASCII text and an empty value. The echoed reply below shows that they survive
    // encoding and decoding.
    platform::http::FormFields fields = {
        {"user", R"({"name":"王小明","note":"a&b=c+d 100%"})"}, {"relations", "[]"}, {"空", ""}};
    posted.set_value(client.postFormSync(request("/form"), fields));
  });
  // Blocks the main thread until both calls are done, so a synchronous call that needed the main
  // loop would hang here.
  worker.join();  // no main loop involved

  auto get = got.get_future().get();
  ASSERT_TRUE(get.ok()) << get.error->message;
  EXPECT_EQ(get.response.statusCode, 200);
  EXPECT_EQ(get.response.body, "你好, body");

  auto post = posted.get_future().get();
  ASSERT_TRUE(post.ok()) << post.error->message;
  EXPECT_EQ(post.response.body,
            "type=application/x-www-form-urlencoded; charset=utf-8\n"
            "relations=[]\n"
            "user={\"name\":\"王小明\",\"note\":\"a&b=c+d 100%\"}\n"
            "空=\n");
}

TEST_F(HttpClientTest, SynchronousFailureIsAnOutcomeNotACrash) {
  TestServer gone;
  // The address is taken while the server is up; after stop() nobody answers there.
  std::string url = gone.url("/text");
  gone.stop();
  auto outcome = client.getSync(Request(url));
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error->kind, Error::Kind::Network);
  auto posted = client.postFormSync(Request(url), {{"a", "b"}});
  EXPECT_FALSE(posted.ok());
}

TEST_F(HttpClientTest, KeepAliveReusesTheConnection) {
  TestServer keeping({.keepAliveSeconds = 1});  // the fixture's server closes after each answer
  for (double keepAlive : {120.0, 0.0}) {
    // A new client for each setting starts with no open connections and a count of zero. Three
    // requests then need one connection with keep-alive at 120 seconds, and three with it at 0.
    platform::http::HttpClient fresh;
    for (int i = 0; i < 3; ++i) {
      Request r(keeping.url("/text"));
      r.keepAliveSeconds = keepAlive;
      ASSERT_TRUE(fresh.getSync(r).ok());
    }
    EXPECT_EQ(fresh.connectionsOpened(), keepAlive > 0 ? 1 : 3) << keepAlive;
  }
}

TEST_F(HttpClientTest, DestroyedClientDeliversNothing) {
  auto rec = Recorder::make();
  {
    platform::http::HttpClient shortLived;
    shortLived.get(request("/slow"), rec->callbacks());
    // Leaving the block right after this destroys the client while its request is still held at
    // the server.
    ASSERT_TRUE(waitFor([&] { return server.inFlight() == 1; }));
  }
  server.openGate();
  ASSERT_TRUE(waitFor([&] { return server.slowDone() == 1; }));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(rec->calls(), 0u);
}

}  // namespace
}  // namespace tavemo::test
