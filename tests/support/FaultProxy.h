#pragma once
// A TCP proxy on 127.0.0.1 in front of a local server that can spoil one exchange: cut the
// connection before the request reaches the server, let the server answer but never pass
// the answer on, pass on only half of it, or put another answer in its place. Requests are
// read as HTTP/1.1 with a Content-Length, which is what the app's client and the local
// server speak.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavemo::test {

class FaultProxy {
 public:
  enum class Fault {
    None,
    CutBeforeForward,  // the client's connection closes; the server sees nothing
    DropAnswer,        // the server handles the request; its answer is kept here, not sent on
    TruncateAnswer,    // the answer's head and half its body, then the connection closes
    ReplaceAnswer,     // a complete answer with the given body instead of the server's
  };

  explicit FaultProxy(int targetPort);
  ~FaultProxy();
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  int port() const { return port_; }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Every request whose request line starts with `requestLinePrefix` ("POST") meets `fault`
  // until clearFault(); the client's own retry of a request meets it too.
  void setFault(const std::string& requestLinePrefix, Fault fault, std::string replacementBody = {});
  void clearFault();
  int faultsApplied() const;
  // The body of the last answer that was dropped or cut short.
  std::string withheldAnswer() const;
  // Requests forwarded to the server so far whose request line starts with the prefix.
  int forwarded(const std::string& requestLinePrefix) const;
  // While held, every answer (the server's or a replacement) waits here before it goes to the
  // client, so a test can look at a request in flight; release lets them go, as stopping does.
  void holdAnswers();
  void releaseAnswers();

 private:
  struct Rule {
    std::string prefix;
    Fault fault = Fault::None;
    std::string body;
  };
  void acceptLoop();
  void waitWhileHeld();
  void serve(int client);
  Rule takeRule(const std::string& requestLine);

  int targetPort_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  mutable std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<int> sockets_;
  Rule rule_;
  std::vector<std::string> forwardedLines_;
  int applied_ = 0;
  std::string withheld_;
  bool held_ = false;
  std::condition_variable released_;
};

}  // namespace tavemo::test
