#include "net/HiRequest.h"

#include "common/TextConventions.h"
#include "platform/foundation/Clock.h"
#include "protocol/RequestSignature.h"
#include "protocol/UrlEscaping.h"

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
  parameters_ = RequestSignature::pack(parametersDict_);
}

void HiRequest::makeSign() {
  sign_ = RequestSignature{app_, secret_, parameters_, requestTime_, uid_, usecret_}.sign();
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
  return RequestSignature::requestTimeText(instant);
}

std::optional<std::chrono::system_clock::time_point> HiRequest::parseRequestTime(std::string_view text) {
  return RequestSignature::parseRequestTime(text);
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
