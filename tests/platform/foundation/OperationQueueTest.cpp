/*
 * Checks how an operation queue starts, limits, cancels, suspends and waits for its operations,
 * and where their exceptions go. Tests that depend on timing hold the workers at a known point,
 * with a Signal or a suspended queue, then release them and wait before reading results. Data
 * touched by several threads is atomic or locked. An exception goes to the queue's own handler,
 * else to the process-wide one, else to Analytics as "Uncaught", which is why the last two cases
 * need a TestEnvironment.
 */
#include "platform/foundation/OperationQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/foundation/Analytics.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Operation;
using platform::OperationQueue;

// A latch tests wait on with a generous limit, never a fixed sleep.
class Signal {
 public:
  // The flag changes under the lock, so a waiter cannot miss it between its check and going to
  // sleep. It is never reset: later waits return at once.
  void set() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      set_ = true;
    }
    cv_.notify_all();
  }
  // Returns false when the time runs out. The predicate covers a signal set before the wait and
  // wakeups without cause.
  bool wait(double seconds = 30) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return set_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool set_ = false;
};

// Polls conditions that nothing announces, such as a counter reaching a value. The steady clock
// keeps the limit unaffected by changes to the system time.
template <class Pred>
bool eventually(Pred pred, double seconds = 30) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(OperationQueueTest, RunsEveryOperationWithinTheConcurrencyLimit) {
  OperationQueue queue(2);
  std::atomic<int> current{0}, highest{0}, done{0};
  Signal gate;
  for (int i = 0; i < 10; ++i)
    queue.addOperation([&] {
      int now = ++current;
      int seen = highest;
      // Raises the maximum without a lock. A failed exchange loads the current value into seen:
      // with now at 2, if another worker has just stored 2, seen becomes 2 and the loop ends.
      while (now > seen && !highest.compare_exchange_weak(seen, now)) {
      }
      gate.wait();
      --current;
      ++done;
    });
  // The closed gate holds the first two operations, so the count stays at 2 once reached. The ten
  // counted next are these two and the eight waiting.
  ASSERT_TRUE(eventually([&] { return current == 2; }));
  EXPECT_EQ(queue.operationCount(), 10u);
  gate.set();
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(done, 10);
  EXPECT_EQ(highest, 2);
  EXPECT_EQ(queue.operationCount(), 0u);
}

TEST(OperationQueueTest, OneAtATimeRunsInOrder) {
  OperationQueue queue(1);
  std::vector<int> order;  // only one operation touches it at a time
  // The index is captured by value because the loop changes it before the operation runs.
  for (int i = 0; i < 20; ++i) queue.addOperation([&order, i] { order.push_back(i); });
  queue.waitUntilAllOperationsAreFinished();
  ASSERT_EQ(order.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
}

TEST(OperationQueueTest, CancelReachesTheRunningOperationAndSkipsTheWaiting) {
  OperationQueue queue(1);
  Signal started;
  std::atomic<bool> sawCancel{false};
  // Cancelling does not interrupt a running body; this form receives its operation so that it can
  // look at the flag and stop itself.
  auto running = queue.addOperation([&](Operation& self) {
    started.set();
    while (!self.isCancelled()) std::this_thread::yield();
    sawCancel = true;
  });
  std::atomic<int> waitingRan{0};
  std::vector<std::shared_ptr<Operation>> waiting;
  for (int i = 0; i < 3; ++i) waiting.push_back(queue.addOperation([&] { ++waitingRan; }));
  // The first operation must be running before the cancel, or it would be skipped like the waiting
  // ones and never see the flag.
  ASSERT_TRUE(started.wait());

  queue.cancelAllOperations();
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_TRUE(sawCancel);
  EXPECT_EQ(waitingRan, 0);
  EXPECT_TRUE(running->isFinished());
  for (auto& op : waiting) {
    EXPECT_TRUE(op->isCancelled());
    // A skipped operation still counts as finished, so code waiting for it is released.
    EXPECT_TRUE(op->isFinished());
  }

  // The queue takes new work after a cancel (the upload cancels, adds, then waits).
  auto after = queue.addOperation([&] { ++waitingRan; });
  after->waitUntilFinished();
  EXPECT_EQ(waitingRan, 1);
}

TEST(OperationQueueTest, ExceptionIsReportedAndTheQueueGoesOn) {
  OperationQueue queue(1);
  std::mutex mutex;
  std::vector<std::string> reports;
  queue.setExceptionHandler([&](const Operation&, const std::string& message) {
    std::lock_guard<std::mutex> lock(mutex);
    reports.push_back(message);
  });
  auto failing = queue.addOperation([] { throw std::runtime_error("disk full"); });
  // An int is no std::exception and carries no text, so the report reads "unknown exception".
  auto odd = queue.addOperation([] { throw 42; });
  std::atomic<bool> nextRan{false};
  auto next = queue.addOperation([&] { nextRan = true; });
  queue.waitUntilAllOperationsAreFinished();

  EXPECT_TRUE(nextRan);
  // The order is certain because the queue runs one operation at a time. The list is read without
  // the lock, so the wait above must also cover the handler calls.
  EXPECT_EQ(reports, (std::vector<std::string>{"disk full", "unknown exception"}));
  EXPECT_EQ(failing->failureMessage(), std::optional<std::string>("disk full"));
  // The stored exception keeps its original type and can be thrown again.
  EXPECT_THROW(std::rethrow_exception(failing->exception()), std::runtime_error);
  EXPECT_FALSE(next->failureMessage().has_value());
  EXPECT_EQ(next->exception(), nullptr);
}

TEST(OperationQueueTest, WithoutAnyHandlerTheExceptionIsReportedAsTheUncaughtError) {
  tavemo::test::TestEnvironment env;
  {
    OperationQueue queue(1);
    queue.addOperation([] { throw std::runtime_error("no such table: user"); });
    queue.addOperation([] { throw 7; });
    queue.waitUntilAllOperationsAreFinished();
  }
  auto errors = platform::Analytics::shared().errors("Uncaught");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].message, "Crash!");
  EXPECT_EQ(errors[0].exception, "no such table: user");
  EXPECT_EQ(errors[1].exception, "unknown exception");
}

