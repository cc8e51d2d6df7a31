/*
 * Formats requests and server events as single stamped lines and appends them to a file, and to
 * stderr if asked. write and note both end in line, where the mutex keeps lines from different
 * threads whole.
 */
#include "server/RequestLog.h"

#include "common/TextConventions.h"
#include "platform/foundation/Clock.h"

namespace tavemo::server {

namespace {
// Control characters would let a crafted path forge log lines.
std::string printable(const std::string& text) {
  std::string out;
  // Without the cast, a signed char would make UTF-8 bytes negative and turn them into "?".
  for (char c : text) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  return out;
}
}  // namespace

RequestLog::RequestLog(const std::filesystem::path& file, bool alsoStderr) : alsoStderr_(alsoStderr) {
  file_ = std::fopen(file.c_str(), "a");
}

RequestLog::~RequestLog() {
  if (file_) std::fclose(file_);
}

void RequestLog::write(const LogEntry& entry) {
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.2fms", entry.milliseconds);
  std::string text = entry.peer + " " + entry.httpMethod + " " + printable(entry.path);
  if (!entry.apiMethod.empty()) text += " method=" + printable(entry.apiMethod);
  if (!entry.uid.empty()) text += " uid=" + printable(entry.uid);
  text += " " + std::to_string(entry.httpStatus) + " " + printable(entry.outcome) + " " + duration;
  line(text);
}

void RequestLog::note(const std::string& text) { line(printable(text)); }

void RequestLog::line(const std::string& text) {
  // Stamped before the lock is taken, so lines from two threads can land slightly out of time
  // order.
  std::string stamped = localTimeText(platform::Clock::currentTime(), "%Y-%m-%d %H:%M:%S") + " " + text + "\n";
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_) {
    std::fputs(stamped.c_str(), file_);
    // Flushed line by line, so a crash of the process does not lose lines still in the buffer.
    std::fflush(file_);
  }
  if (alsoStderr_) std::fputs(stamped.c_str(), stderr);
}

}  // namespace tavemo::server
