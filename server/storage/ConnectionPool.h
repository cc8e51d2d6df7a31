#pragma once
// An engine's idle connections and the threads waiting for one, at most `most` connections
// open. A connection given back goes to the thread that has waited longest. With a plain
// condition variable, threads arriving later took it first, and a woken thread often found it
// gone and slept again: at 256 connections, PostgreSQL's throughput halved and its slowest
// answers took four times as long. (For statements of a few microseconds, as SQLite's
// readers run, the hand-over costs more than it saves: a connection would wait idle for the
// woken thread.) The engine opens and closes the connections itself.

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace tavemo::server {

template <typename Connection>
class ConnectionPool {
 public:
  explicit ConnectionPool(int most) : most_(std::max(1, most)) {}

  // An idle connection, waiting in line for one when all are taken; or nullptr when there is
  // room for another, which the caller then opens: it gives it back later, or reports `closed`
  // when it cannot open it.
  Connection* take() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (waiters_.empty() && !idle_.empty()) {
      Connection* c = idle_.back();
      idle_.pop_back();
      return c;
    }
    if (open_ < most_) {
      ++open_;
      return nullptr;
    }
    Waiter waiter;
    waiters_.push_back(&waiter);
    waiter.ready.wait(lock, [&] { return waiter.given || waiter.room; });
    return waiter.given;
  }

  void giveBack(Connection* c) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiters_.empty()) {
      idle_.push_back(c);
      return;
    }
    Waiter* next = popFirst();
    next->given = c;
    next->ready.notify_one();
  }

  // A connection taken, or one the caller was to open, is gone: its room goes to the next in line.
  void closed() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiters_.empty()) {
      --open_;
      return;
    }
    Waiter* next = popFirst();
    next->room = true;
    next->ready.notify_one();
  }

  // Threads in line now.
  std::size_t waiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiters_.size();
  }

  // The idle connections, for the engine to close when it ends.
  std::vector<Connection*> idle() {
    std::lock_guard<std::mutex> lock(mutex_);
    return idle_;
  }

 private:
  struct Waiter {
    std::condition_variable ready;
    Connection* given = nullptr;
    bool room = false;
  };
  Waiter* popFirst() {
    Waiter* next = waiters_.front();
    waiters_.pop_front();
    return next;
  }

  const int most_;
  std::mutex mutex_;
  std::deque<Waiter*> waiters_;
  std::vector<Connection*> idle_;
  int open_ = 0;
};

}  // namespace tavemo::server
