#pragma once
// One line per request: time, peer, HTTP method, path, API method, user id, outcome and
// duration. The query string is never written: it carries the signature, the packed
// parameters and a user's access secret.
//
// Request threads only stamp a line and queue it; one writer thread appends the lines, so
// no request waits on the disk. The file is owner-only and bounded: past `maxBytes` it is
// renamed to "<file>.1" (older ones shift up to "<file>.<keptFiles>", the oldest dropped)
// and a new one begins.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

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
  struct Limits {
    std::size_t maxBytes = 16 * 1024 * 1024;  // per file
    int keptFiles = 3;                        // rotated files kept beside the current one
    std::size_t maxQueued = 10000;            // lines waiting beyond this are counted, not kept
  };

  // Appends to `file`; with `alsoStderr` each line is also printed.
  RequestLog(const std::filesystem::path& file, bool alsoStderr);
  RequestLog(const std::filesystem::path& file, bool alsoStderr, Limits limits);
  // Writes what is queued, then closes.
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  bool isOpen() const { return opened_; }
  void write(const LogEntry& entry);
  void note(const std::string& text);  // start, stop and other server events
  // Returns once every line queued before the call is in the file.
  void flush();

 private:
  void queue(std::string text);
  void run();
  bool openFile();
  void append(const std::string& line);
  void rotate();

  const std::filesystem::path path_;
  const bool alsoStderr_;
  const Limits limits_;
  bool opened_ = false;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_;
  std::deque<std::string> pending_;
  std::size_t dropped_ = 0;
  std::uint64_t queuedCount_ = 0;
  std::uint64_t writtenCount_ = 0;
  bool stopping_ = false;

  // Writer thread only.
  FILE* file_ = nullptr;
  std::size_t size_ = 0;
  std::thread writer_;
};

}  // namespace tavemo::server
