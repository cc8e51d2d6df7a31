/*
 * Turns a method, its parameters and an optional user into one signed address. makeURL and
 * makeCacheableURL run the same chain: the time is set first, makeParameters packs the parameters,
 * makeSign hashes the packed text with the time, and commonQuery lays out the address. Each step
 * reads members written by the ones before, so their order must hold. A parameter or user set
 * after a build reaches the address only with the next build.
 */
#include "net/HiRequest.h"

#include <ctime>

#include "common/TextConventions.h"
#include "net/Base64.h"
#include "net/Md5.h"
#include "net/UrlEscaping.h"
#include "platform/foundation/Clock.h"

namespace tavemo {

HiRequest::HiRequest() : HiRequest(Settings::current()) {}

HiRequest::HiRequest(const Settings& settings)
    : app_(settings.appKey),
      client_(settings.client),
      uuid_(settings.deviceId),
      secret_(settings.appSecret),
      requestUrl_(settings.requestEndpoint + "/request/") {}

void HiRequest::setParameterForKey(const std::string& key, const std::optional<std::string>& value) {
  if (value) parametersDict_.setObject(*value, key);
  else parametersDict_.removeObjectForKey(key);
}

void HiRequest::makeParameters() {
  // Emptied on reuse too, so a request never carries the previous build's parameters.
  if (parametersDict_.empty()) {
    parameters_.clear();
    return;
  }
  // Names and values go in as they are, in the dictionary's order: a = 1 and b = 2 become
  // "a=1&b=2" before encoding.
  std::vector<std::string> pairs;
  pairs.reserve(parametersDict_.count());
  for (const auto& [name, value] : parametersDict_) pairs.push_back(name + "=" + value);
  // The line breaks become part of parameters_, so they are both signed and sent.
  parameters_ = base64Encode(join(pairs, "&"), /*lineBreaks=*/true);
}

void HiRequest::makeSign() {
  // The fields follow each other with no separator, as in "appkey=Kappsecret=S". Any change of
  // order or spelling gives another signature.
  std::string text = "appkey=" + app_ + "appsecret=" + secret_ + "parameters=" + parameters_ +
                     "timestamp=" + requestTime_;
  if (hasUser()) text += "uid=" + uid_ + "usecret=" + usecret_;
  sign_ = md5(text);
  for (char& c : sign_)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
}

// The timestamp is an argument because makeURL sends an escaped form, while the signature covers
// the plain one in requestTime_.
std::string HiRequest::commonQuery(const std::string& timestamp) const {
  std::string text = requestUrl_ + "?sign=" + sign_ + "&parameters=" + parameters_ + "&method=" + method_ +
                     "&timestamp=" + timestamp + "&v=" + version_ + "&appkey=" + app_ + "&uuid=" + uuid_ +
                     "&client=" + client_;
  if (hasUser()) text += "&uid=" + uid_ + "&usecret=" + usecret_;
  return text;
}

std::string HiRequest::requestTimeText(std::chrono::system_clock::time_point instant) {
  return localTimeText(instant, "%Y-%m-%d %H:%M:%S");
}

std::optional<std::chrono::system_clock::time_point> HiRequest::parseRequestTime(std::string_view text) {
  // The exact length is checked first, which keeps every fixed position read here and in number()
  // inside the text.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return std::nullopt;
  auto number = [&](std::size_t pos, std::size_t count) {
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
      // A non-digit gives -1, which stays negative after the subtractions below, so the range
      // check catches it: a bad month becomes -2.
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
  // Lets the C library decide whether daylight saving applies at that local time.
  f.tm_isdst = -1;
  // mktime carries a day that the month lacks into the next one: 30 February 2023 becomes 2 March.
  // Its error value -1 is also the second before the epoch, so that instant is refused too.
  std::time_t t = std::mktime(&f);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  // The clock counts nanoseconds in 64 bits (until about the year 2262); a later time would
  // wrap around to some time near now instead.
  using std::chrono::seconds;
  constexpr auto kLatest = std::chrono::duration_cast<seconds>(std::chrono::system_clock::duration::max()).count();
  if (t > kLatest) return std::nullopt;
  return std::chrono::system_clock::from_time_t(t);
}

void HiRequest::makeURL() {
  requestTime_ = requestTimeText(platform::Clock::currentTime());
  makeParameters();
  makeSign();
  // The timestamp is escaped here and again with the whole text: its space travels as %2520.
  url_ = percentEscape(commonQuery(percentEscape(requestTime_)));
}

void HiRequest::makeCacheableURL() {
  // A constant time keeps the signature the same for the same parameters and user, so the address
  // can serve as a cache key.
  static const std::string kDayStableTime = "0";
  requestTime_ = kDayStableTime;
  makeParameters();
  makeSign();
  std::string currentDate = dayText(platform::Clock::currentTime());
  std::string text = commonQuery(requestTime_);
  // Added after signing, so a new date changes the address but not the signature.
  text += "&currentdate=";
  text += currentDate;
  url_ = percentEscape(text);
}

}  // namespace tavemo
