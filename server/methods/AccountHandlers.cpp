// "tavemo.kx.register", "tavemo.kx.login" and "tavemo.kx.mydata": accounts by e-mail and
// password, each answering the whole account for the app to merge.

#include "common/TextConventions.h"
#include "protocol/RandomSecret.h"
#include "server/methods/AccountData.h"
#include "server/methods/MethodHandlers.h"
#include "server/methods/Packet.h"
#include "server/rules/EmailAddress.h"
#include "server/rules/FloodCounter.h"
#include "server/rules/LoginThrottle.h"
#include "server/rules/PasswordHash.h"

namespace tavemo::server {

namespace {

// Both limits apply when registering. Login checks only the upper one, and treats a longer
// password as a wrong one.
constexpr std::size_t kMinPasswordLength = 6;   // the registration screen asks for more than 5
constexpr std::size_t kMaxPasswordLength = 128;  // bytes; longer is no safer and costs hashing time

constexpr const char* kNoEmail = "请输入电子邮箱";
constexpr const char* kBadEmail = "电子邮箱格式不正确，请检查后重新输入";
constexpr const char* kNoPassword = "请输入密码";
constexpr const char* kShortPassword = "密码至少需要6位";
constexpr const char* kLongPassword = "密码太长了，请不要超过128个字符";
constexpr const char* kEmailTaken = "这个电子邮箱已经注册过了，请直接登录";
constexpr const char* kUnknownAccount = "这个电子邮箱还没有注册，请先注册";
constexpr const char* kWrongPassword = "密码错误，请重新输入";
// The "%d" in this text and the next is a place for a number, filled in by withCount before the
// text is sent.
constexpr const char* kTooManyFailures = "密码错误次数太多，请%d分钟后再试";
constexpr const char* kTooManyAttempts = "这个账户的登录尝试太多，请%d秒后再试";
constexpr const char* kTooManyRegistrations = "注册太频繁，";
constexpr const char* kNotOwnAccount = "只能下载自己的账户数据";
constexpr const char* kServerBusy = "服务器暂时无法处理，请稍后再试";

// The account's data as the answer; a failure packet when it cannot be read.
Json accountAnswer(const RequestContext& context, const std::string& uid) {
  auto data = accountData(context.database, uid);
  return data ? successPacket(std::move(*data)) : failurePacket(kServerBusy);
}

// Checks run from cheap to costly: the form of the input, then the flood counters, then the
// address lookup, and only then the password hash. Malformed input therefore uses up none of the
// registration allowance.
Json registration(const RequestContext& context) {
  const std::string email = trim(context.request.parameter("email"));
  // Unlike the e-mail, the password is not trimmed, so spaces at its ends count as part of it.
  // Login reads both in the same way, which keeps the two in step.
  const std::string password = context.request.parameter("password");
  if (email.empty()) return failurePacket(kNoEmail);
  if (!isWellFormedEmail(email)) return failurePacket(kBadEmail);
  if (password.size() < kMinPasswordLength) return failurePacket(kShortPassword);
  if (password.size() > kMaxPasswordLength) return failurePacket(kLongPassword);

  // Every well-formed attempt counts, taken or not: each costs a password hash.
  FloodCounter::Verdict flood = FloodCounter(context.database).count(
      {{"registerPerClient", context.limits.registerPerClient, context.clientAddress},
       {"registerPerDevice", context.limits.registerPerDevice, context.deviceId}},
      context.instant);
  // Two cases share this branch: the counter itself failed, or a limit was reached, in which case
  // the answer adds how long to wait.
  if (!flood.allowed)
    return failurePacket(flood.failed() ? kServerBusy : kTooManyRegistrations + retryAfter(flood.waitSeconds));

  // Answers the common case of a known address before spending time on a hash. It cannot rule out
  // a simultaneous registration, so a failed insert below looks again.
  auto taken = context.database.query("SELECT uid FROM accounts WHERE email = ?", {email});
  if (!taken) return failurePacket(kServerBusy);
  if (!taken->empty()) return failurePacket(kEmailTaken);

  auto hash = PasswordHash::make(password, context.passwordIterations);
  if (!hash) return failurePacket(kServerBusy);
  // The iteration count is stored beside the hash, so later changes to the configured count leave
  // existing accounts verifiable. The new access secret reaches the app through accountAnswer,
  // which reads the stored row back.
  auto uid = context.database.insert(
      "INSERT INTO accounts (email, password_salt, password_hash, password_iterations, usecret, birth, lastactive, "
      "created) VALUES (?, ?, ?, ?, ?, '0', ?, ?)",
      {email, hash->salt, hash->hash, std::to_string(hash->iterations), randomSecret(32), context.now, context.now});
  if (!uid) {
    // Another registration of the same address may have won the race.
    auto again = context.database.query("SELECT uid FROM accounts WHERE email = ?", {email});
    return failurePacket(again && !again->empty() ? kEmailTaken : kServerBusy);
  }
  return accountAnswer(context, std::to_string(*uid));
}

Json login(const RequestContext& context) {
  const std::string email = trim(context.request.parameter("email"));
  const std::string password = context.request.parameter("password");
  if (email.empty()) return failurePacket(kNoEmail);
  if (password.empty()) return failurePacket(kNoPassword);
  if (!isWellFormedEmail(email)) return failurePacket(kBadEmail);

  LoginThrottle throttle(context.database, context.limits);
  const LoginThrottle::Who who{email, context.deviceId, context.clientAddress};
  // Comes before the account is read, so unknown addresses are throttled like known ones and a
  // refused attempt costs no password hash.
  LoginThrottle::Attempt attempt = throttle.begin(who, context.instant);
  // A failed throttle refuses the login instead of letting it through uncounted.
  if (attempt.failed()) return failurePacket(kServerBusy);
  if (attempt.minutesLocked > 0) return failurePacket(withCount(kTooManyFailures, attempt.minutesLocked));
  if (attempt.secondsSpaced > 0) return failurePacket(withCount(kTooManyAttempts, attempt.secondsSpaced));

  auto rows = context.database.query(
      "SELECT uid, password_salt, password_hash, password_iterations FROM accounts WHERE email = ?", {email});
  if (!rows) return failurePacket(kServerBusy);
  bool known = !rows->empty();
  bool matches = false;
  // An overlong password is not hashed. It leaves matches false and so takes the same path as a
  // wrong one.
  if (known && password.size() <= kMaxPasswordLength) {
    const auto& row = rows->front();
    // Uses the iteration count saved with this account, not context.passwordIterations, which
    // applies to new hashes.
    PasswordHash stored{row.at("password_salt"), row.at("password_hash"),
                        static_cast<int>(intValue(row.at("password_iterations")))};
    matches = stored.matches(password);
  }
  if (!matches) {
    // When this attempt was the last one allowed, the answer already announces the lock and its
    // length instead of asking for another try.
    if (attempt.lastChance) return failurePacket(withCount(kTooManyFailures, attempt.lockMinutes));
    return failurePacket(known ? kWrongPassword : kUnknownAccount);
  }
  // Reached only after the password matched; reporting success any earlier would let wrong guesses
  // count as good logins.
  throttle.succeeded(who);
  const std::string uid = rows->front().at("uid");
  // The result is ignored on purpose of the flow: a missed activity time does not turn a correct
  // login into a failure.
  context.database.execute("UPDATE accounts SET lastactive = ? WHERE uid = ?", {context.now, uid});
  return accountAnswer(context, uid);
}

Json download(const RequestContext& context) {
  // The endpoint has already checked that the request is signed with this account's secret.
  if (context.request.parameter("uid") != context.request.uid) return failurePacket(kNotOwnAccount);
  // As in login, a failed update of the activity time does not stop the answer.
  context.database.execute("UPDATE accounts SET lastactive = ? WHERE uid = ?", {context.now, context.request.uid});
  return accountAnswer(context, context.request.uid);
}

}  // namespace

// Each handler replaces the whole packet with its result, so anything the packet held before is
// dropped.
void handleRegister(const RequestContext& context, Json& packet) { packet = registration(context); }
void handleLogin(const RequestContext& context, Json& packet) { packet = login(context); }
void handleMyData(const RequestContext& context, Json& packet) { packet = download(context); }

}  // namespace tavemo::server
