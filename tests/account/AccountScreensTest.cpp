// The account screens driven as a person uses them, against the real local server (behind the
// fault proxy where an answer must be replaced or lost): login, registration and reset, and the
// screens that change a signed-in account.

#include <memory>

#include "account/AccountScreens.h"
#include "account/ChangeEmailViewController.h"
#include "account/ChangePasswordViewController.h"
#include "account/DeleteAccountViewController.h"
#include "account/IForgetViewController.h"
#include "account/LoginViewController.h"
#include "account/RegisterViewController.h"
#include "account/SignOutEverywhereViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/controllers/Application.h"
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
using Fault = FaultProxy::Fault;

// Each test starts on one app instance, "phone", with its own window, driver and screen registry.
// The screens reach the server through the proxy, so a test can hold, replace or cut an answer and
// then read the screen, the local rows and the server's rows. The tests that change a signed-in
// account derive from this class.
class AccountScreensTest : public SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    use("phone");
    showWindow();
  }
  // A window on the current app instance, with the driver and the flip counted.
  void showWindow() {
    // There is no window yet on the first call. On a later one, the old window lets go of its
    // screens before it is replaced.
    if (window) window->setRootViewController(nullptr);
    window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    window->setRootViewController(std::make_shared<ViewController>());
    // A driver works on the one window it is given, so a new window needs a new driver.
    driver = std::make_unique<UIDriver>(window);
    registerAccountScreens(screens);
    // The count in flipped is not set back here. It runs on when a test moves to another instance,
    // so later checks compare against the total so far.
    flips = platform::NotificationCenter::defaultCenter().addObserver(
        "flipToMainViewController", [this](const platform::Notification&) { ++flipped; });
    Application::shared().clearOpenedURLs();
  }
  void TearDown() override {
    // The observer writes to this fixture through its captured pointer, so it goes first. Then the
    // screens go, while what SyncFixture set up is still there, and the base is torn down last.
    flips.reset();
    window->setRootViewController(nullptr);
    SyncFixture::TearDown();
  }

  // Opens a screen by its registered name, as the welcome screen does.
  template <class Screen>
  std::shared_ptr<Screen> open(const char* name) {
    // These checks do not stop the test. If another kind of screen is on view, the cast gives null
    // and the caller's own ASSERT has to end the test before the pointer is used.
    EXPECT_TRUE(screens.open(*window, name, {}, false));
    driver->advance(1);
    auto screen = std::dynamic_pointer_cast<Screen>(driver->visibleViewController());
    EXPECT_TRUE(screen) << name;
    return screen;
  }
  // Until the screen's exchange has its answer.
  void awaitAnswer(const AccountFormViewController& screen) {
    // A failed ASSERT leaves only this helper, so after 60 without an answer the test goes on and
    // its later checks fail too. If no exchange is running, the wait ends at once. The half second
    // after it gives the alert time to come up.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !screen.isDuringExecuting(); }, 60));
    driver->advance(0.5);
  }
  std::string alertTitle() const {
    // The fixed text lets a test compare titles without a null check, and it makes a failed
    // comparison readable.
    auto alert = driver->currentAlert();
    return alert ? alert->title() : "(no alert)";
  }
  bool hudShowing() const { return driver->find<ProgressHUD>() != nullptr; }
  // The bar button is activated directly, without a tap at its position. The local server may
  // answer while the driver settles, so a test that looks at the running state must call
  // holdAnswers() first.
  void submit(AccountFormViewController& screen) {
    screen.navigationItem()->rightBarButtonItem()->activate();
    driver->settle();
  }
  static std::string answer(const Json& extra) {
    // A complete answer to a login: success and a user with both uid and usecret. The extra keys
    // are put in at the top level, beside status and data, which is where the login looks for msg,
    // msg_type and msg_link.
    Json body = {{"status", "success"},
                 {"data",
                  {{"user",
                    {{"uid", "4242"}, {"usecret", "S3CRET"}, {"name", "小林"}, {"tizhi", "N"},
                     {"branch_uname", "lin@example.com"}}}}}};
    body.update(extra);
    return jsonText(body);
  }

  std::shared_ptr<Window> window;
  std::unique_ptr<UIDriver> driver;
  ScreenRegistry screens;
  std::shared_ptr<platform::Observation> flips;
  // Times the app was sent to the main screen, counted from the start of the test.
  int flipped = 0;
};

