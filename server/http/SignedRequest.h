#pragma once
// A request of the endpoint as it arrived, decoded and checked against its signature.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/InsertOrderedDictionary.h"

namespace tavemo::server {

struct SignedRequest {
  std::string method;
  std::string version;  // "v"
  std::string appKey;
  std::string uuid;
  std::string client;
  std::string timestamp;  // decoded twice; "0" for the day-stable form
  std::string uid = "0";  // "0" when the request is not signed with a user
  std::string usecret;    // the access secret it was signed with; never logged
  std::string currentDate;
  InsertOrderedDictionary<std::string> parameters;

  bool cacheable() const { return timestamp == "0"; }
  bool hasUser() const { return uid != "0"; }
  // The parameter's text, or "" when absent.
  std::string parameter(const std::string& key) const;
};

// Text a stored value may hold: valid UTF-8 without control characters other than tab and
// line breaks (no NUL, no escape sequences).
bool isCleanText(std::string_view text);

// Decodes the raw query of "/request/" and checks application key, signature and timestamp.
class RequestVerifier {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  RequestVerifier(std::string appKey, std::string appSecret, int windowSeconds, Clock now);

  struct Verdict {
    std::optional<SignedRequest> request;
    std::string failure;  // Chinese text for "status_msg" when there is no request
  };
  Verdict verify(std::string_view rawQuery) const;
  // The same check on fields already decoded once, as a form carries them back.
  Verdict verifyFields(const std::map<std::string, std::string>& fields) const;

  using Fields = std::map<std::string, std::string>;
  // A query's fields, each decoded once; nothing for an undecodable or repeated field.
  static std::optional<Fields> queryFields(std::string_view rawQuery);
  // The names of the fields a signed request consists of, in the order they are sent.
  static const std::vector<std::string>& signedFieldNames();

  // "a=1&b=2" after Base64: pairs split on "&" and the first "=". A piece without "=" cannot
  // be a pair (the client writes every pair with one), so it is the rest of the previous
  // value, which held an "&". Nothing for a first piece without "=", an empty name or a
  // repeated name.
  static std::optional<InsertOrderedDictionary<std::string>> splitParameters(std::string_view text);

 private:
  std::string appKey_;
  std::string appSecret_;
  int windowSeconds_;
  Clock now_;
};

}  // namespace tavemo::server
