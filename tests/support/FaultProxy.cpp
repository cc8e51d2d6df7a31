/*
 * Stands between an HTTP client and a server on the loopback interface and spoils chosen
 * exchanges. An accept thread gives each client connection a worker, which passes on one request
 * and one answer at a time and asks for the current fault rule at each request. The rule, the
 * counters, the hold flag and the lists of sockets and workers are shared under one mutex, which
 * is not held during network calls that can block. Destruction has to wake blocked threads before
 * it joins them.
 */
#include "tests/support/FaultProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace tavemo::test {

namespace {

// send may take fewer bytes than asked, hence the loop. MSG_NOSIGNAL turns a closed peer into a
// false result where SIGPIPE would end the test process.
bool sendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads one HTTP message (head and Content-Length body) from fd, keeping extra bytes in `buffer`.
std::optional<std::string> readMessage(int fd, std::string& buffer, bool toEofWithoutLength) {
  std::size_t headEnd;
  // The buffer is searched before the first recv, because the previous call may have left a whole
  // head in it.
  while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
    char chunk[16384];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return std::nullopt;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  std::string head = buffer.substr(0, headEnd + 4);
  std::string lower = head;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  std::optional<std::size_t> length;
  // The searched text is 17 characters long, line break included. For "Content-Length: 12" stoul
  // then gets " 12", skips the space and stops at the carriage return.
  if (auto at = lower.find("\r\ncontent-length:"); at != std::string::npos)
    length = std::stoul(lower.substr(at + 17));
  if (!length && !toEofWithoutLength) length = 0;  // a request without a body
  // With headEnd at 100 and a length of 20 the message is complete at 124 bytes, the blank line's
  // 4 included.
  while (!length || buffer.size() < headEnd + 4 + *length) {
    char chunk[16384];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) {
      if (!length) break;  // an answer without a length ends with its connection
      // A body cut short of its stated length is dropped whole, so half a message is not passed on
      // as a full one.
      return std::nullopt;
    }
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  std::size_t total = length ? headEnd + 4 + *length : buffer.size();
  std::string message = buffer.substr(0, total);
  buffer.erase(0, total);
  return message;
}

std::string bodyOf(const std::string& message) {
  auto at = message.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : message.substr(at + 4);
}

// The caller owns the returned descriptor; on failure the socket is already closed and the result
// is -1.
int connectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

FaultProxy::FaultProxy(int targetPort) : targetPort_(targetPort) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // The port stays 0, so the system picks a free one, and getsockname reads it back for port_.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listener_, 64);
  socklen_t size = sizeof addr;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size);
  port_ = ntohs(addr.sin_port);
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

// The order matters: the flag is set first, held workers are released, and the accept thread is
// joined before the worker list is taken, so no worker can be added later. Shutting down the
// sockets wakes workers blocked in recv. The joins run outside the lock because a worker needs it
// to finish.
FaultProxy::~FaultProxy() {
  stopping_ = true;
  releaseAnswers();
  ::shutdown(listener_, SHUT_RDWR);
  ::close(listener_);
  acceptThread_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int fd : sockets_) ::shutdown(fd, SHUT_RDWR);
    workers = std::move(workers_);
  }
  for (auto& t : workers) t.join();
}

// Replaces the previous rule. It stays in force for each matching request until it is replaced or
// cleared.
void FaultProxy::setFault(const std::string& prefix, Fault fault, std::string body) {
  std::lock_guard<std::mutex> lock(mutex_);
  rule_ = {prefix, fault, std::move(body)};
}

void FaultProxy::clearFault() {
  std::lock_guard<std::mutex> lock(mutex_);
  rule_ = {};
}

int FaultProxy::faultsApplied() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return applied_;
}

std::string FaultProxy::withheldAnswer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return withheld_;
}

int FaultProxy::forwarded(const std::string& prefix) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(std::count_if(forwardedLines_.begin(), forwardedLines_.end(),
                                        [&](const std::string& line) { return line.starts_with(prefix); }));
}

void FaultProxy::holdAnswers() {
  std::lock_guard<std::mutex> lock(mutex_);
  held_ = true;
}

void FaultProxy::releaseAnswers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = false;
  }
  released_.notify_all();
}

// The predicate covers spurious wakeups and lets a worker straight through when nothing is held.
void FaultProxy::waitWhileHeld() {
  std::unique_lock<std::mutex> lock(mutex_);
  released_.wait(lock, [this] { return !held_; });
}

FaultProxy::Rule FaultProxy::takeRule(const std::string& requestLine) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (rule_.fault == Fault::None || !requestLine.starts_with(rule_.prefix)) return {};
  ++applied_;
  // A copy, so a later setFault cannot change an exchange already under way.
  return rule_;
}

void FaultProxy::acceptLoop() {
  while (!stopping_) {
    int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) {
      if (stopping_) return;
      continue;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked again under the lock: a connection accepted just as the proxy stops is closed, not
    // served.
    if (stopping_) {
      ::close(client);
      return;
    }
    sockets_.push_back(client);
    workers_.emplace_back([this, client] { serve(client); });
  }
}

void FaultProxy::serve(int client) {
  int upstream = -1;
  std::string fromClient, fromServer;
  auto track = [this](int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    sockets_.push_back(fd);
  };
  while (!stopping_) {
    auto request = readMessage(client, fromClient, false);
    if (!request) break;
    std::string line = request->substr(0, request->find("\r\n"));
    Rule rule = takeRule(line);
    if (rule.fault == Fault::CutBeforeForward) break;
    // The server is connected at the first request to be forwarded and kept for the following
    // ones, so a cut first request leaves no trace there.
    if (upstream < 0) {
      upstream = connectTo(targetPort_);
      if (upstream < 0) break;
      track(upstream);
    }
    if (!sendAll(upstream, *request)) break;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Recorded before the answer is read, so a request whose answer is dropped still counts as
      // forwarded.
      forwardedLines_.push_back(line);
    }
    auto answer = readMessage(upstream, fromServer, true);
    if (!answer) break;
    if (rule.fault == Fault::DropAnswer || rule.fault == Fault::TruncateAnswer) {
      std::string body = bodyOf(*answer);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        withheld_ = body;
      }
      // An answer of 300 bytes with a body of 100 goes out as 250, while its head still promises
      // 100.
      if (rule.fault == Fault::TruncateAnswer) sendAll(client, answer->substr(0, answer->size() - body.size() / 2));
      break;
    }
    // The server has already handled the request here; only its answer waits.
    waitWhileHeld();
    if (rule.fault == Fault::ReplaceAnswer) {
      sendAll(client, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          std::to_string(rule.body.size()) + "\r\nConnection: close\r\n\r\n" + rule.body);
      break;
    }
    if (!sendAll(client, *answer)) break;
  }
  ::shutdown(client, SHUT_RDWR);
  if (upstream >= 0) ::shutdown(upstream, SHUT_RDWR);
  // Removal from the list and close share one lock, so the destructor cannot shut down a
  // descriptor number already reused elsewhere.
  std::lock_guard<std::mutex> lock(mutex_);
  for (int fd : {client, upstream}) {
    if (fd < 0) continue;
    sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), fd), sockets_.end());
    ::close(fd);
  }
}

}  // namespace tavemo::test