// Checks the look of the login form, then how focus moves in it and in the reset screen opened
// from it.
TEST_F(AccountScreensTest, FormsAreLaidOutWithTheirFieldsAndFocus) {
  auto login = open<LoginViewController>("login");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->tableView()->style(), TableViewStyle::Grouped);
  EXPECT_EQ(login->tableView()->rowHeight(), 44);
  EXPECT_TRUE(login->emailField()->isFirstResponder());
  EXPECT_EQ(login->emailField()->frame(), (Rect{105, 0, 200, 44}));
  EXPECT_EQ(login->emailField()->keyboardType(), KeyboardType::EmailAddress);
  EXPECT_EQ(login->emailField()->clearButtonMode(), TextFieldViewMode::WhileEditing);
  EXPECT_TRUE(login->passwordField()->isSecureTextEntry());
  EXPECT_EQ(login->passwordField()->returnKeyType(), ReturnKeyType::Go);
  EXPECT_EQ(login->passwordField()->clearButtonMode(), TextFieldViewMode::Always);
  // The link ends at x 245 + 60 = 305, the same number as the right edge of the email field, 105 +
  // 200. Moving one of them alone breaks that match.
  EXPECT_EQ(login->iforgetButton()->frame(), (Rect{245, 120, 60, 15}));
  EXPECT_TRUE(driver->hasText(localizedString("LoginViewController.password.placeholder")));

  // The return key moves on to the password; the link opens the reset screen over the login.
  ASSERT_TRUE(driver->typeInto(*login->emailField(), "lin@example.com"));
  // Return in the email field must only move the focus. The form is still open afterwards, which
  // the tap on the link below depends on.
  ASSERT_TRUE(driver->pressReturn());
  EXPECT_TRUE(login->passwordField()->isFirstResponder());
  ASSERT_TRUE(driver->tap(login->iforgetButton()));
  driver->advance(1);
  auto reset = std::dynamic_pointer_cast<IForgetViewController>(driver->visibleViewController());
  ASSERT_TRUE(reset);
  EXPECT_TRUE(reset->emailField()->isFirstResponder());
  EXPECT_TRUE(driver->showsText(localizedString("IForgetViewController.sectionHeader")));
  // A single letter is enough, as nothing is submitted here. Only the effect of the return key is
  // of interest.
  ASSERT_TRUE(driver->typeInto(*reset->emailField(), "x"));
  driver->pressReturn();
  EXPECT_TRUE(reset->emailField()->isFirstResponder());  // the reset form keeps its focus
}

TEST_F(AccountScreensTest, LoginChecksItsFieldsRunsOnceAndAFailureRemovesTheStoredLogin) {
  // An older login is stored first. Without it, the check at the end that nobody is logged in
  // would hold even if a failed login left the stored one alone.
  ASSERT_TRUE(User::setCurrentUserID("77", false, "old@example.com"));
  auto login = open<LoginViewController>("login");
  ASSERT_TRUE(login);
  driver->typeInto(*login->emailField(), "lin@example.com");
  // Only the email is filled in. The form must refuse this by itself, so there is no progress
  // display and no transmitter.
  submit(*login);
  EXPECT_EQ(alertTitle(), localizedString("LoginViewController.passwdWarning1.title"));
  EXPECT_FALSE(hudShowing());
  EXPECT_FALSE(login->transmitter());
  driver->tapAlertButton(localizedString("cancelButtonTitle.iSee"));

  driver->typeInto(*login->passwordField(), "wrong-password");
  proxy->holdAnswers();  // the answer must not come while the taps settle
  submit(*login);
  EXPECT_TRUE(hudShowing());
  EXPECT_TRUE(login->isDuringExecuting());
  // A second exchange would need a transmitter of its own, so finding the same pointer after
  // another submit shows that the second one was ignored.
  auto running = login->transmitter();
  submit(*login);  // ignored while the first runs
  EXPECT_EQ(login->transmitter(), running);
  proxy->releaseAnswers();

  awaitAnswer(*login);
  EXPECT_FALSE(hudShowing());
  EXPECT_NE(alertTitle(), "(no alert)");
  EXPECT_NE(alertTitle(), localizedString("networkError"));  // the server's own reason
  EXPECT_FALSE(User::isAlreadyLoggedIn());
  EXPECT_TRUE(login->emailField()->isFirstResponder());
  // The refused address stays in the field, so the person only has to correct the password.
  EXPECT_EQ(login->emailField()->text(), "lin@example.com");
  EXPECT_EQ(flipped, 0);
}

