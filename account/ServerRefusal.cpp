#include "account/ServerRefusal.h"

#include <mutex>

#include "account/User.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "store/dao.h"

namespace tavemo {

namespace {

constexpr const char* kButton = "知道了";
// The server's texts for a signed request it takes for no account.
constexpr const char* kBadUser = "用户验证失败，请重新登录";
constexpr const char* kNeedsUser = "请先登录";

// Set on the main thread, read where an alert is shown; the sign-out is decided under the
// same lock, so two refusals arriving together sign out once.
struct RefusalSlot {
  std::mutex mutex;
  ServerRefusal::AlertPresenter presenter;
};

std::shared_ptr<RefusalSlot> slot() { return platform::Environment::current().object<RefusalSlot>(); }

}  // namespace

void ServerRefusal::setAlertPresenter(AlertPresenter presenter) {
  auto held = slot();
  std::lock_guard<std::mutex> lock(held->mutex);
  held->presenter = std::move(presenter);
}

void ServerRefusal::showAlert(const std::string& title) {
  platform::RunLoop::main().post([title] {
    AlertPresenter presenter;
    {
      auto held = slot();
      std::lock_guard<std::mutex> lock(held->mutex);
      presenter = held->presenter;
    }
    if (presenter) presenter(title, kButton);
  });
}

bool ServerRefusal::refusesSignIn(const Json& packet) {
  if (!packet.is_object() || stringForKey(packet, "status") != "failure") return false;
  const std::string message = stringForKey(packet, "status_msg");
  return message == kBadUser || message == kNeedsUser;
}

bool ServerRefusal::signOutIfRefused(const Json& packet, const std::string& uid, const std::string& usecret) {
  if (!refusesSignIn(packet)) return false;
  {
    auto held = slot();
    std::lock_guard<std::mutex> lock(held->mutex);
    if (uid.empty() || User::currentLogInID() != uid) return true;
    // A request that went out before this device took a new secret says nothing of the new one.
    Rows rows = dao::getInstance()->selectFrom("user", {{"uid", uid}});
    if (rows.size() == 1) {
      auto stored = rows.front().find("password");
      if ((stored == rows.front().end() ? std::string() : stored->second) != usecret) return true;
    }
    User::removeCurrentLogInID();
  }
  showAlert(stringForKey(packet, "status_msg"));
  platform::RunLoop::main().post(
      [] { platform::NotificationCenter::defaultCenter().post("flipToLoginViewController"); });
  return true;
}

}  // namespace tavemo
