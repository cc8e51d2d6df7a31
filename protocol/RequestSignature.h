#pragma once
// How a call to the request endpoint is signed, the one text both the app (which signs) and
// the server (which checks) build: the method's parameters packed into one Base64 field, and
// the upper-case MD5 of application key, secret, packed parameters, timestamp and, for a
// signed-in user, the user id and access secret.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "common/InsertOrderedDictionary.h"

namespace tavemo {

struct RequestSignature {
  std::string appKey;
  std::string appSecret;
  std::string parameters;  // packed (see pack)
  std::string timestamp;   // as sent, before any escaping
  std::string uid = "0";
  std::string usecret = "0";

  // The user fields enter only when both are not "0".
  static bool signsUser(const std::string& uid, const std::string& usecret) { return uid != "0" && usecret != "0"; }
  // Upper-case MD5 of the sign text.
  std::string sign() const;

  // "name=value" pairs joined by "&", as UTF-8, in Base64 with CR LF after every 64
  // characters; empty when there are no parameters.
  static std::string pack(const InsertOrderedDictionary<std::string>& parameters);

  // The one-time timestamp's form, "yyyy-MM-dd HH:mm:ss" in local time, and back.
  static std::string requestTimeText(std::chrono::system_clock::time_point instant);
  static std::optional<std::chrono::system_clock::time_point> parseRequestTime(std::string_view text);
};

}  // namespace tavemo
