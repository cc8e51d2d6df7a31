#include "server/rules/PasswordReset.h"

#include "common/TextConventions.h"
#include "protocol/RandomSecret.h"
#include "server/rules/Digest.h"
#include "server/rules/EpochSeconds.h"
#include "server/rules/Outbox.h"
#include "server/rules/PasswordHash.h"

namespace tavemo::server {

namespace {

constexpr std::size_t kTokenLength = 32;
constexpr std::size_t kMinPasswordLength = 6;
constexpr std::size_t kMaxPasswordLength = 128;

// Tokens are capital letters and digits, so one can be put into a page as it is.
bool isTokenForm(const std::string& token) {
  if (token.size() != kTokenLength) return false;
  for (char c : token)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

std::string html(const std::string& title, const std::string& content) {
  return "<!DOCTYPE html>\n<html lang=\"zh-Hans\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width\"><title>" +
         title + "</title></head>\n<body><h1>" + title + "</h1>\n" + content + "\n</body></html>\n";
}

std::string form(const std::string& token, const std::string& note) {
  return html("重设密码", (note.empty() ? "" : "<p class=\"note\">" + note + "</p>\n") +
                              "<form method=\"post\" action=\"" + PasswordReset::kPagePath + "\">"
                              "<input type=\"hidden\" name=\"token\" value=\"" + token + "\">"
                              "<p><label>新密码 <input type=\"password\" name=\"password\"></label></p>"
                              "<p><label>再输一次 <input type=\"password\" name=\"repassword\"></label></p>"
                              "<p><button type=\"submit\">重设密码</button></p></form>");
}

const char* const kExpired = "这个链接已经失效了，请在应用里重新申请重设密码。";

}  // namespace

PasswordReset::Mailed PasswordReset::mailLink(const std::string& email, TimePoint now) {
  auto rows = db_.query("SELECT uid, email FROM accounts WHERE email = ?", {email});
  if (!rows) return Mailed::NotSent;
  if (rows->empty()) return Mailed::UnknownAccount;
  const std::string uid = rows->front().at("uid");
  const std::string address = rows->front().at("email");
  const std::string token = randomSecret(kTokenLength);
  const std::int64_t expires = epochSeconds(now) + std::chrono::duration_cast<std::chrono::seconds>(kLifetime).count();
  if (!db_.execute("DELETE FROM password_resets WHERE expires <= ?", {decimalText(epochSeconds(now))}) ||
      !db_.execute("INSERT INTO password_resets (token_digest, uid, expires) VALUES (?, ?, ?)",
                   {sha256Hex(token), uid, decimalText(expires)}))
    return Mailed::NotSent;
  std::string body = "您好，\r\n\r\n有人为账户 " + address +
                     " 申请了重设密码。请在一小时内打开下面的链接设置新密码：\r\n\r\n" + baseUrl_ + kPagePath +
                     "?token=" + token + "\r\n\r\n如果不是您本人申请的，请忽略这封邮件，原来的密码仍然有效。\r\n";
  if (!Outbox(dataDir_).send(address, "重设密码", body, now)) {
    db_.execute("DELETE FROM password_resets WHERE token_digest = ?", {sha256Hex(token)});
    return Mailed::NotSent;
  }
  return Mailed::Sent;
}

std::optional<std::string> PasswordReset::accountOf(const std::string& token, TimePoint now) {
  if (!isTokenForm(token)) return std::nullopt;
  auto rows = db_.query("SELECT uid FROM password_resets WHERE token_digest = ? AND expires > ?",
                        {sha256Hex(token), decimalText(epochSeconds(now))});
  if (!rows || rows->empty()) return std::nullopt;
  return rows->front().at("uid");
}

std::string PasswordReset::page(const std::string& token, TimePoint now) {
  if (!accountOf(token, now)) return html("重设密码", std::string("<p>") + kExpired + "</p>");
  return form(token, "");
}

std::string PasswordReset::complete(const std::string& token, const std::string& password,
                                    const std::string& repeated, TimePoint now, int iterations) {
  auto uid = accountOf(token, now);
  if (!uid) return html("重设密码", std::string("<p>") + kExpired + "</p>");
  if (password.size() < kMinPasswordLength) return form(token, "密码至少需要6位");
  if (password.size() > kMaxPasswordLength) return form(token, "密码太长了，请不要超过128个字符");
  if (password != repeated) return form(token, "两次输入的密码不一样");
  auto hash = PasswordHash::make(password, iterations);
  bool stored = hash && db_.transaction([&] {
    return db_.execute(
               "UPDATE accounts SET password_salt = ?, password_hash = ?, password_iterations = ? WHERE uid = ?",
               {hash->salt, hash->hash, std::to_string(hash->iterations), *uid}) &&
           db_.execute("DELETE FROM password_resets WHERE uid = ?", {*uid}) &&
           db_.execute("DELETE FROM login_attempts WHERE email = (SELECT email FROM accounts WHERE uid = ?)", {*uid});
  });
  if (!stored) return form(token, "服务器暂时无法保存，请稍后再试");
  return html("密码已重设", "<p>新密码已经生效，请回到应用里用新密码登录。</p>");
}

}  // namespace tavemo::server
