/*
 * Parses the small text values given to driver verbs into integers, index paths and points. Each
 * parser must consume its whole input apart from surrounding spaces, and answers nullopt instead
 * of a partial result.
 */
#include "platform/ui/views/DriverAction.h"

#include <charconv>
#include <cstdlib>

namespace platform::ui {

namespace {
std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Splits "a,b" into its two halves; nothing without exactly one comma.
std::optional<std::pair<std::string_view, std::string_view>> pair(std::string_view value) {
  auto comma = value.find(',');
  if (comma == std::string_view::npos || value.find(',', comma + 1) != std::string_view::npos) return std::nullopt;
  return std::pair{trim(value.substr(0, comma)), trim(value.substr(comma + 1))};
}

// strtod needs a terminated string, hence the copy. Comparing the end pointer rejects trailing
// text such as "10x".
std::optional<double> parseDouble(std::string_view value) {
  value = trim(value);
  if (value.empty()) return std::nullopt;
  std::string text(value);
  char* end = nullptr;
  double d = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return d;
}
}  // namespace

std::optional<int> parseDriverInt(std::string_view value) {
  value = trim(value);
  int n = 0;
  // from_chars reports overflow through ec and stops at the first foreign character, so "12a"
  // fails on the end check. A leading "+" is refused too.
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return n;
}

std::optional<IndexPath> parseDriverIndexPath(std::string_view value) {
  if (auto halves = pair(value)) {
    auto section = parseDriverInt(halves->first), row = parseDriverInt(halves->second);
    if (!section || !row) return std::nullopt;
    return IndexPath{*section, *row};
  }
  // Reached with no comma or too many: "5" becomes section 0, row 5, while "1,2,3" fails here
  // because of its commas.
  if (auto row = parseDriverInt(value)) return IndexPath{0, *row};
  return std::nullopt;
}

std::optional<Point> parseDriverPoint(std::string_view value) {
  auto halves = pair(value);
  if (!halves) return std::nullopt;
  auto x = parseDouble(halves->first), y = parseDouble(halves->second);
  if (!x || !y) return std::nullopt;
  return Point{*x, *y};
}

}  // namespace platform::ui
