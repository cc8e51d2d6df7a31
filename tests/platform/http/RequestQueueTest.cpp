/*
 * Checks a queue that sends requests through a shared client, a limited number at a time. Requests
 * wait until go() is called; each one that ends reports its own callback and then the queue's
 * progress, and the finished callback closes the batch. The tests write all these reports into one
 * log and compare their order, while the test server's counters show what was really sent.
 * Cancelling and destroying the queue are checked for what must be absent from that log.
 */
#include "platform/http/RequestQueue.h"

#include <gtest/gtest.h>

#include "tests/platform/http/HttpTestFixture.h"

namespace tavemo::test {
namespace {

using platform::http::Request;
using platform::http::RequestQueue;

// The order of everything a queue reports, kept alive by its callbacks.
struct Log {
  std::vector<std::string> events;
  bool allOnMainThread = true;
  std::thread::id mainThread = std::this_thread::get_id();
  void add(std::string event) {
    allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread;
    events.push_back(std::move(event));
  }
  // Adds one for each event that starts with the prefix. A request's name comes after the word
  // "request", so it cannot be mistaken for the queue's own "finished".
  std::size_t count(const std::string& prefix) const {
    std::size_t n = 0;
    for (const auto& e : events) n += e.starts_with(prefix);
    return n;
  }
};

class RequestQueueTest : public HttpTest {
 protected:
  // The queue gets a plain pointer to the fixture's client, so it must not outlive the fixture.
  // The callbacks share ownership of the log, which keeps it valid however long they live.
  std::shared_ptr<RequestQueue> makeQueue(int limit, const std::shared_ptr<Log>& log) {
    auto queue = RequestQueue::create(limit, &client);
    queue->setProgressCallback([log](std::size_t ended, std::size_t total) {
      log->add("progress " + std::to_string(ended) + "/" + std::to_string(total));
    });
    queue->setFinishedCallback([log] { log->add("finished"); });
    return queue;
  }
  platform::http::Callbacks logged(const std::shared_ptr<Log>& log, const std::string& name) {
    platform::http::Callbacks c;
    c.finished = [log, name](const Request&, const platform::http::Response& r) {
      log->add("request " + name + " " + std::to_string(r.statusCode));
    };
    c.failed = [log, name](const Request&, const platform::http::Error&) { log->add("request " + name + " failed"); };
    return c;
  }
};

TEST_F(RequestQueueTest, RunsWithinItsLimitReportingProgressThenFinished) {
  auto log = std::make_shared<Log>();
  auto queue = makeQueue(2, log);
  for (int i = 0; i < 8; ++i) queue->addRequest(request("/slow"), logged(log, std::to_string(i)));
  EXPECT_EQ(queue->requestsCount(), 8u);

  // Nothing starts before go(): a request sent meanwhile has been answered, and none of them.
  auto rec = Recorder::make();
  client.get(request("/text"), rec->callbacks());
  ASSERT_TRUE(waitFor([&] { return rec->calls() == 1; }));
  EXPECT_EQ(server.hits("/slow"), 0);

  queue->go();
  // With the gate shut, the first two requests fill both places and stay there, so a third one
  // would show up in maxInFlight.
  ASSERT_TRUE(waitFor([&] { return server.inFlight() == 2; }));
  server.openGate();
  ASSERT_TRUE(waitFor([&] { return log->count("finished") == 1; }));
  EXPECT_EQ(server.maxInFlight(), 2);
  EXPECT_EQ(server.hits("/slow"), 8);
  EXPECT_TRUE(log->allOnMainThread);

  // Each request's own callback, then its progress; finished last.
  ASSERT_EQ(log->events.size(), 17u);
  // The 17 events are eight pairs and the final "finished". For i = 3 the pair sits at 6 and 7,
  // and the second must be "progress 4/8". The request's name is not checked, because two running
  // at once may end in either order.
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(log->events[2 * i].starts_with("request ")) << log->events[2 * i];
    EXPECT_EQ(log->events[2 * i + 1], "progress " + std::to_string(i + 1) + "/8");
  }
  EXPECT_EQ(log->events.back(), "finished");
  EXPECT_EQ(queue->requestsCount(), 0u);
}

TEST_F(RequestQueueTest, OneFailureDoesNotStopTheOthers) {
  int closedPort;
  {
    TestServer gone;
    closedPort = gone.port();
  }
  auto log = std::make_shared<Log>();
  // A limit of one makes the requests run strictly in turn, so the whole log can be compared.
  auto queue = makeQueue(1, log);
  queue->addRequest(request("/status/404"), logged(log, "missing"));
  queue->addRequest(Request("http://127.0.0.1:" + std::to_string(closedPort) + "/x"), logged(log, "refused"));
  queue->addRequest(request("/text"), logged(log, "text"));
  queue->go();
  ASSERT_TRUE(waitFor([&] { return log->count("finished") == 1; }));
  EXPECT_EQ(log->events, (std::vector<std::string>{"request missing 404", "progress 1/3", "request refused failed",
                                                   "progress 2/3", "request text 200", "progress 3/3", "finished"}));

  // A started queue runs what is added later, and reports the new batch afresh.
  queue->addRequest(request("/text"), logged(log, "again"));
  ASSERT_TRUE(waitFor([&] { return log->count("finished") == 2; }));
  // The last event is "finished", so the progress is the one before it. It reads 1/1 and not 4/4,
  // because the counts start over once a batch has finished.
  EXPECT_EQ(log->events[log->events.size() - 2], "progress 1/1");
}

TEST_F(RequestQueueTest, CancelAllProducesNoCallbackAtAll) {
  auto log = std::make_shared<Log>();
  auto queue = makeQueue(2, log);
  for (int i = 0; i < 5; ++i) queue->addRequest(request("/slow"), logged(log, std::to_string(i)));
  queue->go();
  // Two requests are now running and three are waiting, so the cancel has to deal with both kinds.
  ASSERT_TRUE(waitFor([&] { return server.inFlight() == 2; }));
  queue->cancelAllRequests();
  EXPECT_EQ(queue->requestsCount(), 0u);
  server.openGate();
  ASSERT_TRUE(waitFor([&] { return server.slowDone() == 2; }));

  // Used again afterwards: only the new request reports.
  queue->addRequest(request("/text"), logged(log, "after"));
  ASSERT_TRUE(waitFor([&] { return log->count("finished") == 1; }));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(log->events, (std::vector<std::string>{"request after 200", "progress 1/1", "finished"}));
  // The three waiting requests were never sent, not even after the queue was put to use again.
  EXPECT_EQ(server.hits("/slow"), 2);
}

TEST_F(RequestQueueTest, CancellingOneRequestStillLetsTheQueueFinish) {
  auto log = std::make_shared<Log>();
  auto queue = makeQueue(1, log);
  auto running = queue->addRequest(request("/slow"), logged(log, "running"));
  auto waiting = queue->addRequest(request("/text"), logged(log, "waiting"));
  queue->addRequest(request("/text"), logged(log, "last"));
  queue->go();
  ASSERT_TRUE(waitFor([&] { return server.inFlight() == 1; }));
  // The waiting request goes first: cancelling the running one frees the only place, and the
  // waiting one could then start.
  waiting->cancel();
  running->cancel();
  ASSERT_TRUE(waitFor([&] { return log->count("finished") == 1; }));
  server.openGate();
  // Three requests were added but the total is 2, and the first progress has no request event
  // before it. So one cancelled request drops out of the total, and the other counts as ended
  // without calling its own callback.
  EXPECT_EQ(log->events, (std::vector<std::string>{"progress 1/2", "request last 200", "progress 2/2", "finished"}));
  EXPECT_EQ(server.hits("/text"), 1);
}

TEST_F(RequestQueueTest, DestroyedQueueCallsNobody) {
  auto log = std::make_shared<Log>();
  auto queue = makeQueue(2, log);
  for (int i = 0; i < 3; ++i) queue->addRequest(request("/slow"), logged(log, std::to_string(i)));
  queue->go();
  ASSERT_TRUE(waitFor([&] { return server.inFlight() == 2; }));
  // Dropped with two requests running and one waiting; the log must stay empty, without even a
  // progress or finished event.
  queue.reset();
  server.openGate();
  ASSERT_TRUE(waitFor([&] { return server.slowDone() == 2; }));
  auto rec = Recorder::make();
  // A later request makes the full trip through the same client, which gives anything left over
  // from the queue time to surface before the log is checked.
  client.get(request("/text"), rec->callbacks());
  ASSERT_TRUE(waitFor([&] { return rec->calls() == 1; }));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(log->events.empty());
}

}  // namespace
}  // namespace tavemo::test
