#pragma once
// A plain TCP connection to the server on loopback, for clients that do not behave: it
// sends bytes exactly as given and reads what comes back without interpreting it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace tavemo::test {

class RawConnection {
 public:
  using Steady = std::chrono::steady_clock;

  // From `source`, one of loopback's addresses (127.0.0.2 is another client than 127.0.0.1).
  explicit RawConnection(int port, const char* source = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    connected_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
                 ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
  bool send(const std::string& bytes) { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size()); }
  // True once the server has closed its end (end of file or reset).
  bool closedByServer() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    char c;
    return ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
  }
  // One whole answer whose body is `Content-Length` long; "" when none comes within `seconds`.
  std::string answer(double seconds = 20) {
    std::string text;
    auto deadline = Steady::now() + std::chrono::duration<double>(seconds);
    while (Steady::now() < deadline) {
      auto head = text.find("\r\n\r\n");
      if (head != std::string::npos) {
        auto at = text.find("Content-Length: ");
        std::size_t length = at == std::string::npos ? 0 : std::stoul(text.substr(at + 16));
        if (text.size() >= head + 4 + length) return text;
      }
      if (!receive(text)) return {};
    }
    return {};
  }
  // Everything the server sends until it closes the connection; `closed` says whether it
  // did within `seconds`.
  std::string untilClosed(bool& closed, double seconds = 20) {
    std::string text;
    auto deadline = Steady::now() + std::chrono::duration<double>(seconds);
    closed = false;
    while (!closed && Steady::now() < deadline) closed = !receive(text);
    return text;
  }

 private:
  // Appends what arrives within 100 ms; false once the connection is closed.
  bool receive(std::string& text) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) return true;
    char buffer[4096];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    text.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int fd_ = -1;
  bool connected_ = false;
};

}  // namespace tavemo::test
