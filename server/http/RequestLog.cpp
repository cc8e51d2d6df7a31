/*
 * Queues finished log lines under `mutex_` and lets one thread, run(), write them to the file in
 * batches. write() and note() both end in queue(), which adds to `pending_`; run() swaps the whole
 * deque out and hands its lines to append(), which rotates the file once it would grow too big.
 * `queuedCount_` and `writtenCount_` tell flush() when to return. `file_` and `size_` need no
 * lock: the constructor sets them before the thread starts, and the destructor closes the file
 * after joining it.
 */
#include "server/http/RequestLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/TextConventions.h"
#include "platform/foundation/Clock.h"

namespace tavemo::server {

namespace fs = std::filesystem;

namespace {
// Control characters would let a crafted path forge log lines.
std::string printable(const std::string& text) {
  std::string out;
  // The cast keeps UTF-8 text intact: where char is signed, bytes from 0x80 up are negative and
  // would pass for control characters.
  for (char c : text) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  return out;
}
}  // namespace

RequestLog::RequestLog(const fs::path& file, bool alsoStderr) : RequestLog(file, alsoStderr, Limits{}) {}

RequestLog::RequestLog(const fs::path& file, bool alsoStderr, Limits limits)
    : path_(file), alsoStderr_(alsoStderr), limits_(limits) {
  opened_ = openFile();
  // Started in the body, once every member is initialised, because run() uses them at once.
  // Without a file there is no writer, and queue() discards what it gets.
  if (opened_) writer_ = std::thread([this] { run(); });
}

RequestLog::~RequestLog() {
  {
    // Set under the lock, or the writer could test `stopping_`, miss the change and then sleep
    // through the notification.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
  if (file_) std::fclose(file_);
}

bool RequestLog::openFile() {
  // Owner-only: the log names users and their requests.
  int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);  // a log left by an older server may be readable by all
  struct stat st {};
  // A file that already has lines counts towards `maxBytes` from the start.
  size_ = ::fstat(fd, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
  file_ = ::fdopen(fd, "a");
  if (!file_) ::close(fd);
  return file_ != nullptr;
}

void RequestLog::write(const LogEntry& entry) {
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.2fms", entry.milliseconds);
  std::string text = entry.peer + " " + entry.httpMethod + " " + printable(entry.path);
  if (!entry.apiMethod.empty()) text += " method=" + printable(entry.apiMethod);
  if (!entry.uid.empty()) text += " uid=" + printable(entry.uid);
  text += " " + std::to_string(entry.httpStatus) + " " + printable(entry.outcome) + " " + duration;
  queue(std::move(text));
}

void RequestLog::note(const std::string& text) { queue(printable(text)); }

void RequestLog::queue(std::string text) {
  // Stamped here, when it happened, not when the writer gets to it.
  std::string line = localTimeText(platform::Clock::currentTime(), "%Y-%m-%d %H:%M:%S") + " " + text + "\n";
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // With no writer, `pending_` would only grow and flush() would wait for ever.
    if (!opened_) return;
    ++queuedCount_;
    if (pending_.size() >= limits_.maxQueued) {
      ++dropped_;
      // A dropped line counts as written at once; otherwise flush() would wait for a line that
      // never reaches the file.
      ++writtenCount_;
      return;
    }
    pending_.push_back(std::move(line));
  }
  wake_.notify_one();
}

void RequestLog::flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  std::uint64_t target = queuedCount_;
  if (!opened_) return;
  written_.wait(lock, [&] { return writtenCount_ >= target; });
}

void RequestLog::run() {
  std::deque<std::string> batch;
  for (;;) {
    std::size_t dropped = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
      // Stops only when nothing is pending, so lines queued before the destructor ran are still
      // written.
      if (pending_.empty() && stopping_) break;
      // `batch` is empty here, so the swap empties `pending_` and the slow writing below runs
      // without the lock.
      batch.swap(pending_);
      dropped = dropped_;
      dropped_ = 0;
    }
    if (dropped > 0)
      append(localTimeText(platform::Clock::currentTime(), "%Y-%m-%d %H:%M:%S") + " " + std::to_string(dropped) +
             " lines not logged: the log could not keep up\n");
    for (const std::string& line : batch) append(line);
    std::fflush(file_);
    std::size_t count = batch.size();
    batch.clear();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      writtenCount_ += count;
    }
    written_.notify_all();
  }
  written_.notify_all();
}

void RequestLog::append(const std::string& line) {
  if (alsoStderr_) std::fputs(line.c_str(), stderr);
  // With a bound of 100 and 90 bytes in the file, a line of 10 still fits and one of 11 rotates
  // first. An empty file is not rotated, so a line longer than the bound goes into it whole.
  if (size_ > 0 && size_ + line.size() > limits_.maxBytes) rotate();
  if (!file_) return;
  if (std::fputs(line.c_str(), file_) >= 0) size_ += line.size();
}

void RequestLog::rotate() {
  std::fclose(file_);
  file_ = nullptr;
  std::error_code ec;
  auto numbered = [&](int n) { return fs::path(path_.string() + "." + std::to_string(n)); };
  fs::remove(numbered(limits_.keptFiles), ec);
  // Counts down so that no file is renamed over one still to be moved: with 3 kept, ".3" is
  // removed, ".2" becomes ".3", ".1" becomes ".2", and then the current file becomes ".1".
  for (int n = limits_.keptFiles - 1; n >= 1; --n)
    if (fs::exists(numbered(n), ec)) fs::rename(numbered(n), numbered(n + 1), ec);
  if (limits_.keptFiles >= 1) fs::rename(path_, numbered(1), ec);
  else fs::remove(path_, ec);
  // When the new file cannot be made, lines are dropped rather than the server stopped.
  openFile();
}

}  // namespace tavemo::server