TEST_F(AccountScreensTest, RegistrationRefusesShortAndMismatchedPasswords) {
  auto reg = open<RegisterViewController>("register");
  ASSERT_TRUE(reg);
  EXPECT_EQ(reg->navigationController()->navigationBar()->tintColor(), std::optional<Color>(RegisterViewController::barTint()));
  EXPECT_EQ(reg->footer()->frame(), (Rect{20, 155, 260, 35}));
  // Five characters are too few and six are enough. The five Chinese characters take 15 bytes in
  // UTF-8, so they are refused only if characters are counted, not bytes. The last two cases are
  // long enough and reach the comparison: one differs in its last digit, the other only by an
  // added one.
  struct Case {
    const char *password, *repeat, *title, *message;
  } cases[] = {
      {"12345", "12345", "RegistrViewController.passwdWarning1.title", "RegistrViewController.passwdWarning1.msg"},
      {"一二三四五", "一二三四五", "RegistrViewController.passwdWarning1.title", "RegistrViewController.passwdWarning1.msg"},
      {"123456", "123457", "RegistrViewController.passwdWarning2.title", "RegistrViewController.passwdWarning2.msg"},
      {"123456", "1234567", "RegistrViewController.passwdWarning2.title", "RegistrViewController.passwdWarning2.msg"},
  };
  // One form serves all the cases, as a refusal leaves it open. Both fields are set anew each
  // time, so no case depends on the one before.
  for (const auto& c : cases) {
    reg->passwordField()->setText(c.password);
    reg->rePasswordField()->setText(c.repeat);
    submit(*reg);
    auto alert = driver->currentAlert();
    // The alert is used right after this, so a missing one has to end the test here.
    ASSERT_TRUE(alert) << c.password;
    EXPECT_EQ(alert->title(), localizedString(c.title)) << c.password;
    EXPECT_EQ(alert->message(), localizedString(c.message)) << c.password;
    EXPECT_FALSE(reg->transmitter());
    driver->tapAlertButton(0);
  }

  // The agreement: its own alert, which changes nothing.
  ASSERT_TRUE(driver->tap(reg->tavemoPolicyLink()));
  EXPECT_EQ(alertTitle(), localizedString("RegistrViewController.xieyi.title"));
  // The size is a count of bytes, not of characters. The check only tells a long text from a
  // missing one or a bare key.
  EXPECT_GT(driver->currentAlert()->message().size(), 300u);
  ASSERT_TRUE(driver->tapAlertButton(localizedString("RegistrViewController.xieyi.cancelButtonTitle")));
  EXPECT_EQ(driver->visibleViewController(), reg);
}

TEST_F(AccountScreensTest, ANewUserRegistersByTypingAndReachesTheMainScreen) {
  auto reg = open<RegisterViewController>("register");
  ASSERT_TRUE(reg);
  // The device leaves the address to the server, which refuses an empty one.
  driver->typeText("\nsecret-123\nsecret-123\n");
  // The leading return leaves the email row empty and moves on to the password, so the form goes
  // out with two good passwords and no address.
  awaitAnswer(*reg);
  EXPECT_NE(alertTitle(), "(no alert)");
  EXPECT_NE(alertTitle(), localizedString("networkError"));
  EXPECT_FALSE(User::isAlreadyLoggedIn());
  driver->tapAlertButton(0);
  // The refused form keeps its passwords, and typing adds to what a field holds. Left as they are,
  // they would become "secret-123secret-123" in the next try.
  reg->passwordField()->setText("");
  reg->rePasswordField()->setText("");
  // Typed text goes to the field with the focus, so the next try only works if the form has put it
  // back on the email row.
  ASSERT_TRUE(reg->emailField()->isFirstResponder());
  // Typed as a person does: the return key moves down the form and submits from the last row.
  proxy->holdAnswers();
  // With the answer held back, the form is certain to be still running when the next two checks
  // look at it.
  ASSERT_TRUE(driver->typeText("mei@example.com\nsecret-123\nsecret-123\n"));
  EXPECT_TRUE(reg->isDuringExecuting());
  EXPECT_TRUE(hudShowing());
  proxy->releaseAnswers();
  awaitAnswer(*reg);
  EXPECT_EQ(alertTitle(), "(no alert)");
  EXPECT_EQ(flipped, 1);
  EXPECT_TRUE(User::isAlreadyLoggedIn());
  EXPECT_EQ(User::getCurrentEmailAccount(), "mei@example.com");
  // The user object in memory, the stored login and the local table must all name the same
  // account.
  EXPECT_EQ(User::getInstance()->uid(), User::currentLogInID());
  EXPECT_EQ(local("SELECT * FROM user WHERE uid = '" + User::currentLogInID() + "'").size(), 1u);

  // The same address again: the server's refusal is shown and no login stays behind.
  User::removeCurrentLogInID();
  // The second instance has its own local data but shares the server, where the address is now
  // taken. The window is made after the switch so that it belongs to the tablet.
  use("tablet");
  showWindow();
  auto again = open<RegisterViewController>("register");
  ASSERT_TRUE(again);
  driver->typeText("mei@example.com\nsecret-123\nsecret-123\n");
  awaitAnswer(*again);
  EXPECT_NE(alertTitle(), "(no alert)");
  EXPECT_FALSE(User::isAlreadyLoggedIn());
  // Still the one flip from the phone's registration. The refused one added none.
  EXPECT_EQ(flipped, 1);
}

