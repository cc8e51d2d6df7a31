// The screens that change a signed-in account, driven as a person uses them against the real
// local server: what they show, what they refuse before sending, the alerts and where a tap
// leads.

#include "account/AccountScreens.h"
#include "account/ChangeEmailViewController.h"
#include "account/ChangePasswordViewController.h"
#include "account/DeleteAccountViewController.h"
#include "account/SignOutEverywhereViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ScreenRegistry.h"
#include "platform/ui/testing/UIDriver.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Window.h"
#include "tests/account/SyncFixture.h"

namespace tavemo::test {
namespace {

using namespace platform::ui;
using platform::localizedString;

// Each test starts with an account signed in on this device, a key window over a plain root
// controller, and a driver that reads and operates what is on view. A test opens a form by its
// registered name, submits it, waits for the answer and reads the alert, then compares the
// device's own rows (local) with the server's (remote).
class AccountChangeScreensTest : public SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    use("phone");
    uid = signIn("mei@example.com", "secret-123", true);
    ASSERT_FALSE(uid.empty());
    window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    // A bare controller under the form gives closeWithDone something to recognise once the form
    // has gone.
    root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    driver = std::make_unique<UIDriver>(window);
    registerAccountScreens(screens);
    flips = platform::NotificationCenter::defaultCenter().addObserver(
        "flipToLoginViewController", [this](const platform::Notification&) { ++flipped; });
  }
  void TearDown() override {
    // The callback writes to a member of this object, so its handle is given up before the window
    // and the base fixture are taken down.
    flips.reset();
    window->setRootViewController(nullptr);
    SyncFixture::TearDown();
  }

  // Answers null, with a failure recorded, when the visible controller is not a Screen. The checks
  // here are EXPECT because a fatal assertion cannot be used in a function that returns a value,
  // so each caller asserts the pointer before using it.
  template <class Screen>
  std::shared_ptr<Screen> open(const char* name) {
    EXPECT_TRUE(screens.open(*window, name, {}, false));
    driver->advance(1);
    auto screen = std::dynamic_pointer_cast<Screen>(driver->visibleViewController());
    EXPECT_TRUE(screen) << name;
    return screen;
  }
  // Presses the form's bar button and lets the interface settle, without waiting for the server.
  // After a submit that sends something, awaitAnswer has to follow before the result is read.
  void submit(AccountFormViewController& screen) {
    screen.navigationItem()->rightBarButtonItem()->activate();
    driver->settle();
  }
  // Runs the main loop until the form stops executing, with 60 as the limit, then advances a
  // little so that the resulting alert can be read. A timeout leaves only this helper; the calling
  // test goes on with its next line.
  void awaitAnswer(const AccountFormViewController& screen) {
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !screen.isDuringExecuting(); }, 60));
    driver->advance(0.5);
  }
  // The placeholder text lets a missing alert fail as an ordinary string comparison, and lets a
  // test expect that there is none.
  std::string alertTitle() const {
    auto alert = driver->currentAlert();
    return alert ? alert->title() : "(no alert)";
  }
  // The alert's title after submitting, its button tapped.
  std::string refusal(AccountFormViewController& screen) {
    submit(screen);
    // Read before the tap below, which dismisses the alert.
    std::string title = alertTitle();
    EXPECT_FALSE(screen.transmitter()) << title;  // refused before anything was sent
    driver->tapAlertButton(0);
    return title;
  }
  // What the user row keeps as password is the secret the server issued, not the text typed into a
  // form. With no row for uid, at(0) throws and the test fails.
  std::string localSecret() { return local("SELECT password FROM user WHERE uid = '" + uid + "'").at(0)["password"]; }
  // Taps the done alert's button: the form goes, the screen under it is on view.
  void closeWithDone() {
    ASSERT_TRUE(driver->tapAlertButton(localizedString("cancelButtonTitle.good")));
    driver->advance(1);
    EXPECT_EQ(driver->visibleViewController(), root);
  }

  std::string uid;
  std::shared_ptr<Window> window;
  std::shared_ptr<ViewController> root;
  std::unique_ptr<UIDriver> driver;
  ScreenRegistry screens;
  std::shared_ptr<platform::Observation> flips;
  // Times the app was told to go to the login screen: 0 while this device stays signed in, 1 after
  // its sign-in has ended.
  int flipped = 0;
};

