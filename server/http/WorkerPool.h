#pragma once
// The server's workers: threads made as connections need them, up to a limit, and reused
// most-recently-idle first, so a light load keeps to a few warm threads (their stacks and
// allocator arenas) however large the limit. Connections beyond the limit wait in order, up
// to a bound; past it a job is handed to the overflow handler instead of being kept.

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tavemo::server {

class WorkerPool : public httplib::TaskQueue {
 public:
  // Called on the enqueuing thread with a job the queue has no room for.
  using Overflow = std::function<void(std::function<void()>)>;

  explicit WorkerPool(std::size_t maxThreads);
  WorkerPool(std::size_t maxThreads, std::size_t maxQueued, Overflow overflow);
  ~WorkerPool() override;

  void enqueue(std::function<void()> job) override;
  // Runs what is queued, then ends every thread.
  void shutdown() override;

  std::size_t threads() const;
  // Jobs handed to the overflow handler so far.
  std::size_t overflowed() const;

 private:
  struct Waiting {
    std::condition_variable wake;
    std::function<void()> job;
    bool stop = false;
  };
  void work(std::function<void()> job);

  const std::size_t maxThreads_;
  const std::size_t maxQueued_;
  const Overflow overflow_;
  std::size_t overflowed_ = 0;
  mutable std::mutex mutex_;
  std::vector<Waiting*> idle_;  // the most recently idle last
  std::deque<std::function<void()>> queued_;
  std::vector<std::thread> threads_;
  bool shuttingDown_ = false;
};

}  // namespace tavemo::server
