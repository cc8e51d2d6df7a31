#pragma once
// One line per request: time, peer, HTTP method, path, API method, user id, outcome and
// duration. The query string is never written: it carries the signature, the packed
// parameters and a user's access secret.

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

namespace tavemo::server {

struct LogEntry {
  std::string peer;
  std::string httpMethod;
  std::string path;       // without the query
  std::string apiMethod;  // "" for static files
  std::string uid;        // "" when unknown
  int httpStatus = 200;
  std::string outcome;  // "success", "failure: <status_msg>", "403" …
  double milliseconds = 0;
};

class RequestLog {
 public:
  // Appends to `file`; with `alsoStderr` each line is also printed.
  RequestLog(const std::filesystem::path& file, bool alsoStderr);
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  void write(const LogEntry& entry);
  void note(const std::string& text);  // start, stop and other server events

 private:
  void line(const std::string& text);

  std::mutex mutex_;
  FILE* file_ = nullptr;
  bool alsoStderr_;
};

}  // namespace tavemo::server
