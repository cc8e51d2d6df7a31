#pragma once
// The server's workers: threads made as connections need them, up to a limit, and reused
// most-recently-idle first, so a light load keeps to a few warm threads (their stacks and
// allocator arenas) however large the limit. Connections beyond the limit wait in order.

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
  explicit WorkerPool(std::size_t maxThreads);
  ~WorkerPool() override;

  void enqueue(std::function<void()> job) override;
  // Runs what is queued, then ends every thread.
  void shutdown() override;

  std::size_t threads() const;

 private:
  struct Waiting {
    std::condition_variable wake;
    std::function<void()> job;
    bool stop = false;
  };
  void work(std::function<void()> job);

  const std::size_t maxThreads_;
  mutable std::mutex mutex_;
  std::vector<Waiting*> idle_;  // the most recently idle last
  std::deque<std::function<void()>> queued_;
  std::vector<std::thread> threads_;
  bool shuttingDown_ = false;
};

}  // namespace tavemo::server