TEST_F(AccountChangeScreensTest, ChangingThePasswordChecksTheFormThenKeepsThisDeviceSignedIn) {
  auto screen = open<ChangePasswordViewController>("changePassword");
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->title(), "修改密码");
  EXPECT_TRUE(driver->showsText("改好后，其他设备要重新登录。"));
  EXPECT_TRUE(screen->oldPasswordField()->isFirstResponder());
  for (const auto& f : {screen->oldPasswordField(), screen->newPasswordField(), screen->rePasswordField()})
    EXPECT_TRUE(f->isSecureTextEntry());

  // Each case breaks one rule and satisfies the others. The short password is five characters but
  // 15 bytes in UTF-8, so it is refused only if length is counted in characters; the last pair
  // differs just in its final two digits.
  struct Case {
    const char *old, *fresh, *repeat, *title;
  } cases[] = {
      {"", "secret-456", "secret-456", "请填写原密码"},
      {"secret-123", "一二三四五", "一二三四五", "密码太短了"},
      {"secret-123", "secret-456", "secret-465", "两次输入的密码不一样"},
  };
  for (const auto& c : cases) {
    screen->oldPasswordField()->setText(c.old);
    screen->newPasswordField()->setText(c.fresh);
    screen->rePasswordField()->setText(c.repeat);
    EXPECT_EQ(refusal(*screen), c.title) << c.fresh;
  }

  // The server's own reason, and the form stays.
  const std::string before = localSecret();
  // The last case left text in all three fields; they are emptied so that the typing below is
  // their whole content.
  screen->oldPasswordField()->setText("");
  screen->newPasswordField()->setText("");
  screen->rePasswordField()->setText("");
  ASSERT_TRUE(driver->typeInto(*screen->oldPasswordField(), "wrong-one"));
  // Holding the answer keeps the request pending long enough to see the progress display. It must
  // be released before awaitAnswer, which would otherwise wait until its limit.
  proxy->holdAnswers();
  // The first return moves from the old password to the new one, the second to the repeat field.
  ASSERT_TRUE(driver->typeText("\nsecret-456\nsecret-456\n"));  // the last return submits
  EXPECT_TRUE(driver->find<ProgressHUD>());
  proxy->releaseAnswers();
  awaitAnswer(*screen);
  EXPECT_EQ(alertTitle(), "密码错误，请重新输入");
  driver->tapAlertButton(0);
  EXPECT_EQ(localSecret(), before);

  // Only the old password is corrected; both new entries are still secret-456 from the refused
  // attempt.
  screen->oldPasswordField()->setText("secret-123");
  submit(*screen);
  awaitAnswer(*screen);
  EXPECT_EQ(alertTitle(), "密码已修改");
  EXPECT_EQ(driver->currentAlert()->message(), "其他设备需要用新密码重新登录。");
  EXPECT_NE(localSecret(), before);
  // The user object in memory and the database row must carry the same new secret.
  EXPECT_EQ(User::getInstance()->password(), localSecret());
  EXPECT_TRUE(User::isAlreadyLoggedIn());
  closeWithDone();
  EXPECT_EQ(flipped, 0);
}

TEST_F(AccountChangeScreensTest, ChangingTheAddressShowsTheCurrentOneAndStoresTheNewOne) {
  auto screen = open<ChangeEmailViewController>("changeEmail");
  ASSERT_TRUE(screen);
  auto current = std::dynamic_pointer_cast<Label>(driver->viewWithTag(ChangeEmailViewController::kCurrentEmailTag));
  ASSERT_TRUE(current);
  EXPECT_EQ(current->text(), "mei@example.com");
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);
  EXPECT_TRUE(screen->emailField()->isFirstResponder());
  EXPECT_EQ(screen->emailField()->keyboardType(), KeyboardType::EmailAddress);
  EXPECT_TRUE(screen->passwordField()->isSecureTextEntry());

  // One fault per case: no address, a domain without a dot, then a good address with no password.
  struct Case {
    const char *email, *password, *title;
  } cases[] = {
      {"", "secret-123", "请填写邮箱"},
      {"mei.new@example", "secret-123", "邮箱格式不正确"},
      {"mei.new@example.com", "", "请填写密码"},
  };
  for (const auto& c : cases) {
    screen->emailField()->setText(c.email);
    screen->passwordField()->setText(c.password);
    EXPECT_EQ(refusal(*screen), c.title) << c.email;
  }

  // The spaces around the address must be gone everywhere it is checked below: the alert, the
  // current account and the server's row.
  screen->emailField()->setText(" mei.new@example.com ");
  screen->passwordField()->setText("secret-123");
  submit(*screen);
  awaitAnswer(*screen);
  EXPECT_EQ(alertTitle(), "邮箱已修改");
  EXPECT_EQ(driver->currentAlert()->message(), "以后请用这个邮箱登录：\nmei.new@example.com");
  EXPECT_EQ(User::getCurrentEmailAccount(), "mei.new@example.com");
  EXPECT_EQ(remote("SELECT email FROM accounts WHERE uid = ?", {uid}).at(0)["email"], "mei.new@example.com");
  closeWithDone();
}

