// A person's control of the account from two app instances (a phone and a tablet) against
// one local server: a new password, a new address, a sign-out everywhere and the deletion.

#include "account/Relations.h"
#include "shopping/Todo.h"
#include "account/ServerRefusal.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/account/SyncFixture.h"

namespace tavemo::test {
namespace {

constexpr const char* kEmail = "mei@example.com";

class AccountControlEndToEndTest : public SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    use("phone");
    uid = signIn(kEmail, "secret-123", true);
    ASSERT_FALSE(uid.empty());
    use("tablet");
    ASSERT_EQ(signIn(kEmail, "secret-123", false), uid);
  }

  // What the current instance is shown, and its flips to the welcome screen, from now on.
  void watch() {
    alerts.clear();
    flips = 0;
    ServerRefusal::setAlertPresenter([this](const std::string& title, const std::string&) { alerts.push_back(title); });
    flipped = platform::NotificationCenter::defaultCenter().addObserver(
        "flipToLoginViewController", [this](const platform::Notification&) { ++flips; });
  }
  std::shared_ptr<Recorder> change(std::map<std::string, std::string> input, void (DataTransmitter::*start)()) {
    input["userid"] = uid;
    return exchange(input, [start](DataTransmitter& t) { (t.*start)(); });
  }
  std::string localSecret() {
    Rows rows = local("SELECT password FROM user WHERE uid = '" + uid + "'");
    return rows.size() == 1 ? rows[0]["password"] : "(no row)";
  }
  bool logsIn(const std::string& email, const std::string& password) {
    return exchange({{"email", email}, {"password", password}}, [](DataTransmitter& t) { t.startLogin(); })
        ->finished.value_or(false);
  }
  // An edit of the profile, then one sync run with what follows it on the main loop.
  void syncAnEdit(const std::string& name) {
    dao::getInstance()->update("user", {{"name", name}, {"has_local_change", "1"}}, {{"uid", uid}});
    sync();
    platform::RunLoop::main().runUntilIdle();
  }
  // The account's name on the server.
  std::string remoteName() { return remote("SELECT name FROM accounts WHERE uid = ?", {uid}).at(0)["name"]; }

  std::string uid;
  std::vector<std::string> alerts;
  int flips = 0;
  std::shared_ptr<platform::Observation> flipped;
};

TEST_F(AccountControlEndToEndTest, SigningOutEverywhereSignsTheOtherDeviceOutAtItsNextRequest) {
  use("phone");
  watch();
  const std::string before = localSecret();
  auto out = change({{"password", "secret-123"}}, &DataTransmitter::startSignOutEverywhere);
  ASSERT_TRUE(out->finished.value_or(false)) << (out->map ? out->map->dump() : "");
  // This device took the new secret and stays signed in: its sync goes through.
  EXPECT_NE(localSecret(), before);
  EXPECT_EQ(remote("SELECT usecret FROM accounts WHERE uid = ?", {uid})[0]["usecret"], localSecret());
  syncAnEdit("手机上改的");
  EXPECT_TRUE(User::isAlreadyLoggedIn());
  EXPECT_EQ(remoteName(), "手机上改的");
  EXPECT_EQ(flips, 0);

  // The tablet still signs with the old secret: its upload is refused, it is signed out once
  // with the server's text, and its edit never reaches the server.
  use("tablet");
  watch();
  syncAnEdit("平板上改的");
  EXPECT_FALSE(User::isAlreadyLoggedIn());
  EXPECT_EQ(alerts, std::vector<std::string>{"用户验证失败，请重新登录"});
  EXPECT_EQ(flips, 1);
  EXPECT_EQ(remoteName(), "手机上改的");
  // The refused edit stays on the tablet, marked, as any unsent edit does at a sign-out.
  EXPECT_EQ(local("SELECT has_local_change FROM user")[0]["has_local_change"], "1");
}

TEST_F(AccountControlEndToEndTest, ANewPasswordKeepsThisDeviceSignedInAndTheOldOneNoLongerLogsIn) {
  auto wrong = change({{"password", "not-it-1"}, {"newpassword", "secret-456"}}, &DataTransmitter::startChangePassword);
  ASSERT_FALSE(wrong->finished.value_or(true));
  EXPECT_EQ(stringForKey(*wrong->map, "status_msg"), "密码错误，请重新输入");
  EXPECT_TRUE(User::isAlreadyLoggedIn());

  auto changed = change({{"password", "secret-123"}, {"newpassword", "secret-456"}}, &DataTransmitter::startChangePassword);
  ASSERT_TRUE(changed->finished.value_or(false)) << (changed->map ? changed->map->dump() : "");
  EXPECT_EQ(localSecret(), stringForKey((*changed->map)["data"], "usecret"));
  EXPECT_TRUE(User::isAlreadyLoggedIn());
  auto download = exchange({{"userid", uid}}, [](DataTransmitter& t) { t.startDownload(); });
  EXPECT_TRUE(download->finished.value_or(false));
  EXPECT_FALSE(logsIn(kEmail, "secret-123"));
  EXPECT_TRUE(logsIn(kEmail, "secret-456"));

  // The phone's old secret is refused at its download as well.
  use("phone");
  watch();
  auto refused = exchange({{"userid", uid}}, [](DataTransmitter& t) { t.startDownload(); });
  EXPECT_FALSE(refused->finished.value_or(true));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(User::isAlreadyLoggedIn());
  EXPECT_EQ(flips, 1);
}