TEST(OperationQueueTest, ProcessWideHandlerReportsWhenTheQueueHasNone) {
  tavemo::test::TestEnvironment env;
  std::atomic<int> reported{0};
  OperationQueue::setDefaultExceptionHandler([&](const Operation&, const std::string& message) {
    if (message == "bad row") ++reported;
  });
  {
    OperationQueue queue(2);
    queue.addOperation([] { throw std::logic_error("bad row"); });
    queue.waitUntilAllOperationsAreFinished();
  }
  EXPECT_EQ(reported, 1);
  // An error taken by the process-wide handler is not reported to Analytics as well.
  EXPECT_TRUE(platform::Analytics::shared().errors("Uncaught").empty());
}

TEST(OperationQueueTest, FinishedCallbackRunsEachTimeTheQueueRunsDry) {
  OperationQueue queue(3);
  std::atomic<int> finished{0};
  std::atomic<int> done{0};
  queue.setFinishedCallback([&] {
    // The first batch ends at 5 and the second at 5 + 2 = 7.
    EXPECT_EQ(done, finished == 0 ? 5 : 7);  // after every operation of the batch
    ++finished;
  });
  // Each batch is queued whole before it starts: otherwise a fast worker may drain the
  // queue between two additions, which is a dry queue too.
  auto batch = [&](int count) {
    queue.setSuspended(true);
    for (int i = 0; i < count; ++i) queue.addOperation([&] { ++done; });
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
  };
  batch(5);
  // Checked right after the wait, so the callback has to complete before
  // waitUntilAllOperationsAreFinished() returns.
  EXPECT_EQ(finished, 1);
  batch(2);
  EXPECT_EQ(finished, 2);
}

TEST(OperationQueueTest, WaitingFromOwnOperationDoesNotDeadlock) {
  OperationQueue queue(1);
  std::atomic<bool> returned{false};
  queue.addOperation([&] {
    // The wait has to leave out the operation that calls it: with a single slot it would otherwise
    // wait for itself forever.
    queue.waitUntilAllOperationsAreFinished();
    returned = true;
  });
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_TRUE(returned);
}

TEST(OperationQueueTest, SuspendedQueueStartsOnResume) {
  OperationQueue queue(2);
  queue.setSuspended(true);
  std::atomic<int> ran{0};
  for (int i = 0; i < 3; ++i) queue.addOperation([&] { ++ran; });
  // Operations held back by the suension are counted although none has started.
  EXPECT_EQ(queue.operationCount(), 3u);
  queue.setSuspended(false);
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(ran, 3);
}

TEST(OperationQueueTest, DestroyingTheQueueCancelsAndWaitsForWhatRuns) {
  // Held by pointer so the queue can be destroyed in mid-run while the variables its operations
  // use are still alive.
  auto queue = std::make_unique<OperationQueue>(1);
  Signal started;
  std::atomic<bool> ended{false};
  std::atomic<bool> waitingRan{false};
  queue->addOperation([&](Operation& self) {
    started.set();
    while (!self.isCancelled()) std::this_thread::yield();
    ended = true;
  });
  auto waiting = queue->addOperation([&] { waitingRan = true; });
  // Without this wait the destructor might cancel the first operation before it starts, and ended
  // would stay false.
  ASSERT_TRUE(started.wait());
  queue.reset();
  EXPECT_TRUE(ended);  // the destructor returned only after the running operation ended
  // The handle outlives the queue and shows the waiting operation as finished although its body
  // never ran.
  EXPECT_TRUE(waiting->isFinished());
  EXPECT_FALSE(waitingRan);
}

}  // namespace
