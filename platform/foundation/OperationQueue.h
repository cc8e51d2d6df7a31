#pragma once
// Operation queues: work run on background threads, at most a given number at a time.
// An exception that escapes an operation is caught and reported, never fatal.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

class Operation {
 public:
  Operation() = default;
  virtual ~Operation() = default;
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  // The work, on one of the queue's threads. Long work should look at isCancelled().
  virtual void main() = 0;

  // Marks the operation cancelled: a waiting one never runs main(), a running one sees the flag.
  void cancel() { cancelled_ = true; }
  bool isCancelled() const { return cancelled_; }
  bool isExecuting() const;
  bool isFinished() const;
  // Blocks until the operation has run, or was skipped after a cancel.
  void waitUntilFinished() const;

  // What escaped main(), if anything: the exception and its message.
  std::exception_ptr exception() const;
  std::optional<std::string> failureMessage() const;

 private:
  friend class OperationQueue;
  enum class State { Ready, Queued, Executing, Finished };
  bool markQueued();
  void markExecuting();
  void markFinished(std::exception_ptr failure, std::optional<std::string> message);

  std::atomic<bool> cancelled_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable finished_;
  State state_ = State::Ready;
  std::exception_ptr exception_;
  std::optional<std::string> failureMessage_;
};

// An operation made of a function; the function gets the operation to read its cancelled flag.
class BlockOperation : public Operation {
 public:
  explicit BlockOperation(std::function<void(Operation&)> block) : block_(std::move(block)) {}
  void main() override {
    if (block_) block_(*this);
  }

 private:
  std::function<void(Operation&)> block_;
};

class OperationQueue {
 public:
  // Called on the operation's thread with the operation and the exception's message.
  using ExceptionHandler = std::function<void(const Operation&, const std::string& message)>;

  // `maxConcurrentOperationCount` below 1 lets the queue pick (the number of cores, at least 2).
  explicit OperationQueue(int maxConcurrentOperationCount = -1);
  // Cancels what waits and waits for what runs (unless called from one of its own operations).
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  void setMaxConcurrentOperationCount(int count);
  int maxConcurrentOperationCount() const;

  // An operation belongs to one queue once; adding it again (or elsewhere) does nothing.
  std::shared_ptr<Operation> addOperation(std::shared_ptr<Operation> operation);
  std::shared_ptr<Operation> addOperation(std::function<void(Operation&)> block);
  std::shared_ptr<Operation> addOperation(std::function<void()> block);

  // Cancels every waiting and running operation.
  void cancelAllOperations();
  // Blocks until nothing waits or runs. From one of the queue's own operations it returns at
  // once instead of waiting for itself forever.
  void waitUntilAllOperationsAreFinished();
  // Operations waiting or running.
  std::size_t operationCount() const;

  // A suspended queue starts nothing new; running operations go on.
  void setSuspended(bool suspended);
  bool isSuspended() const;

  // Runs, on the thread of the operation that ended last, each time the queue has run dry.
  void setFinishedCallback(std::function<void()> callback);
  // Where exceptions of this queue's operations are reported; without one, the process-wide
  // handler below is used.
  void setExceptionHandler(ExceptionHandler handler);
  // The environment's report of exceptions that escape operations of queues without a
  // handler; without one they are printed and reported to the analytics reporter as the
  // uncaught error ("Uncaught", "Crash!", the exception's message).
  static void setDefaultExceptionHandler(ExceptionHandler handler);

 private:
  struct State;
  static void work(const std::shared_ptr<State>& state);
  static void startWorkers(const std::shared_ptr<State>& state, std::unique_lock<std::mutex>& lock);
  std::shared_ptr<State> state_;
};

}  // namespace platform
