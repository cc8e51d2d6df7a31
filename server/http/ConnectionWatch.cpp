#include "server/http/ConnectionWatch.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <filesystem>
#include <vector>

#include "common/TextConventions.h"

namespace tavemo::server {

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::milliseconds kScanInterval{200};
// Data that arrived this soon after an answer still belongs to the request just answered.
constexpr std::chrono::milliseconds kSlack{50};

struct Accepted {
  int fd;
  std::string peer;
};

std::string numericName(const sockaddr_storage& address, socklen_t size) {
  char host[NI_MAXHOST], service[NI_MAXSERV];
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), size, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return {};
  return std::string(host) + ":" + service;
}

int portOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
  return -1;
}

std::string peerOf(int fd) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return {};
  return numericName(peer, size);
}

// The sockets of this process whose local end is `port` and that have a peer: the
// connections the server accepted there (the listening socket has no peer).
std::vector<Accepted> acceptedOn(int port) {
  std::vector<Accepted> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
    auto number = parseInteger(entry.path().filename().string());
    if (!number) continue;
    int fd = static_cast<int>(*number);
    int type = 0;
    socklen_t typeSize = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeSize) != 0 || type != SOCK_STREAM) continue;
    sockaddr_storage local{};
    socklen_t localSize = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 || portOf(local) != port) continue;
    std::string peer = peerOf(fd);
    if (!peer.empty()) found.push_back({fd, std::move(peer)});
  }
  return found;
}

}  // namespace

ConnectionWatch::ConnectionWatch(int port, std::chrono::milliseconds headerDeadline)
    : port_(port), deadline_(headerDeadline), thread_([this] { run(); }) {}

ConnectionWatch::~ConnectionWatch() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ConnectionWatch::requestBegun(const std::string& peer) {
  std::lock_guard<std::mutex> lock(mutex_);
  Peer& p = peers_[peer];
  p.busy = true;
  p.headSince.reset();
}

void ConnectionWatch::requestEnded(const std::string& peer) {
  std::lock_guard<std::mutex> lock(mutex_);
  Peer& p = peers_[peer];
  p.busy = false;
  p.lastEnded = Clock::now();
  p.headSince.reset();
}

void ConnectionWatch::shutDownAll(int port) {
  for (const Accepted& connection : acceptedOn(port)) ::shutdown(connection.fd, SHUT_RD);
}

void ConnectionWatch::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    std::vector<Accepted> connections = acceptedOn(port_);
    lock.lock();
    const unsigned generation = ++generation_;
    const auto now = Clock::now();
    std::vector<Accepted> late;
    for (const Accepted& c : connections) {
      auto [it, fresh] = peers_.try_emplace(c.peer);
      Peer& p = it->second;
      p.seen = generation;
      if (p.busy) continue;
      // A new connection owes its first request's head from the moment it is seen.
      if (fresh) p.headSince = now;
      if (!p.headSince) {
        tcp_info info{};
        socklen_t size = sizeof info;
        if (::getsockopt(c.fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) continue;
        auto lastData = now - std::chrono::milliseconds(info.tcpi_last_data_recv);
        if (lastData > p.lastEnded + kSlack) p.headSince = lastData;
      }
      if (p.headSince && now - *p.headSince > deadline_) late.push_back(c);
    }
    // Closed connections are forgotten; one inside a request is kept until it ends.
    for (auto it = peers_.begin(); it != peers_.end();)
      it = it->second.seen != generation && !it->second.busy ? peers_.erase(it) : std::next(it);
    for (const Accepted& c : late) {
      // The descriptor may have been closed and reused since the scan: only the same peer.
      if (peerOf(c.fd) != c.peer) continue;
      ::shutdown(c.fd, SHUT_RDWR);
      peers_.erase(c.peer);
      ++cutOff_;
    }
    wake_.wait_for(lock, kScanInterval, [&] { return stopping_; });
  }
}

}  // namespace tavemo::server
