#pragma once
// The connections the server has accepted, watched from one thread. A connection that has
// been sending the head of a request for longer than the header deadline is shut down, so
// clients that trickle header bytes cannot hold the workers; the stop shuts every
// connection's reading side, so idle keep-alive workers return at once while an answer in
// progress is still written.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tavemo::server {

class ConnectionWatch {
 public:
  using Clock = std::chrono::steady_clock;

  ConnectionWatch(int port, std::chrono::milliseconds headerDeadline);
  ~ConnectionWatch();
  ConnectionWatch(const ConnectionWatch&) = delete;
  ConnectionWatch& operator=(const ConnectionWatch&) = delete;

  // `peer` as "address:port". Begun once a request's head has been read, ended once its
  // answer has been written; in between no deadline applies.
  void requestBegun(const std::string& peer);
  void requestEnded(const std::string& peer);

  // Connections shut down for missing their deadline so far.
  std::size_t cutOff() const { return cutOff_; }

  // Shuts down the reading side of every connection this process accepted on `port`.
  static void shutDownAll(int port);

 private:
  struct Peer {
    bool busy = false;
    Clock::time_point lastEnded;
    std::optional<Clock::time_point> headSince;  // a request's head has been arriving since
    unsigned seen = 0;
  };
  void run();

  const int port_;
  const std::chrono::milliseconds deadline_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  unsigned generation_ = 0;
  std::map<std::string, Peer> peers_;
  std::atomic<std::size_t> cutOff_{0};
  std::thread thread_;
};

}  // namespace tavemo::server
