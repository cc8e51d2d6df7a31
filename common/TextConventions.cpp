/*
 * Holds the text forms used for times, numbers, lists and HTML. Timestamps are written in UTC with
 * a fixed +0000 and read back with any offset, while day texts are written and read in the
 * machine's local zone, so the two must not be mixed. The strict parsers return nothing for bad
 * input; intValue and doubleValue instead take whatever number starts the text.
 */
#include "common/TextConventions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tavemo {

namespace {

std::tm utcFields(TimePoint instant) {
  std::time_t t = std::chrono::system_clock::to_time_t(instant);
  std::tm fields{};
  gmtime_r(&t, &fields);
  return fields;
}

std::tm localFields(TimePoint instant) {
  std::time_t t = std::chrono::system_clock::to_time_t(instant);
  std::tm fields{};
  localtime_r(&t, &fields);
  return fields;
}

// Writes out only on success, and the length check comes first so that no character is read past
// the end.
bool digitsAt(std::string_view text, std::size_t pos, std::size_t count, int& out) {
  if (pos + count > text.size()) return false;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  out = value;
  return true;
}

}  // namespace

std::string timestampText(TimePoint instant) {
  std::tm f = utcFields(instant);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d +0000", f.tm_year + 1900, f.tm_mon + 1,
                f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec);
  return buf;
}

std::optional<TimePoint> parseTimestamp(std::string_view text) {
  // yyyy-MM-dd HH:mm:ss +hhmm
  int y, mo, d, h, mi, s, oh, om;
  if (text.size() != 25 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':' || text[19] != ' ' || (text[20] != '+' && text[20] != '-'))
    return std::nullopt;
  if (!digitsAt(text, 0, 4, y) || !digitsAt(text, 5, 2, mo) || !digitsAt(text, 8, 2, d) ||
      !digitsAt(text, 11, 2, h) || !digitsAt(text, 14, 2, mi) || !digitsAt(text, 17, 2, s) ||
      !digitsAt(text, 21, 2, oh) || !digitsAt(text, 23, 2, om))
    return std::nullopt;
  // Second 60 is accepted, and timegm carries it into the next minute.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
  std::tm f{};
  f.tm_year = y - 1900;
  f.tm_mon = mo - 1;
  f.tm_mday = d;
  f.tm_hour = h;
  f.tm_min = mi;
  f.tm_sec = s;
  std::time_t t = timegm(&f);
  long offset = (oh * 60L + om) * 60L;
  // A positive offset means the written clock is ahead of UTC, so it is subtracted: 12:00:00 +0800
  // becomes 04:00:00 UTC.
  if (text[20] == '+') t -= offset; else t += offset;
  return std::chrono::system_clock::from_time_t(t);
}

std::string dayText(TimePoint instant) { return localTimeText(instant, "%Y%m%d"); }

std::string localTimeText(TimePoint instant, const char* format) {
  std::tm f = localFields(instant);
  char buf[128];
  // strftime returns 0 when the result does not fit in the buffer, so an overlong format yields an
  // empty string.
  std::size_t n = std::strftime(buf, sizeof buf, format, &f);
  return std::string(buf, n);
}

std::optional<TimePoint> parseDay(std::string_view day) {
  int y, m, d;
  if (day.size() != 8 || !digitsAt(day, 0, 4, y) || !digitsAt(day, 4, 2, m) || !digitsAt(day, 6, 2, d))
    return std::nullopt;
  if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  std::tm f{};
  f.tm_year = y - 1900;
  f.tm_mon = m - 1;
  f.tm_mday = d;
  // Lets the C library decide whether daylight saving time applies on that day.
  f.tm_isdst = -1;
  // mktime does not refuse an impossible day but rolls it over: 31 February 2023 becomes 3 March.
  // Comparing the day and month afterwards catches this.
  std::time_t t = std::mktime(&f);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  std::tm back{};
  localtime_r(&t, &back);
  if (back.tm_mday != d || back.tm_mon != m - 1) return std::nullopt;  // e.g. 20230231
  return std::chrono::system_clock::from_time_t(t);
}

std::string decimalText(std::int64_t value) { return std::to_string(value); }

std::string decimalText(double value) {
  // Whole numbers print without a fraction, so 3.0 gives "3". Below 1e15 a double holds integers
  // exactly and the cast cannot overflow; other values get the shortest text that reads back as
  // the same double.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
    return std::to_string(static_cast<std::int64_t>(value));
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
  // One sign at most, then digits only. from_chars reads the minus itself, so the most
  // negative value parses and nothing is ever negated.
  std::size_t digits = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  // Rejects empty text and a lone sign. Requiring a digit after the sign also stops "+-5", which
  // from_chars would otherwise read as -5 once the plus is skipped.
  if (digits == text.size() || text[digits] < '0' || text[digits] > '9') return std::nullopt;
  std::int64_t value = 0;
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  auto res = std::from_chars(first, text.data() + text.size(), value);
  // The error code catches overflow, and the end pointer catches trailing characters, as in "12a".
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

bool isDigits(std::string_view text, std::size_t longest) {
  return !text.empty() && text.size() <= longest &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isPlainId(std::string_view text) {
  return !text.empty() && text.size() <= 64 &&
         text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") ==
             std::string_view::npos;
}

std::int64_t intValue(std::string_view text) {
  // strtoll needs a terminating NUL, which a string_view does not promise, hence the copy. Text
  // without a leading number gives 0, "12a" gives 12, and values out of range stop at the int64
  // limits.
  std::string s(text);
  return std::strtoll(s.c_str(), nullptr, 10);
}

double doubleValue(std::string_view text) {
  std::string s(text);
  return std::strtod(s.c_str(), nullptr);
}

std::string trim(std::string_view text) {
  const char* ws = " \t\r\n";
  auto b = text.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  auto e = text.find_last_not_of(ws);
  return std::string(text.substr(b, e - b + 1));
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  // An empty separator would be found at start each time without moving on, so the loop below
  // would never end.
  if (separator.empty()) {
    parts.emplace_back(text);
    return parts;
  }
  std::size_t start = 0;
  while (true) {
    auto pos = text.find(separator, start);
    if (pos == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    // Empty parts are kept: "a,,b" split at "," gives "a", "" and "b", and joining them with the
    // same separator restores the text.
    parts.emplace_back(text.substr(start, pos - start));
    start = pos + separator.size();
  }
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // A single pass over the input means the ampersands of inserted entities are not escaped again.
  // Bytes of multi-byte UTF-8 characters match no case and pass through unchanged.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace tavemo
