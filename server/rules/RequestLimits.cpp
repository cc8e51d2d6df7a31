#include "server/rules/RequestLimits.h"

#include <cstdint>

namespace tavemo::server {

namespace {

constexpr RequestLimits::Named kNamed[] = {
    {"feedbackPerLink", &RequestLimits::feedbackPerLink, false},
    {"feedbackPerAccount", &RequestLimits::feedbackPerAccount, false},
    {"feedbackPerClient", &RequestLimits::feedbackPerClient, false},
    {"resetPerClient", &RequestLimits::resetPerClient, false},
    {"resetPerDevice", &RequestLimits::resetPerDevice, false},
    {"resetPerEmail", &RequestLimits::resetPerEmail, false},
    {"registerPerClient", &RequestLimits::registerPerClient, false},
    {"registerPerDevice", &RequestLimits::registerPerDevice, false},
    {"loginPerDevice", &RequestLimits::loginPerDevice, true},
    {"loginPerClient", &RequestLimits::loginPerClient, true},
    {"loginPerEmail", &RequestLimits::loginPerEmail, true},
};
constexpr const char* kMaxBytesKey = "feedbackMaxBytes";

constexpr std::int64_t kMaxCount = 1000000;
constexpr std::int64_t kMaxSeconds = 30 * 86400;
// Below the feedback form's own bound of 256 KiB.
constexpr std::int64_t kMaxFeedbackBytes = 128 * 1024;

// The whole number at `key` of `object`, from `low` to `high`, into `out`, which stays as it is when the key is absent.
bool wholeNumber(const Json& object, const char* key, std::int64_t low, std::int64_t high, int& out) {
  const Json* value = objectForKeyNotNull(object, key);
  if (!value) return true;
  if (!value->is_number_integer() || value->get<std::int64_t>() < low || value->get<std::int64_t>() > high) return false;
  out = value->get<int>();
  return true;
}

std::string range(const char* what, std::int64_t low, std::int64_t high) {
  return std::string(what) + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high);
}

}  // namespace

std::span<const RequestLimits::Named> RequestLimits::named() { return kNamed; }

std::optional<RequestLimits> RequestLimits::read(const Json& object, std::string& error) {
  RequestLimits limits;
  if (!object.is_object()) {
    error = "\"limits\" must be an object";
    return std::nullopt;
  }
  for (const auto& [key, value] : object.items()) {
    if (key == kMaxBytesKey) {
      if (!wholeNumber(object, kMaxBytesKey, 1, kMaxFeedbackBytes, limits.feedbackMaxBytes)) {
        error = range("\"limits\": \"feedbackMaxBytes\"", 1, kMaxFeedbackBytes);
        return std::nullopt;
      }
      continue;
    }
    const Named* named = nullptr;
    for (const Named& n : kNamed)
      if (key == n.key) named = &n;
    if (!named) {
      error = "\"limits\": no limit is called \"" + key + "\"";
      return std::nullopt;
    }
    const std::string where = "\"limits\": \"" + key + "\": ";
    if (!value.is_object()) {
      error = where + "must be an object of \"count\" and \"seconds\"";
      return std::nullopt;
    }
    Limit& limit = limits.*named->member;
    for (const auto& [field, ignored] : value.items()) {
      bool known = field == "count" || field == "seconds" || (named->lockout && field == "lockSeconds");
      if (!known) {
        error = where + "\"" + field + "\" is not one of its fields";
        return std::nullopt;
      }
    }
    if (!wholeNumber(value, "count", 1, kMaxCount, limit.count)) {
      error = where + range("\"count\"", 1, kMaxCount);
      return std::nullopt;
    }
    if (!wholeNumber(value, "seconds", 1, kMaxSeconds, limit.seconds) ||
        !wholeNumber(value, "lockSeconds", 1, kMaxSeconds, limit.lockSeconds)) {
      error = where + range("\"seconds\" and \"lockSeconds\"", 1, kMaxSeconds);
      return std::nullopt;
    }
  }
  return limits;
}

}  // namespace tavemo::server
