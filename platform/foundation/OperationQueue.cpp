/*
 * Runs operations on detached worker threads that share one State block with their queue.
 * addOperation turns a Ready operation into a Queued one and appends it to waiting. startWorkers
 * adds threads up to the maximum, and each loops in work: take the front operation, run main(),
 * report an escaped exception, mark the operation finished. A thread ends when it finds nothing to
 * take, so an idle queue keeps no threads. State's mutex guards the lists and counters and is
 * released around main(), handlers and the finished callback; each operation guards its own state
 * with its own mutex.
 */
#include "platform/foundation/OperationQueue.h"

#include "platform/foundation/Analytics.h"
#include "platform/foundation/Environment.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

// ---- Operation

bool Operation::isExecuting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_ == State::Executing;
}

bool Operation::isFinished() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_ == State::Finished;
}

// Waits on the operation alone, not on its queue. It may return while operationCount() still
// includes the operation, because work marks it finished before erasing it from executing.
void Operation::waitUntilFinished() const {
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [this] { return state_ == State::Finished; });
}

std::exception_ptr Operation::exception() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return exception_;
}

std::optional<std::string> Operation::failureMessage() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failureMessage_;
}

// The test and the change share one lock, so of two threads adding the same operation just one
// gets true. Nothing sets the state back to Ready, which is why an operation can be queued once
// only.
bool Operation::markQueued() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != State::Ready) return false;
  state_ = State::Queued;
  return true;
}

void Operation::markExecuting() {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = State::Executing;
}

// State, exception and message change under one lock, so a woken waiter finds all three in place.
// Operations skipped after a cancel come here too, with no exception and no message.
void Operation::markFinished(std::exception_ptr failure, std::optional<std::string> message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = State::Finished;
    exception_ = std::move(failure);
    failureMessage_ = std::move(message);
  }
  finished_.notify_all();
}

// ---- OperationQueue

namespace {
// The environment's report of exceptions for queues without a handler of their own.
struct DefaultExceptionHandler {
  std::mutex mutex;
  OperationQueue::ExceptionHandler handler;
};

// Without any handler an escaped exception is the uncaught error of the app's reports.
void reportUncaught(const std::string& message) {
  std::fprintf(stderr, "operation failed: %s\n", message.c_str());
  Environment::current().analytics().logError("Uncaught", "Crash!", message);
}

// hardware_concurrency() may answer 0 when the count is unknown, and the floor of 2 covers that. A
// request of -1 gives 8 on 8 cores and 2 on one core; a request of 1 is kept and makes the queue
// serial.
int resolvedMaximum(int requested) {
  if (requested >= 1) return requested;
  return std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
}
}  // namespace

struct OperationQueue::State {
  std::mutex mutex;
  // Serves two different waits, for no work left and for no threads left, so it is notified after
  // each operation and again when a thread ends.
  std::condition_variable idle;
  std::deque<std::shared_ptr<Operation>> waiting;
  std::vector<std::shared_ptr<Operation>> executing;
  std::size_t workers = 0;   // threads alive
  std::size_t running = 0;   // operations being run or reported
  int maximum = 2;
  bool suspended = false;
  std::function<void()> finishedCallback;
  ExceptionHandler exceptionHandler;
};

namespace {
// The queue whose operation the current thread is running, to refuse waiting on itself.
thread_local const void* tCurrentQueue = nullptr;
}  // namespace

OperationQueue::OperationQueue(int maxConcurrentOperationCount) : state_(std::make_shared<State>()) {
  state_->maximum = resolvedMaximum(maxConcurrentOperationCount);
}

// The waiting operations are taken out first so that no thread can start them, then marked
// finished here because no thread will do it; otherwise waitUntilFinished() on one of them would
// block forever. Running ones are only flagged, so the wait lasts until their main() returns.
OperationQueue::~OperationQueue() {
  std::deque<std::shared_ptr<Operation>> dropped;
  std::unique_lock<std::mutex> lock(state_->mutex);
  dropped.swap(state_->waiting);
  for (auto& op : state_->executing) op->cancel();
  for (auto& op : dropped) op->cancel();
  lock.unlock();
  for (auto& op : dropped) op->markFinished(nullptr, std::nullopt);
  lock.lock();
  // The threads keep the shared state alive, so an operation that drops its own queue is safe.
  if (tCurrentQueue == state_.get()) return;
  state_->idle.wait(lock, [this] { return state_->workers == 0; });
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->maximum = resolvedMaximum(count);
  startWorkers(state_, lock);
}

int OperationQueue::maxConcurrentOperationCount() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->maximum;
}

// A null operation, or one that was queued before, comes back unchanged. One cancelled beforehand
// is still accepted: it takes its turn and finishes without main().
std::shared_ptr<Operation> OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
  if (!operation || !operation->markQueued()) return operation;
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->waiting.push_back(operation);
  startWorkers(state_, lock);
  return operation;
}

std::shared_ptr<Operation> OperationQueue::addOperation(std::function<void(Operation&)> block) {
  return addOperation(std::make_shared<BlockOperation>(std::move(block)));
}