// An answer with msg_type "2" offers a choice, and only its first button opens the link. Type "1"
// has a single button and opens nothing, although its answer carries a link as well.
TEST_F(AccountScreensTest, ServerMessagesOfALoginLeadToTheMainScreenAndTheOfferOpensItsLink) {
  struct Case {
    const char* type;
    int button;
    bool opensLink;
  } cases[] = {{"2", 0, true}, {"2", 1, false}, {"1", 0, false}};
  for (const auto& c : cases) {
    // Each round starts with no login screen, no stored login and an empty list of opened links,
    // so nothing seen below can come from the round before.
    window->setRootViewController(std::make_shared<ViewController>());
    User::removeCurrentLogInID();
    Application::shared().clearOpenedURLs();
    // The count goes up by one in each round, so it is compared with its value at the start of the
    // round, not with a fixed number.
    int before = flipped;
    // No account is registered in this test. The login succeeds on the replaced answer alone.
    proxy->setFault("GET", Fault::ReplaceAnswer,
                    answer({{"msg", "新版本上线了"}, {"msg_type", c.type}, {"msg_link", "http://example.com/new"}}));
    auto login = open<LoginViewController>("login");
    ASSERT_TRUE(login);
    driver->typeText("lin@example.com\nsecret-123\n");
    awaitAnswer(*login);
    auto alert = driver->currentAlert();
    ASSERT_TRUE(alert) << c.type;
    EXPECT_EQ(alert->title(), "新版本上线了");
    std::vector<std::string> titles;
    for (int i = 0; i < alert->numberOfButtons(); ++i) titles.push_back(alert->buttonTitleAtIndex(i));
    // One side is made a std::string so that the text is compared. Two char pointers would be
    // compared by address.
    const std::vector<std::string> expected =
        c.type == std::string("2") ? std::vector<std::string>{"是", "否"} : std::vector<std::string>{"知道了"};
    EXPECT_EQ(titles, expected);
    EXPECT_TRUE(User::isAlreadyLoggedIn());
    EXPECT_EQ(flipped, before);  // the main screen waits for the answer to the message
    // The login is already stored at this point. The tap only lets the app move on, whichever
    // button it is.
    ASSERT_TRUE(driver->tapAlertButton(c.button));
    EXPECT_EQ(flipped, before + 1) << c.type << c.button;
    const std::vector<std::string> opened = c.opensLink ? std::vector<std::string>{"http://example.com/new"}
                                                        : std::vector<std::string>{};
    EXPECT_EQ(Application::shared().openedURLs(), opened);
  }
}

