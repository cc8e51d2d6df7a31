// "tavemo.user.iforget": mails a password-reset link. "status_no" tells the app why it failed:
// "-1" the address has no account, "0" the mail could not be sent.

#include "common/TextConventions.h"
#include "server/methods/MethodHandlers.h"
#include "server/methods/Packet.h"
#include "server/rules/EmailAddress.h"
#include "server/rules/FloodCounter.h"
#include "server/rules/PasswordReset.h"

namespace tavemo::server {

namespace {

Json resetFailure(const std::string& message, const char* statusNo) {
  Json packet = failurePacket(message);
  packet["status_no"] = statusNo;
  return packet;
}

Json resetAnswer(const RequestContext& context) {
  const std::string email = trim(context.request.parameter("email"));
  if (email.empty()) return resetFailure("请输入电子邮箱", "-1");
  if (!isWellFormedEmail(email)) return resetFailure("电子邮箱格式不正确，请检查后重新输入", "-1");
  // Counted before the account is looked up, so made-up addresses are held back as well; an
  // e-mail address is the same whatever its letters' case, as the accounts' are.
  const RequestLimits& limits = context.limits;
  FloodCounter::Verdict flood = FloodCounter(context.database).count(
      {{"resetPerClient", limits.resetPerClient, context.clientAddress},
       {"resetPerDevice", limits.resetPerDevice, context.deviceId},
       {"resetPerEmail", limits.resetPerEmail, emailKey(email)}},
      context.instant);
  if (flood.failed()) return resetFailure("服务器暂时无法处理，请稍后再试", "0");
  if (!flood.allowed) return resetFailure("找回密码的邮件发得太频繁，" + retryAfter(flood.waitSeconds), "0");
  PasswordReset reset(context.database, context.dataDir, context.baseUrl);
  switch (reset.mailLink(email, context.instant)) {
    case PasswordReset::Mailed::Sent: {
      Json packet = successPacket(Json::object());
      packet["status_no"] = "1";
      return packet;
    }
    case PasswordReset::Mailed::UnknownAccount:
      return resetFailure("这个电子邮箱还没有注册", "-1");
    case PasswordReset::Mailed::NotSent:
      break;
  }
  return resetFailure("邮件没有发出去，请稍后再试", "0");
}

}  // namespace

void handleIForget(const RequestContext& context, Json& packet) { packet = resetAnswer(context); }

}  // namespace tavemo::server
