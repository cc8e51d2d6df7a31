// "tavemo.user.changePassword", "tavemo.user.changeEmail", "tavemo.user.signOutEverywhere" and
// "tavemo.user.delete": a signed-in person's control of the account. Each is signed with the
// account (the method table refuses any other), names that same account as "uid", and asks
// its password again.

#include "common/TextConventions.h"
#include "protocol/RandomSecret.h"
#include "server/methods/MethodHandlers.h"
#include "server/methods/Packet.h"
#include "server/rules/AccountDeletion.h"
#include "server/rules/AccountPassword.h"
#include "server/rules/EmailAddress.h"
#include "server/rules/PasswordHash.h"

namespace tavemo::server {

namespace {

constexpr std::size_t kSecretLength = 32;

constexpr const char* kNotOwnAccount = "只能修改自己的账户";
constexpr const char* kNoPassword = "请输入密码";
constexpr const char* kWrongPassword = "密码错误，请重新输入";
constexpr const char* kTooManyFailures = "密码错误次数太多，请%d分钟后再试";
constexpr const char* kTooManyAttempts = "这个账户的登录尝试太多，请%d秒后再试";
constexpr const char* kShortPassword = "密码至少需要6位";
constexpr const char* kLongPassword = "密码太长了，请不要超过128个字符";
constexpr const char* kNoEmail = "请输入电子邮箱";
constexpr const char* kBadEmail = "电子邮箱格式不正确，请检查后重新输入";
constexpr const char* kEmailTaken = "这个电子邮箱已经被其他账户使用了";
constexpr const char* kServerBusy = "服务器暂时无法处理，请稍后再试";

// Why the request may not change the account it is signed with, or null when it may: the
// password it carries is checked last, so nothing else it gets wrong costs a guess.
const char* refusal(const RequestContext& context) {
  const SignedRequest& request = context.request;
  if (request.parameter("uid") != request.uid) return kNotOwnAccount;
  if (request.parameter("password").empty()) return kNoPassword;
  return nullptr;
}

// The password check's failure packet, or nothing when the password matches.
std::optional<Json> passwordFailure(const RequestContext& context) {
  auto check = AccountPassword::check(context.database, context.limits, context.request.uid,
                                      context.request.parameter("password"),
                                      {context.deviceId, context.clientAddress}, context.instant);
  switch (check.verdict) {
    case AccountPassword::Verdict::Matches: return std::nullopt;
    case AccountPassword::Verdict::Wrong: return failurePacket(kWrongPassword);
    case AccountPassword::Verdict::Locked: {
      std::string text = kTooManyFailures;
      text.replace(text.find("%d"), 2, std::to_string(check.minutesLocked));
      return failurePacket(text);
    }
    case AccountPassword::Verdict::Spaced: {
      std::string text = kTooManyAttempts;
      text.replace(text.find("%d"), 2, std::to_string(check.secondsSpaced));
      return failurePacket(text);
    }
    case AccountPassword::Verdict::Unavailable: break;
  }
  return failurePacket(kServerBusy);
}

// A new access secret for the account, and the new password's hash with it when one is given;
// outstanding reset links go, since they were issued for the old password. The secret, or
// nothing.
std::optional<std::string> replaceSecret(const RequestContext& context, const PasswordHash* hash) {
  const std::string& uid = context.request.uid;
  const std::string secret = randomSecret(kSecretLength);
  bool stored = context.database.transaction([&] {
    bool updated =
        hash ? context.database.execute(
                   "UPDATE accounts SET usecret = ?, password_salt = ?, password_hash = ?, password_iterations = ? "
                   "WHERE uid = ?",
                   {secret, hash->salt, hash->hash, std::to_string(hash->iterations), uid})
             : context.database.execute("UPDATE accounts SET usecret = ? WHERE uid = ?", {secret, uid});
    return updated && (!hash || context.database.execute("DELETE FROM password_resets WHERE uid = ?", {uid}));
  });
  if (!stored) return std::nullopt;
  return secret;
}

// The account the change was made to, with what this device takes from it.
Json changedAnswer(const std::string& uid, const char* key = nullptr, const std::string& value = {}) {
  Json data = Json::object();
  data["uid"] = uid;
  if (key) data[key] = value;
  return successPacket(std::move(data));
}

Json changePassword(const RequestContext& context) {
  if (const char* why = refusal(context)) return failurePacket(why);
  const std::string fresh = context.request.parameter("newpassword");
  if (fresh.size() < AccountPassword::kMinLength) return failurePacket(kShortPassword);
  if (fresh.size() > AccountPassword::kMaxLength) return failurePacket(kLongPassword);
  if (auto failure = passwordFailure(context)) return *failure;
  auto hash = PasswordHash::make(fresh, context.passwordIterations);
  if (!hash) return failurePacket(kServerBusy);
  auto secret = replaceSecret(context, &*hash);
  return secret ? changedAnswer(context.request.uid, "usecret", *secret) : failurePacket(kServerBusy);
}

Json changeEmail(const RequestContext& context) {
  if (const char* why = refusal(context)) return failurePacket(why);
  const std::string& uid = context.request.uid;
  const std::string email = trim(context.request.parameter("email"));
  if (email.empty()) return failurePacket(kNoEmail);
  if (!isWellFormedEmail(email)) return failurePacket(kBadEmail);
  if (auto failure = passwordFailure(context)) return *failure;

  auto taken = [&] {
    auto rows = context.database.query("SELECT uid FROM accounts WHERE email = ? AND uid <> ?", {email, uid});
    return rows && !rows->empty();
  };
  if (taken()) return failurePacket(kEmailTaken);
  // Reset links went to the old address, which no longer speaks for the account.
  bool stored = context.database.transaction([&] {
    return context.database.execute("UPDATE accounts SET email = ? WHERE uid = ?", {email, uid}) &&
           context.database.execute("DELETE FROM password_resets WHERE uid = ?", {uid});
  });
  // Another account may have taken the address since it was looked at.
  if (!stored) return failurePacket(taken() ? kEmailTaken : kServerBusy);
  return changedAnswer(uid, "email", email);
}

Json signOutEverywhere(const RequestContext& context) {
  if (const char* why = refusal(context)) return failurePacket(why);
  if (auto failure = passwordFailure(context)) return *failure;
  auto secret = replaceSecret(context, nullptr);
  return secret ? changedAnswer(context.request.uid, "usecret", *secret) : failurePacket(kServerBusy);
}

Json deleteAccount(const RequestContext& context) {
  if (const char* why = refusal(context)) return failurePacket(why);
  if (auto failure = passwordFailure(context)) return *failure;
  if (!AccountDeletion::erase(context.database, context.request.uid)) return failurePacket(kServerBusy);
  return changedAnswer(context.request.uid);
}

}  // namespace

void handleChangePassword(const RequestContext& context, Json& packet) { packet = changePassword(context); }
void handleChangeEmail(const RequestContext& context, Json& packet) { packet = changeEmail(context); }
void handleSignOutEverywhere(const RequestContext& context, Json& packet) { packet = signOutEverywhere(context); }
void handleDeleteAccount(const RequestContext& context, Json& packet) { packet = deleteAccount(context); }

}  // namespace tavemo::server