TEST_F(AccountScreensTest, ResetAnswersAreShownByStatusAndNumber) {
  auto reset = open<IForgetViewController>("iforget");
  ASSERT_TRUE(reset);
  // The field is still empty. This and the half-typed address after it are refused with two
  // different alerts.
  submit(*reset);
  EXPECT_EQ(alertTitle(), localizedString("IForgetViewController.emailWarning.title"));
  driver->tapAlertButton(0);
  // The focus has to be back in the field, as the typing that follows goes wherever the focus is.
  EXPECT_TRUE(reset->emailField()->isFirstResponder());
  driver->typeText("lin@example");
  submit(*reset);
  EXPECT_EQ(alertTitle(), localizedString("IForgetViewController.emailWarning2.title"));
  driver->tapAlertButton(0);
  driver->typeText(".com");

  // Both failures have the same status and differ only in status_no: "-1" gives a title that
  // starts with the address, "0" a fixed text. An answer that cannot be parsed counts as a network
  // error.
  struct Case {
    const char* body;
    std::string title;
  } cases[] = {
      {R"({"status":"failure","status_no":"-1"})", "lin@example.com" + localizedString("IForgetViewController.emailSend.msg2") + "."},
      {R"({"status":"failure","status_no":"0"})", localizedString("IForgetViewController.emailSend.msg1")},
      {"<html>busy</html>", localizedString("networkError")},
  };
  for (const auto& c : cases) {
    proxy->setFault("GET", Fault::ReplaceAnswer, c.body);
    // Held so that the progress display can be seen before the answer closes it.
    proxy->holdAnswers();
    submit(*reset);
    EXPECT_TRUE(hudShowing());
    proxy->releaseAnswers();
    awaitAnswer(*reset);
    EXPECT_EQ(alertTitle(), c.title) << c.body;
    driver->tapAlertButton(0);
    EXPECT_TRUE(reset->emailField()->isFirstResponder()) << c.body;
    // After a failure the alert's button leaves the screen open for another try. Only the success
    // below closes it.
    EXPECT_EQ(driver->visibleViewController(), reset);
  }

  // The real server sends the mail; "好" closes the screen.
  proxy->clearFault();
  // Registers the address, so that the server has an account to send the mail for. The fault is
  // cleared before this, as these requests are meant for the real server.
  ASSERT_TRUE(signIn("lin@example.com", "secret-123", true).size());
  driver->advance(1);  // a request of its own, not a repeat of the last one signed in the same second
  submit(*reset);
  awaitAnswer(*reset);
  EXPECT_EQ(alertTitle(), localizedString("IForgetViewController.emailSend.msgOK") + "lin@example.com.");
  ASSERT_TRUE(driver->tapAlertButton(localizedString("cancelButtonTitle.good")));
  driver->advance(1);
  EXPECT_NE(driver->visibleViewController(), reset);
}

TEST_F(AccountScreensTest, LostOrUnreadableAnswersAreFailuresAndKeepTheForm) {
  // Four ways an answer can be useless: not JSON, success without data, data without a user, and a
  // user without uid and usecret. A status of success is not enough for a login in any of them.
  const char* bodies[] = {"<html>gateway</html>", R"({"status":"success"})", R"({"status":"success","data":{}})",
                          R"({"status":"success","data":{"user":{"name":"无名"}}})"};
  for (const char* body : bodies) {
    // Drops the last round's form, so that the typing starts in an empty email field.
    window->setRootViewController(std::make_shared<ViewController>());
    proxy->setFault("GET", Fault::ReplaceAnswer, body);
    auto login = open<LoginViewController>("login");
    ASSERT_TRUE(login);
    driver->typeText("lin@example.com\nsecret-123\n");
    awaitAnswer(*login);
    EXPECT_EQ(alertTitle(), localizedString("networkError")) << body;
    EXPECT_FALSE(User::isAlreadyLoggedIn()) << body;
    EXPECT_EQ(flipped, 0) << body;
  }

  // The server out of reach: the same alert, and the form still filled in.
  window->setRootViewController(std::make_shared<ViewController>());
  // Here no answer comes back at all, unlike the unusable ones above, yet the person must see the
  // same alert.
  proxy->setFault("GET", Fault::CutBeforeForward);
  auto reg = open<RegisterViewController>("register");
  ASSERT_TRUE(reg);
  driver->typeText("mei@example.com\nsecret-123\nsecret-123\n");
  awaitAnswer(*reg);
  EXPECT_EQ(alertTitle(), localizedString("networkError"));
  EXPECT_EQ(reg->emailField()->text(), "mei@example.com");
  EXPECT_EQ(reg->passwordField()->text(), "secret-123");
  EXPECT_EQ(reg->rePasswordField()->text(), "secret-123");
  EXPECT_FALSE(User::isAlreadyLoggedIn());
}

