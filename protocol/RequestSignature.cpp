#include "protocol/RequestSignature.h"

#include <cstdio>
#include <vector>

#include "common/TextConventions.h"
#include "protocol/Base64.h"
#include "protocol/Md5.h"
#include "protocol/ZoneOffsetCache.h"

namespace tavemo {

std::string RequestSignature::sign() const {
  std::string text = "appkey=" + appKey + "appsecret=" + appSecret + "parameters=" + parameters +
                     "timestamp=" + timestamp;
  if (signsUser(uid, usecret)) text += "uid=" + uid + "usecret=" + usecret;
  std::string digest = md5(text);
  for (char& c : digest)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return digest;
}

std::string RequestSignature::pack(const InsertOrderedDictionary<std::string>& parameters) {
  if (parameters.empty()) return {};
  std::vector<std::string> pairs;
  pairs.reserve(parameters.count());
  for (const auto& [name, value] : parameters) pairs.push_back(name + "=" + value);
  return base64Encode(join(pairs, "&"), /*lineBreaks=*/true);
}

// Both directions go through the zone's offsets per hour rather than localtime_r and mktime,
// which take the C library's process-wide time-zone lock: the server reads a request time
// for every one-time request.
std::string RequestSignature::requestTimeText(std::chrono::system_clock::time_point instant) {
  using namespace std::chrono;
  const std::int64_t utc = system_clock::to_time_t(instant);
  const sys_seconds local{seconds{utc + ZoneOffsetCache::shared().offsetAt(utc)}};
  const sys_days day = floor<days>(local);
  const year_month_day date{day};
  const hh_mm_ss time{local - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

std::optional<std::chrono::system_clock::time_point> RequestSignature::parseRequestTime(std::string_view text) {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return std::nullopt;
  auto number = [&](std::size_t pos, std::size_t count) {
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 60)
    return std::nullopt;
  // As mktime reads the fields: a day past the month's end runs into the next month, and
  // second 60 into the next minute.
  using namespace std::chrono;
  const sys_days first{std::chrono::year{year} / month / 1};
  const std::int64_t local = (first.time_since_epoch().count() + day - 1) * std::int64_t{86400} + hour * 3600 +
                             minute * 60 + second;
  const std::int64_t t = ZoneOffsetCache::shared().instantOf(local);
  // The clock counts nanoseconds in 64 bits (until about the year 2262); a later time would
  // wrap around to some time near now instead.
  constexpr auto kLatest = duration_cast<seconds>(system_clock::duration::max()).count();
  if (t > kLatest) return std::nullopt;
  return system_clock::time_point{duration_cast<system_clock::duration>(seconds{t})};
}

}  // namespace tavemo