std::shared_ptr<Operation> OperationQueue::addOperation(std::function<void()> block) {
  return addOperation(std::make_shared<BlockOperation>([block = std::move(block)](Operation&) {
    if (block) block();
  }));
}

// The caller holds the lock throughout. workers - running is the number of threads that have not
// taken an operation yet: with maximum 4, workers 3, running 3 and one waiting, 0 < 1 starts a
// fourth thread, then 1 < 1 fails and the loop ends.
void OperationQueue::startWorkers(const std::shared_ptr<State>& state, std::unique_lock<std::mutex>& lock) {
  while (!state->suspended && state->workers < static_cast<std::size_t>(state->maximum) &&
         state->workers - state->running < state->waiting.size()) {
    try {
      // The thread gets its own copy of the shared pointer, which keeps State alive after the
      // queue is gone. It blocks on the caller's lock until workers has been raised, and a failed
      // start throws before the count changes.
      std::thread(&OperationQueue::work, state).detach();
      ++state->workers;
    } catch (const std::system_error&) {
      // No thread to be had now; the workers that exist (or the next add) pick the work up.
      break;
    }
  }
}

void OperationQueue::work(const std::shared_ptr<State>& state) {
  tCurrentQueue = state.get();
  std::unique_lock<std::mutex> lock(state->mutex);
  while (true) {
    // This test and the lowering of workers after the loop happen under one hold of the lock, so
    // an operation added meanwhile is either seen here or finds the thread gone and can start
    // another. The last condition sheds threads after the maximum was lowered.
    if (state->waiting.empty() || state->suspended || state->workers > static_cast<std::size_t>(state->maximum))
      break;
    std::shared_ptr<Operation> op = std::move(state->waiting.front());
    state->waiting.pop_front();
    ++state->running;
    state->executing.push_back(op);
    lock.unlock();

    std::exception_ptr failure;
    std::optional<std::string> message;
    if (!op->isCancelled()) {
      op->markExecuting();
      try {
        op->main();
      } catch (const std::exception& e) {
        failure = std::current_exception();
        message = e.what();
      } catch (...) {
        failure = std::current_exception();
        message = "unknown exception";
      }
    }
    // The report comes before markFinished, so whoever waits for the operation wakes after the
    // handler has returned, and inside the handler exception() is still empty. The handler is
    // copied so that it runs without the queue's lock.
    if (message) {
      ExceptionHandler handler;
      {
        std::lock_guard<std::mutex> guard(state->mutex);
        handler = state->exceptionHandler;
      }
      if (!handler) {
        if (auto fallback = Environment::current().find<DefaultExceptionHandler>()) {
          std::lock_guard<std::mutex> guard(fallback->mutex);
          handler = fallback->handler;
        }
      }
      try {
        if (handler)
          handler(*op, *message);
        else
          reportUncaught(*message);
      } catch (...) {
        // A failing report must not end the thread either.
      }
    }
    op->markFinished(failure, message);

    lock.lock();
    state->executing.erase(std::find(state->executing.begin(), state->executing.end(), op));
    // running still counts this operation, so 1 means no other is in progress. When two end
    // together, the first sees 2 and skips the callback, the second sees 1 and runs it. The count
    // drops afterwards, so waitUntilAllOperationsAreFinished() also waits for the callback.
    if (state->waiting.empty() && state->running == 1 && state->finishedCallback) {
      auto callback = state->finishedCallback;
      lock.unlock();
      try {
        callback();
      } catch (...) {
      }
      lock.lock();
    }
    --state->running;
    state->idle.notify_all();
  }
  --state->workers;
  state->idle.notify_all();
  tCurrentQueue = nullptr;
}

// Only sets flags: waiting operations stay counted until a thread takes each one and finishes it
// without main().
void OperationQueue::cancelAllOperations() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  for (auto& op : state_->waiting) op->cancel();
  for (auto& op : state_->executing) op->cancel();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
  if (tCurrentQueue == state_.get()) return;
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->idle.wait(lock, [this] { return state_->waiting.empty() && state_->running == 0; });
}

std::size_t OperationQueue::operationCount() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->waiting.size() + state_->executing.size();
}

// Resuming has to start threads itself, because those that met the suspension have ended.
void OperationQueue::setSuspended(bool suspended) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->suspended = suspended;
  startWorkers(state_, lock);
}

bool OperationQueue::isSuspended() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->suspended;
}

void OperationQueue::setFinishedCallback(std::function<void()> callback) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->finishedCallback = std::move(callback);
}

void OperationQueue::setExceptionHandler(ExceptionHandler handler) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->exceptionHandler = std::move(handler);
}

void OperationQueue::setDefaultExceptionHandler(ExceptionHandler handler) {
  auto fallback = Environment::current().object<DefaultExceptionHandler>();
  std::lock_guard<std::mutex> lock(fallback->mutex);
  fallback->handler = std::move(handler);
}

}  // namespace platform