TEST_F(AccountChangeScreensTest, SigningOutEverywhereAsksThePasswordAndKeepsThisDeviceSignedIn) {
  auto screen = open<SignOutEverywhereViewController>("signOutEverywhere");
  ASSERT_TRUE(screen);
  EXPECT_TRUE(driver->showsText(localizedString("SignOutEverywhereViewController.sectionHeader")));
  EXPECT_EQ(screen->navigationItem()->rightBarButtonItem()->title(), "退出");
  EXPECT_EQ(refusal(*screen), "请填写密码");
  // The refusal puts the cursor in the password field, and the typing below relies on that because
  // it names no field.
  EXPECT_TRUE(screen->passwordField()->isFirstResponder());

  const std::string before = localSecret();
  ASSERT_TRUE(driver->typeText("secret-123\n"));
  awaitAnswer(*screen);
  EXPECT_EQ(alertTitle(), "其他设备都已退出登录");
  // The account's secret is replaced, which makes the one held by other devices stale; this device
  // stays signed in because it stores the replacement, equal to the server's.
  EXPECT_NE(localSecret(), before);
  EXPECT_EQ(remote("SELECT usecret FROM accounts WHERE uid = ?", {uid}).at(0)["usecret"], localSecret());
  EXPECT_TRUE(User::isAlreadyLoggedIn());
  closeWithDone();
  EXPECT_EQ(flipped, 0);
}

TEST_F(AccountChangeScreensTest, AFormRefusedForItsSignInLeavesTheAlertToTheSignOut) {
  // Signed out everywhere from another device: this one's secret is stale.
  ASSERT_TRUE(server->database().execute("UPDATE accounts SET usecret = 'REPLACED' WHERE uid = ?", {uid}));
  auto screen = open<SignOutEverywhereViewController>("signOutEverywhere");
  ASSERT_TRUE(screen);
  // The password is right, so the refusal can only come from the stale secret.
  ASSERT_TRUE(driver->typeText("secret-123\n"));
  awaitAnswer(*screen);
  EXPECT_EQ(alertTitle(), "(no alert)");  // the app's alert presenter, not this form, tells of it
  EXPECT_EQ(flipped, 1);
  EXPECT_FALSE(User::isAlreadyLoggedIn());
}

TEST_F(AccountChangeScreensTest, DeletingAsksFirstThenLeavesNothingAndGoesToTheWelcomeScreen) {
  auto screen = open<DeleteAccountViewController>("deleteAccount");
  ASSERT_TRUE(screen);
  EXPECT_TRUE(driver->showsText(localizedString("DeleteAccountViewController.sectionHeader")));
  EXPECT_EQ(refusal(*screen), "请填写密码");

  ASSERT_TRUE(driver->typeText("secret-123"));
  // With a password filled in, submitting brings up the question instead of sending, so there is
  // no answer to wait for yet.
  submit(*screen);
  auto confirm = driver->currentAlert();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->title(), "确定删除账户吗？");
  // It says what goes, and from where.
  for (const char* what : {"资料", "家人", "体质测试结果", "购物清单", "这台手机", "服务器"})
    EXPECT_NE(confirm->message().find(what), std::string::npos) << what;
  // Fatal, so the titles are not read by index from an alert with fewer buttons.
  ASSERT_EQ(confirm->numberOfButtons(), 2);
  EXPECT_EQ(confirm->buttonTitleAtIndex(0), "删除");
  EXPECT_EQ(confirm->buttonTitleAtIndex(1), "取消");
  ASSERT_TRUE(driver->tapAlertButton("取消"));
  // Cancelling sends nothing: no transmitter was made, and the account is still on the server.
  EXPECT_FALSE(screen->transmitter());
  EXPECT_TRUE(screen->passwordField()->isFirstResponder());
  EXPECT_EQ(remote("SELECT * FROM accounts WHERE uid = ?", {uid}).size(), 1u);

  // The password typed before the cancel is still in the field, so this goes straight to the
  // question again.
  submit(*screen);
  ASSERT_TRUE(driver->tapAlertButton("删除"));
  awaitAnswer(*screen);
  EXPECT_EQ(alertTitle(), "账户已删除");
  EXPECT_EQ(flipped, 1);
  EXPECT_FALSE(User::isAlreadyLoggedIn());
  // The whole table must be empty, not just this account's row.
  EXPECT_TRUE(local("SELECT * FROM user").empty());
  EXPECT_TRUE(remote("SELECT * FROM accounts WHERE uid = ?", {uid}).empty());
}

}  // namespace
}  // namespace tavemo::test
