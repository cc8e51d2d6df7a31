#pragma once
// The app's text forms for instants, days and numbers: every stored or exchanged value is text.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavemo {

using TimePoint = std::chrono::system_clock::time_point;

// "yyyy-MM-dd HH:mm:ss +0000", always in UTC (the platform's default text of an instant).
std::string timestampText(TimePoint instant);
// Reads timestampText's form back (any "+hhmm" / "-hhmm" offset is honoured).
std::optional<TimePoint> parseTimestamp(std::string_view text);

// "yyyyMMdd" of the instant in the device's time zone.
std::string dayText(TimePoint instant);
// Local midnight of a "yyyyMMdd" day; empty for anything else.
std::optional<TimePoint> parseDay(std::string_view day);
// A day text in any strftime form of the device's time zone, e.g. "%Y-%m-%d".
std::string localTimeText(TimePoint instant, const char* format);

// Decimal text of a number as the platform writes it: integers plainly, reals in
// their shortest exact form ("0.5", "75.25").
std::string decimalText(std::int64_t value);
std::string decimalText(double value);
// Strict decimal integer parse: one optional sign, digits only, within 64 bits.
std::optional<std::int64_t> parseInteger(std::string_view text);
// True when `text` is one to `longest` ASCII digits, nothing else.
bool isDigits(std::string_view text, std::size_t longest = std::string_view::npos);
// An id from data that becomes part of a file or resource name: 1 to 64 ASCII letters,
// digits, "-" and "_".
bool isPlainId(std::string_view text);
// Leading-number parse like the platform's intValue: "12abc" → 12, "" → 0.
std::int64_t intValue(std::string_view text);
double doubleValue(std::string_view text);

std::string trim(std::string_view text);
std::vector<std::string> split(std::string_view text, std::string_view separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);
// Text made safe inside an HTML element or a quoted attribute: & < > " ' as entities.
std::string escapeHtml(std::string_view text);

}  // namespace tavemo
