#pragma once
// One signed call to the server: the method's parameters packed into one Base64 field and
// an MD5 signature over application key, secret, packed parameters, timestamp and, for a
// signed-in user, the user id and access secret.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "common/InsertOrderedDictionary.h"
#include "net/Settings.h"
#include "protocol/RequestSignature.h"

namespace tavemo {

class HiRequest {
 public:
  using Parameters = InsertOrderedDictionary<std::string>;

  // Endpoint, key, secret, device id and client text from Settings::current().
  HiRequest();
  explicit HiRequest(const Settings& settings);

  const std::string& app() const { return app_; }
  const std::string& version() const { return version_; }
  const std::string& requestTime() const { return requestTime_; }
  const std::string& client() const { return client_; }
  const std::string& uuid() const { return uuid_; }
  const std::string& secret() const { return secret_; }
  const std::string& parameters() const { return parameters_; }
  const std::string& sign() const { return sign_; }
  const std::string& uid() const { return uid_; }
  const std::string& usecret() const { return usecret_; }
  const std::string& method() const { return method_; }
  const Parameters& parametersDict() const { return parametersDict_; }
  Parameters& otherParams() { return otherParams_; }
  const std::string& requestUrl() const { return requestUrl_; }
  const std::string& url() const { return url_; }

  void setApp(std::string value) { app_ = std::move(value); }
  void setVersion(std::string value) { version_ = std::move(value); }
  void setRequestTime(std::string value) { requestTime_ = std::move(value); }
  void setClient(std::string value) { client_ = std::move(value); }
  void setUuid(std::string value) { uuid_ = std::move(value); }
  void setSecret(std::string value) { secret_ = std::move(value); }
  void setParameters(std::string value) { parameters_ = std::move(value); }
  void setSign(std::string value) { sign_ = std::move(value); }
  void setUid(std::string value) { uid_ = std::move(value); }
  void setUsecret(std::string value) { usecret_ = std::move(value); }
  void setMethod(std::string value) { method_ = std::move(value); }
  void setParametersDict(Parameters value) { parametersDict_ = std::move(value); }
  void setRequestUrl(std::string value) { requestUrl_ = std::move(value); }
  void setUrl(std::string value) { url_ = std::move(value); }

  // An absent value removes the entry.
  void setParameterForKey(const std::string& key, const std::optional<std::string>& value);

  // "name=value" pairs joined by "&", as UTF-8, in Base64 with CR LF after every 64
  // characters; empty when there are no parameters.
  void makeParameters();
  // Upper-case MD5 of the sign text; the user fields enter only when both are not "0".
  void makeSign();
  // One-time URL: timestamp = now, local time.
  void makeURL();
  // Day-stable URL: timestamp "0", today's date as the unsigned "currentdate".
  void makeCacheableURL();

  bool hasUser() const { return RequestSignature::signsUser(uid_, usecret_); }

  // The one-time timestamp's form, "yyyy-MM-dd HH:mm:ss" in local time, and back.
  static std::string requestTimeText(std::chrono::system_clock::time_point instant);
  static std::optional<std::chrono::system_clock::time_point> parseRequestTime(std::string_view text);

 private:
  std::string commonQuery(const std::string& timestamp) const;

  std::string app_;
  std::string version_ = "2.0";
  std::string requestTime_;
  std::string client_;
  std::string uuid_;
  std::string secret_;
  std::string parameters_;
  std::string sign_;
  std::string uid_ = "0";
  std::string usecret_ = "0";
  std::string method_;
  Parameters parametersDict_;
  Parameters otherParams_;  // kept for the callers' own use; never sent
  std::string requestUrl_;
  std::string url_;
};

}  // namespace tavemo
