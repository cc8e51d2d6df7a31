#pragma once
// A server on 127.0.0.1 that answers every request with the bytes it was last given, and
// client settings that send the app's requests (endpoint, pictures, pages) to it: for the
// handlers that are reached only through the HTTP client.

#include <httplib.h>

#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "net/Settings.h"

namespace tavemo::fuzz {

class AnswerServer {
 public:
  // The process's one, started on first use and made the current settings' server.
  static AnswerServer& shared();
  ~AnswerServer();
  AnswerServer(const AnswerServer&) = delete;
  AnswerServer& operator=(const AnswerServer&) = delete;

  void answerWith(std::string_view body);
  int port() const { return port_; }

 private:
  AnswerServer();
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  std::mutex mutex_;
  std::string body_;
};

}  // namespace tavemo::fuzz
