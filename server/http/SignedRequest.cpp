/*
 * Checks a signed query and turns it into a SignedRequest, or into a refusal text with no request.
 * verify() splits and unescapes the raw query, then verifyFields() tests in a fixed order:
 * characters, required fields, app key, timestamp escaping, user pair, signature, age, and last
 * the packed parameters. The first failure decides the text the client gets. The parameters are
 * unpacked only after the signature over their packed form has matched, so the order of these
 * steps matters.
 */
#include "server/http/SignedRequest.h"

#include <openssl/crypto.h>

#include <map>

#include "common/Limits.h"
#include "common/TextConventions.h"
#include "platform/foundation/Utf8.h"
#include "protocol/Base64.h"
#include "protocol/RequestSignature.h"
#include "protocol/UrlEscaping.h"

namespace tavemo::server {

namespace {

// Status texts of the refusals.
constexpr const char* kMalformed = "请求格式错误";
constexpr const char* kBadAppKey = "应用标识无效";
constexpr const char* kBadParameters = "请求参数无法解析";
constexpr const char* kBadTimestamp = "请求时间格式错误";
constexpr const char* kStale = "请求已过期，请检查手机时间";
constexpr const char* kUserIncomplete = "用户信息不完整";
constexpr const char* kBadSignature = "签名验证失败";
constexpr const char* kBadCharacters = "请求含有无效字符";

bool equalInConstantTime(const std::string& a, const std::string& b) {
  // CRYPTO_memcmp takes the same time wherever the first difference lies, so the duration does not
  // tell how many leading bytes matched. It reads a.size() bytes of both, hence the size check
  // before it.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

// The same rule as every stored text field's.
bool isCleanText(std::string_view text) { return platform::isValidUtf8(text) && isStorableText(text); }

std::string SignedRequest::parameter(const std::string& key) const {
  // A missing parameter and an empty one both come back as ""; a caller that must tell them apart
  // has to ask `parameters` itself.
  const std::string* value = parameters.objectForKey(key);
  return value ? *value : std::string();
}

RequestVerifier::RequestVerifier(std::string appKey, std::string appSecret, int windowSeconds, Clock now)
    : appKey_(std::move(appKey)), appSecret_(std::move(appSecret)), windowSeconds_(windowSeconds), now_(std::move(now)) {}

// Splits the decoded parameter text, which is not escaped, so a value may itself contain "&". A
// piece without "=" is taken as the rest of the value before it: "a=1&b&c=2" gives a = "1&b" and c
// = "2". Empty text is valid and gives no pairs.
std::optional<InsertOrderedDictionary<std::string>> RequestVerifier::splitParameters(std::string_view text) {
  InsertOrderedDictionary<std::string> pairs;
  if (text.empty()) return pairs;
  std::string lastKey;
  for (const std::string& piece : split(text, "&")) {
    auto eq = piece.find('=');
    if (eq == std::string::npos) {
      // There is no earlier value this piece could belong to.
      if (lastKey.empty()) return std::nullopt;
      *pairs.objectForKey(lastKey) += "&" + piece;
      continue;
    }
    if (eq == 0) return std::nullopt;
    // Only the first "=" separates, so "a=b=c" gives a = "b=c".
    lastKey = piece.substr(0, eq);
    // A repeated name would leave its meaning open, as a repeated query field would.
    if (pairs.objectForKey(lastKey)) return std::nullopt;
    pairs.setObject(piece.substr(eq + 1), lastKey);
  }
  return pairs;
}

std::optional<RequestVerifier::Fields> RequestVerifier::queryFields(std::string_view rawQuery) {
  // A repeated field would leave the meaning open.
  Fields fields;
  for (const std::string& piece : split(rawQuery, "&")) {
    if (piece.empty()) continue;
    auto eq = piece.find('=');
    // Names are compared as sent, without unescaping; only values are unescaped.
    std::string name = piece.substr(0, eq);
    auto value = percentUnescape(eq == std::string::npos ? std::string_view() : std::string_view(piece).substr(eq + 1));
    // emplace() reports false for a name already present, so "v=1&v=2" is refused rather than one
    // of the two being picked.
    if (!value || !fields.emplace(name, *value).second) return std::nullopt;
  }
  return fields;
}

const std::vector<std::string>& RequestVerifier::signedFieldNames() {
  static const std::vector<std::string> names = {"sign",   "parameters", "method", "timestamp",   "v",  "appkey",
                                                 "uuid",   "client",     "currentdate", "uid", "usecret"};
  return names;
}

RequestVerifier::Verdict RequestVerifier::verify(std::string_view rawQuery) const {
  auto fields = queryFields(rawQuery);
  if (!fields) return Verdict{std::nullopt, kMalformed};
  return verifyFields(*fields);
}

RequestVerifier::Verdict RequestVerifier::verifyFields(const Fields& fields) const {
  auto refuse = [](const char* text) { return Verdict{std::nullopt, text}; };
  for (const std::string& name : signedFieldNames()) {
    auto it = fields.find(name);
    // Absent fields pass here; the loop below refuses those that are required.
    if (it != fields.end() && !isCleanText(it->second)) return refuse(kBadCharacters);
  }
  auto field = [&](const char* name) -> const std::string* {
    auto it = fields.find(name);
    return it == fields.end() ? nullptr : &it->second;
  };
  // After this loop the five fields can be dereferenced below without a null check.
  for (const char* required : {"sign", "parameters", "method", "timestamp", "appkey"})
    if (!field(required)) return refuse(kMalformed);

  SignedRequest request;
  request.method = *field("method");
  request.appKey = *field("appkey");
  if (const auto* v = field("v")) request.version = *v;
  if (const auto* v = field("uuid")) request.uuid = *v;
  if (const auto* v = field("client")) request.client = *v;
  if (const auto* v = field("currentdate")) request.currentDate = *v;
  if (!equalInConstantTime(request.appKey, appKey_)) return refuse(kBadAppKey);

  // The timestamp was escaped once before the whole URL was.
  auto timestamp = percentUnescape(*field("timestamp"));
  if (!timestamp) return refuse(kBadTimestamp);
  // queryFields() undid the outer escaping and this the inner one: a space sent as "%2520" was
  // "%20" until here.
  request.timestamp = *timestamp;

  const std::string* uid = field("uid");
  const std::string* usecret = field("usecret");
  // Both or neither: a uid without its secret, or the reverse, is refused. An empty value or "0"
  // in either is refused too, instead of being treated as a request without a user.
  if ((uid != nullptr) != (usecret != nullptr)) return refuse(kUserIncomplete);
  if (uid) {
    if (*uid == "0" || *usecret == "0" || uid->empty() || usecret->empty()) return refuse(kUserIncomplete);
    request.uid = *uid;
    request.usecret = *usecret;
  }

  // The same sign text the client builds.
  const std::string& packed = *field("parameters");
  // `packed` goes in still base64-encoded, and the user fields only when the request has them,
  // since either would change the sign computed.
  RequestSignature signature{request.appKey, appSecret_, packed, request.timestamp};
  if (request.hasUser()) {
    signature.uid = request.uid;
    signature.usecret = request.usecret;
  }
  if (!equalInConstantTime(*field("sign"), signature.sign())) return refuse(kBadSignature);

  // A cacheable request skips the age check, so its signature stays valid however old its
  // timestamp is.
  if (!request.cacheable()) {
    auto sent = RequestSignature::parseRequestTime(request.timestamp);
    if (!sent) return refuse(kBadTimestamp);
    auto skew = std::chrono::duration_cast<std::chrono::seconds>(now_() - *sent).count();
    // The skew is positive for an old request and negative for a clock running ahead; both are
    // bounded. With a window of 300, 300 seconds either way pass and 301 do not.
    if (skew > windowSeconds_ || skew < -windowSeconds_) return refuse(kStale);
  }

  auto decoded = base64Decode(packed);
  if (!decoded) return refuse(kBadParameters);
  // The check at the top saw only the base64 form, so the decoded text needs its own.
  if (!isCleanText(*decoded)) return refuse(kBadCharacters);
  auto parameters = splitParameters(*decoded);
  if (!parameters) return refuse(kBadParameters);
  request.parameters = std::move(*parameters);
  return Verdict{std::move(request), {}};
}

}  // namespace tavemo::server