// The screens that change a signed-in account: what they show, what they refuse before
// sending, the alerts and where a tap leads.
class AccountChangeScreensTest : public AccountScreensTest {
 protected:
  // The base comes first, since it makes the instance to sign in on and the window whose root is
  // read here. That root is kept because a finished form has to lead back to it.
  void SetUp() override {
    AccountScreensTest::SetUp();
    uid = signIn("mei@example.com", "secret-123", true);
    ASSERT_FALSE(uid.empty());
    root = window->rootViewController();
    signOuts = platform::NotificationCenter::defaultCenter().addObserver(
        "flipToLoginViewController", [this](const platform::Notification&) { ++signedOut; });
  }
  void TearDown() override {
    // Released before the base is torn down, as this observer too writes to the fixture through a
    // captured pointer.
    signOuts.reset();
    AccountScreensTest::TearDown();
  }
  // The alert's title after submitting, its button tapped.
  std::string refusal(AccountFormViewController& screen) {
    // The title is read before the tap, which takes the alert away. The tests call this before the
    // screen's first exchange, so a transmitter can only come from the submit made here.
    submit(screen);
    std::string title = alertTitle();
    EXPECT_FALSE(screen.transmitter()) << title;  // refused before anything was sent
    driver->tapAlertButton(0);
    return title;
  }
  // Needs the account's row to exist, so it cannot be used once the account is deleted.
  std::string localSecret() { return local("SELECT password FROM user WHERE uid = '" + uid + "'").at(0)["password"]; }
  // Taps the done alert's button: the form goes, the screen under it is on view.
  void closeWithDone() {
    // A failed ASSERT leaves only this helper. The title must be checked before the call, since
    // the alert is gone afterwards.
    ASSERT_TRUE(driver->tapAlertButton(localizedString("cancelButtonTitle.good")));
    driver->advance(1);
    EXPECT_EQ(driver->visibleViewController(), root);
  }

  std::string uid;
  std::shared_ptr<ViewController> root;
  std::shared_ptr<platform::Observation> signOuts;
  // Times the app was sent to the welcome screen. It stays 0 where this device keeps its login.
  int signedOut = 0;
};

TEST_F(AccountChangeScreensTest, ChangingThePasswordChecksTheFormThenKeepsThisDeviceSignedIn) {
  auto screen = open<ChangePasswordViewController>("changePassword");
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->title(), "修改密码");
  EXPECT_TRUE(driver->showsText("改好后，其他设备要重新登录。"));
  EXPECT_TRUE(screen->oldPasswordField()->isFirstResponder());
  for (const auto& f : {screen->oldPasswordField(), screen->newPasswordField(), screen->rePasswordField()})
    EXPECT_TRUE(f->isSecureTextEntry());

  // Each case has one mistake only: no old password, a new one of five characters, or a repeat
  // with its last two digits swapped. The last has the right length, so only a comparison of the
  // texts finds it.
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
  // The last case left text in all three fields, and typing would add to it. The old password is
  // typed first to put the focus there, so the leading return below moves on to the new one.
  screen->oldPasswordField()->setText("");
  screen->newPasswordField()->setText("");
  screen->rePasswordField()->setText("");
  ASSERT_TRUE(driver->typeInto(*screen->oldPasswordField(), "wrong-one"));
  proxy->holdAnswers();
  ASSERT_TRUE(driver->typeText("\nsecret-456\nsecret-456\n"));  // the last return submits
  EXPECT_TRUE(hudShowing());
  proxy->releaseAnswers();
  awaitAnswer(*screen);
  EXPECT_EQ(alertTitle(), "密码错误，请重新输入");
  driver->tapAlertButton(0);
  // A refused change must not touch the stored secret, or this device could no longer sign its
  // requests.
  EXPECT_EQ(localSecret(), before);

  // Only the old password is corrected. The two new ones are still in the form from the refused
  // try.
  screen->oldPasswordField()->setText("secret-123");
  submit(*screen);
  awaitAnswer(*screen);
  EXPECT_EQ(alertTitle(), "密码已修改");
  EXPECT_EQ(driver->currentAlert()->message(), "其他设备需要用新密码重新登录。");
  EXPECT_NE(localSecret(), before);
  // The new secret has to reach both the local row and the user object in memory. If only one had
  // it, the two would disagree about how this device signs.
  EXPECT_EQ(User::getInstance()->password(), localSecret());
  EXPECT_TRUE(User::isAlreadyLoggedIn());
  closeWithDone();
  EXPECT_EQ(signedOut, 0);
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

  // Again one mistake in each case. The second address has no dot after the @, which the form
  // refuses without asking the server.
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

  // The spaces around the address must be gone from the message, the stored login and the server's
  // row, which are all compared with the bare address below.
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
  // The focus is back in the only field, so the typing that follows needs no tap, and its return
  // submits the form.
  EXPECT_TRUE(screen->passwordField()->isFirstResponder());

  const std::string before = localSecret();
  ASSERT_TRUE(driver->typeText("secret-123\n"));
  awaitAnswer(*screen);
  EXPECT_EQ(alertTitle(), "其他设备都已退出登录");
  EXPECT_NE(localSecret(), before);
  // The secret must be new and also equal to the server's. A local change alone would get this
  // device refused at its next request.
  EXPECT_EQ(remote("SELECT usecret FROM accounts WHERE uid = ?", {uid}).at(0)["usecret"], localSecret());
  EXPECT_TRUE(User::isAlreadyLoggedIn());
  closeWithDone();
  EXPECT_EQ(signedOut, 0);
}

