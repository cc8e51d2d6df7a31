#include "protocol/RequestSignature.h"

#include <ctime>
#include <vector>

#include "common/TextConventions.h"
#include "protocol/Base64.h"
#include "protocol/Md5.h"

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

std::string RequestSignature::requestTimeText(std::chrono::system_clock::time_point instant) {
  return localTimeText(instant, "%Y-%m-%d %H:%M:%S");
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
  std::tm f{};
  f.tm_year = number(0, 4) - 1900;
  f.tm_mon = number(5, 2) - 1;
  f.tm_mday = number(8, 2);
  f.tm_hour = number(11, 2);
  f.tm_min = number(14, 2);
  f.tm_sec = number(17, 2);
  if (f.tm_year < 0 || f.tm_mon < 0 || f.tm_mon > 11 || f.tm_mday < 1 || f.tm_mday > 31 || f.tm_hour < 0 ||
      f.tm_hour > 23 || f.tm_min < 0 || f.tm_min > 59 || f.tm_sec < 0 || f.tm_sec > 60)
    return std::nullopt;
  f.tm_isdst = -1;
  std::time_t t = std::mktime(&f);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  // The clock counts nanoseconds in 64 bits (until about the year 2262); a later time would
  // wrap around to some time near now instead.
  using std::chrono::seconds;
  constexpr auto kLatest = std::chrono::duration_cast<seconds>(std::chrono::system_clock::duration::max()).count();
  if (t > kLatest) return std::nullopt;
  return std::chrono::system_clock::from_time_t(t);
}

}  // namespace tavemo