TEST_F(AccountControlEndToEndTest, ANewAddressIsStoredHereAndTheOtherDeviceStaysSignedIn) {
  auto taken = exchange({{"email", "lan@example.com"}, {"password", "secret-456"}},
                        [](DataTransmitter& t) { t.startRegister(); });
  ASSERT_TRUE(taken->finished.value_or(false));
  auto refused = change({{"email", "LAN@example.com"}, {"password", "secret-123"}}, &DataTransmitter::startChangeEmail);
  ASSERT_FALSE(refused->finished.value_or(true));
  EXPECT_EQ(stringForKey(*refused->map, "status_msg"), "这个电子邮箱已经被其他账户使用了");
  EXPECT_EQ(User::getCurrentEmailAccount(), kEmail);

  auto moved = change({{"email", "mei.new@example.com"}, {"password", "secret-123"}}, &DataTransmitter::startChangeEmail);
  ASSERT_TRUE(moved->finished.value_or(false)) << (moved->map ? moved->map->dump() : "");
  EXPECT_EQ(User::getCurrentEmailAccount(), "mei.new@example.com");
  EXPECT_TRUE(logsIn("mei.new@example.com", "secret-123"));
  EXPECT_FALSE(logsIn(kEmail, "secret-123"));

  use("phone");
  watch();
  syncAnEdit("梅");
  EXPECT_TRUE(User::isAlreadyLoggedIn());
  EXPECT_EQ(remoteName(), "梅");
  // Its download brings the new address along.
  EXPECT_EQ(User::getCurrentEmailAccount(), "mei.new@example.com");
}

TEST_F(AccountControlEndToEndTest, DeletingRemovesTheAccountHereAndThereAndSignsTheOtherDeviceOut) {
  // Something of every kind, on this device and uploaded.
  Relations mother;
  mother.setUid(uid);
  mother.setRid(Relations::getNextRidCounter());
  mother.setName("妈妈");
  ASSERT_GT(mother.addToDB(), 0);
  ASSERT_GT(dao::getInstance()->insertInto(
                "exam", {{"id", "1000"}, {"uid", uid}, {"rid", mother.rid()}, {"tizhi", "B"}, {"detail", "1:2"},
                         {"has_local_change", "1"}}),
            0);
  ASSERT_GT(Todo::getInstance()->addNew("山药"), 0);
  sync();
  ASSERT_EQ(remote("SELECT * FROM members WHERE uid = ?", {uid}).size(), 1u);
  ASSERT_EQ(remote("SELECT * FROM shopping_items WHERE uid = ?", {uid}).size(), 1u);
  // Another account on this device keeps its rows.
  ASSERT_GT(dao::getInstance()->insertInto("todo", {{"uid", "424242"}, {"name", "别人的"}}), 0);

  auto wrong = change({{"password", "not-it-1"}}, &DataTransmitter::startDeleteAccount);
  ASSERT_FALSE(wrong->finished.value_or(true));
  EXPECT_EQ(remote("SELECT * FROM accounts WHERE uid = ?", {uid}).size(), 1u);
  EXPECT_EQ(local("SELECT * FROM relations").size(), 1u);

  auto gone = change({{"password", "secret-123"}}, &DataTransmitter::startDeleteAccount);
  ASSERT_TRUE(gone->finished.value_or(false)) << (gone->map ? gone->map->dump() : "");
  EXPECT_FALSE(User::isAlreadyLoggedIn());
  EXPECT_EQ(User::getCurrentEmailAccount(), "");
  for (const char* table : {"user", "relations", "exam", "todo"})
    EXPECT_TRUE(local(std::string("SELECT * FROM ") + table + " WHERE uid = '" + uid + "'").empty()) << table;
  EXPECT_EQ(local("SELECT * FROM todo").size(), 1u);
  for (const char* table : {"accounts", "members", "exams", "shopping_items"})
    EXPECT_TRUE(remote(std::string("SELECT * FROM ") + table + " WHERE uid = ?", {uid}).empty()) << table;

  use("phone");
  watch();
  syncAnEdit("还在");
  EXPECT_FALSE(User::isAlreadyLoggedIn());
  EXPECT_EQ(alerts, std::vector<std::string>{"用户验证失败，请重新登录"});
  EXPECT_EQ(flips, 1);
  EXPECT_TRUE(remote("SELECT * FROM accounts").empty());
}

}  // namespace
}  // namespace tavemo::test
