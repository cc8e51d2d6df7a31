/*
 * Runs jobs on threads that are created on demand and then kept. A new job goes to an idle worker,
 * else to a new thread, else into the queue, else to the overflow handler. A worker empties the
 * queue before it goes idle, so an idle worker implies an empty queue and no new job overtakes a
 * waiting one. One mutex guards all the changing state, but jobs run without it.
 */
#include "server/http/WorkerPool.h"

#include <limits>

namespace tavemo::server {

WorkerPool::WorkerPool(std::size_t maxThreads)
    : WorkerPool(maxThreads, std::numeric_limits<std::size_t>::max(), nullptr) {}

WorkerPool::WorkerPool(std::size_t maxThreads, std::size_t maxQueued, Overflow overflow)
    : maxThreads_(maxThreads > 0 ? maxThreads : 1), maxQueued_(maxQueued), overflow_(std::move(overflow)) {}

WorkerPool::~WorkerPool() { shutdown(); }

std::size_t WorkerPool::threads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return threads_.size();
}

std::size_t WorkerPool::overflowed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return overflowed_;
}

void WorkerPool::enqueue(std::function<void()> job) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!idle_.empty()) {
    Waiting* worker = idle_.back();
    idle_.pop_back();
    worker->job = std::move(job);
    worker->wake.notify_one();
  } else if (threads_.size() < maxThreads_ && !shuttingDown_) {
    threads_.emplace_back([this, first = std::move(job)]() mutable { work(std::move(first)); });
  } else if (queued_.size() < maxQueued_ || !overflow_ || shuttingDown_) {
    queued_.push_back(std::move(job));
  } else {
    ++overflowed_;
    // The mutex is not recursive, so a handler that calls back into the pool would deadlock if it
    // were still held.
    lock.unlock();
    overflow_(std::move(job));
  }
}

void WorkerPool::work(std::function<void()> job) {
  Waiting self;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    lock.unlock();
    job();
    // Drops whatever the job captured before the lock is retaken, so those destructors run outside
    // it.
    job = nullptr;
    lock.lock();
    if (!queued_.empty()) {
      job = std::move(queued_.front());
      queued_.pop_front();
      continue;
    }
    if (shuttingDown_) return;
    // The pointer refers to this thread's stack; whoever wakes the worker removes it from the list
    // first.
    idle_.push_back(&self);
    self.wake.wait(lock, [&] { return self.job || self.stop; });
    if (!self.job) return;
    job = std::move(self.job);
    self.job = nullptr;
  }
}

void WorkerPool::shutdown() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shuttingDown_ = true;
    for (Waiting* worker : idle_) {
      worker->stop = true;
      worker->wake.notify_one();
    }
    idle_.clear();
    // Joining must happen without the mutex, which the workers need to finish. After the swap a
    // second call, such as the destructor's, finds no threads to join.
    threads.swap(threads_);
  }
  for (auto& t : threads)
    if (t.joinable()) t.join();
  // Jobs queued with no thread left to take them (only when no thread was ever made).
  std::deque<std::function<void()>> rest;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    rest.swap(queued_);
  }
  for (auto& job : rest) job();
}

}  // namespace tavemo::server