TEST_F(AccountChangeScreensTest, AFormRefusedForItsSignInLeavesTheAlertToTheSignOut) {
  // Signed out everywhere from another device: this one's secret is stale.
  ASSERT_TRUE(server->database().execute("UPDATE accounts SET usecret = 'REPLACED' WHERE uid = ?", {uid}));
  auto screen = open<SignOutEverywhereViewController>("signOutEverywhere");
  ASSERT_TRUE(screen);
  // The password is the right one, so the refusal can only come from the replaced secret.
  ASSERT_TRUE(driver->typeText("secret-123\n"));
  awaitAnswer(*screen);
  EXPECT_EQ(alertTitle(), "(no alert)");  // the app's alert presenter, not this form, tells of it
  // The sign-out must happen once, even though the form itself shows nothing.
  EXPECT_EQ(signedOut, 1);
  EXPECT_FALSE(User::isAlreadyLoggedIn());
}

TEST_F(AccountChangeScreensTest, DeletingAsksFirstThenLeavesNothingAndGoesToTheWelcomeScreen) {
  auto screen = open<DeleteAccountViewController>("deleteAccount");
  ASSERT_TRUE(screen);
  EXPECT_TRUE(driver->showsText(localizedString("DeleteAccountViewController.sectionHeader")));
  EXPECT_EQ(refusal(*screen), "请填写密码");

  ASSERT_TRUE(driver->typeText("secret-123"));
  // With a password filled in, the button only brings up the question. Nothing is sent until it is
  // answered.
  submit(*screen);
  auto confirm = driver->currentAlert();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->title(), "确定删除账户吗？");
  // It says what goes, and from where.
  for (const char* what : {"资料", "家人", "体质测试结果", "购物清单", "这台手机", "服务器"})
    EXPECT_NE(confirm->message().find(what), std::string::npos) << what;
  // The count is checked first because the buttons are then read by index.
  ASSERT_EQ(confirm->numberOfButtons(), 2);
  EXPECT_EQ(confirm->buttonTitleAtIndex(0), "删除");
  EXPECT_EQ(confirm->buttonTitleAtIndex(1), "取消");
  ASSERT_TRUE(driver->tapAlertButton("取消"));
  // Cancelling must leave no trace: no exchange was started, and the account is still on the
  // server.
  EXPECT_FALSE(screen->transmitter());
  EXPECT_TRUE(screen->passwordField()->isFirstResponder());
  EXPECT_EQ(remote("SELECT * FROM accounts WHERE uid = ?", {uid}).size(), 1u);

  // The password is still in the form after the cancel, so submitting again leads straight to the
  // question.
  submit(*screen);
  ASSERT_TRUE(driver->tapAlertButton("删除"));
  awaitAnswer(*screen);
  EXPECT_EQ(alertTitle(), "账户已删除");
  // The welcome screen is asked for while the alert is still up, without waiting for its button.
  EXPECT_EQ(signedOut, 1);
  EXPECT_FALSE(User::isAlreadyLoggedIn());
  // The whole table can be checked, since this account is the only one that signed in on this
  // instance.
  EXPECT_TRUE(local("SELECT * FROM user").empty());
  EXPECT_TRUE(remote("SELECT * FROM accounts WHERE uid = ?", {uid}).empty());
}

}  // namespace
}  // namespace tavemo::test
