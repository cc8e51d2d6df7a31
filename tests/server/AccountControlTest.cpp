// A signed-in person's control of the account on the server: a new password, a new address,
// every other device signed out, and the account deleted with all that is kept of it.

#include <algorithm>
#include <set>

#include "platform/http/FormEncoding.h"
#include "server/http/SignedRequest.h"
#include "server/rules/AccountDeletion.h"
#include "server/rules/Digest.h"
#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

constexpr const char* kBadUser = "用户验证失败，请重新登录";

std::string statusOf(const Json& p) { return stringForKey(p, "status"); }
std::string messageOf(const Json& p) { return stringForKey(p, "status_msg"); }

struct Account {
  std::string uid, usecret, email;
};

class AccountControlTest : public EngineServerFixture {
 protected:
  void SetUp() override {
    EngineServerFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    restartWithCheapHashing();
  }

  Json call(const std::string& method, const std::vector<std::pair<std::string, std::string>>& parameters,
            const std::string& uid = "0", const std::string& usecret = "0", const std::string& device = "") {
    // From the fixture's device unless another is named.
    HiRequest r(device.empty() ? clientSettings() : clientSettingsFor(*server, device, "Linux x86_64,6.1"));
    r.setMethod(method);
    for (const auto& [key, value] : parameters) r.setParameterForKey(key, value);
    r.setUid(uid);
    r.setUsecret(usecret);
    r.makeURL();
    return answer(r.url());
  }
  // A method of the account signed with it, naming it as "uid".
  Json as(const Account& a, const std::string& method, std::vector<std::pair<std::string, std::string>> parameters) {
    parameters.emplace_back("uid", a.uid);
    return call(method, parameters, a.uid, a.usecret);
  }
  Account registered(const std::string& email, const std::string& password) {
    Json p = call("tavemo.kx.register", {{"email", email}, {"password", password}});
    EXPECT_EQ(statusOf(p), "success") << jsonText(p);
    const Json& user = p["data"]["user"];
    return {stringForKey(user, "uid"), stringForKey(user, "usecret"), email};
  }
  Json login(const std::string& email, const std::string& password) {
    return call("tavemo.kx.login", {{"email", email}, {"password", password}});
  }
  Json loginFrom(const std::string& device, const std::string& email, const std::string& password) {
    return call("tavemo.kx.login", {{"email", email}, {"password", password}}, "0", "0", device);
  }
  // The account's download, as every signed request is checked.
  std::string downloadWith(const std::string& uid, const std::string& usecret) {
    Json p = call("tavemo.kx.mydata", {{"uid", uid}}, uid, usecret);
    return statusOf(p) == "success" ? "success" : messageOf(p);
  }
  std::vector<server::ServerDatabase::Row> rows(const std::string& sql, const server::ServerDatabase::Values& v = {}) {
    auto found = server->database().query(sql, v);
    EXPECT_TRUE(found) << sql << ": " << server->database().lastError();
    return found.value_or(std::vector<server::ServerDatabase::Row>{});
  }
  void run(const std::string& sql, const server::ServerDatabase::Values& v) {
    EXPECT_TRUE(server->database().execute(sql, v)) << sql << ": " << server->database().lastError();
  }
};

TEST_P(AccountControlTest, ANewPasswordReplacesTheOldOneAndTheAccessSecret) {
  Account me = registered("mei@example.com", "old-secret");
  // A reset link asked for before the change must not undo it.
  ASSERT_EQ(statusOf(call("tavemo.user.iforget", {{"email", "mei@example.com"}})), "success");
  ASSERT_EQ(rows("SELECT * FROM password_resets").size(), 1u);

  Json changed = as(me, "tavemo.user.changePassword", {{"password", "old-secret"}, {"newpassword", "new-secret"}});
  ASSERT_EQ(statusOf(changed), "success") << jsonText(changed);
  const std::string secret = stringForKey(changed["data"], "usecret");
  EXPECT_EQ(secret.size(), 32u);
  EXPECT_NE(secret, me.usecret);

  EXPECT_EQ(messageOf(login("mei@example.com", "old-secret")), "密码错误，请重新输入");
  Json again = login("mei@example.com", "new-secret");
  ASSERT_EQ(statusOf(again), "success");
  EXPECT_EQ(stringForKey(again["data"]["user"], "usecret"), secret);
  // Every device still signing with the old secret is signed out; the answer's secret works.
  EXPECT_EQ(downloadWith(me.uid, me.usecret), kBadUser);
  EXPECT_EQ(downloadWith(me.uid, secret), "success");
  EXPECT_TRUE(rows("SELECT * FROM password_resets").empty());

  server->stop();
  std::string log = readFile(env.root() / "server" / "server.log");
  for (const std::string& hidden : {std::string("old-secret"), std::string("new-secret"), secret})
    EXPECT_EQ(log.find(hidden), std::string::npos) << hidden;
}

TEST_P(AccountControlTest, RefusedChangesSayWhyAndChangeNothing) {
  Account me = registered("mei@example.com", "my-secret");
  Account other = registered("lan@example.com", "her-secret");
  struct Case {
    const char* method;
    std::vector<std::pair<std::string, std::string>> parameters;
    const char* message;
  } cases[] = {
      {"tavemo.user.changePassword", {{"password", "wrong-one"}, {"newpassword", "new-secret"}}, "密码错误，请重新输入"},
      {"tavemo.user.changePassword", {{"password", ""}, {"newpassword", "new-secret"}}, "请输入密码"},
      {"tavemo.user.changePassword", {{"password", "my-secret"}, {"newpassword", "12345"}}, "密码至少需要6位"},
      {"tavemo.user.changePassword",
       {{"password", "my-secret"}, {"newpassword", std::string(129, 'p')}},
       "密码太长了，请不要超过128个字符"},
      {"tavemo.user.changeEmail", {{"password", "my-secret"}, {"email", " "}}, "请输入电子邮箱"},
      {"tavemo.user.changeEmail", {{"password", "my-secret"}, {"email", "mei@"}}, "电子邮箱格式不正确，请检查后重新输入"},
      {"tavemo.user.changeEmail", {{"password", "my-secret"}, {"email", "LAN@example.com"}}, "这个电子邮箱已经被其他账户使用了"},
      {"tavemo.user.changeEmail", {{"password", "wrong-one"}, {"email", "new@example.com"}}, "密码错误，请重新输入"},
      {"tavemo.user.signOutEverywhere", {{"password", "wrong-one"}}, "密码错误，请重新输入"},
      {"tavemo.user.delete", {{"password", ""}}, "请输入密码"},
  };
  for (const auto& c : cases) {
    Json p = as(me, c.method, c.parameters);
    EXPECT_EQ(statusOf(p), "failure") << c.method;
    EXPECT_EQ(messageOf(p), c.message) << c.method;
    run("DELETE FROM login_attempts", {});  // the wrong guesses are counted; that is another test
  }
  // Each method changes only the account it is signed with, and only when signed.
  for (const char* method :
       {"tavemo.user.changePassword", "tavemo.user.changeEmail", "tavemo.user.signOutEverywhere", "tavemo.user.delete"}) {
    std::vector<std::pair<std::string, std::string>> theirs = {
        {"uid", other.uid}, {"password", "her-secret"}, {"newpassword", "mine-now"}, {"email", "x@example.com"}};
    EXPECT_EQ(messageOf(call(method, theirs, me.uid, me.usecret)), "只能修改自己的账户") << method;
    EXPECT_EQ(messageOf(call(method, theirs, other.uid, me.usecret)), kBadUser) << method;
    EXPECT_EQ(messageOf(call(method, theirs)), "请先登录") << method;
  }
  EXPECT_EQ(statusOf(login("mei@example.com", "my-secret")), "success");
  EXPECT_EQ(statusOf(login("lan@example.com", "her-secret")), "success");
  EXPECT_EQ(downloadWith(me.uid, me.usecret), "success");
  EXPECT_EQ(downloadWith(other.uid, other.usecret), "success");
  EXPECT_EQ(rows("SELECT * FROM accounts").size(), 2u);
}

// The allowance of one device and address: the app asks here from the device it logs in from.
TEST_P(AccountControlTest, WrongPasswordsHereCountWithTheLoginsAgainstTheSameAllowance) {
  Account me = registered("mei@example.com", "my-secret");
  EXPECT_EQ(messageOf(login("MEI@example.com", "guess-1")), "密码错误，请重新输入");
  EXPECT_EQ(messageOf(as(me, "tavemo.user.changePassword", {{"password", "guess-2"}, {"newpassword", "whatever"}})),
            "密码错误，请重新输入");
  EXPECT_EQ(messageOf(as(me, "tavemo.user.changeEmail", {{"password", "guess-3"}, {"email", "n@example.com"}})),
            "密码错误，请重新输入");
  EXPECT_EQ(messageOf(as(me, "tavemo.user.signOutEverywhere", {{"password", "guess-4"}})), "密码错误，请重新输入");
  EXPECT_EQ(messageOf(as(me, "tavemo.user.delete", {{"password", "guess-5"}})), "密码错误次数太多，请15分钟后再试");
  // Locked: the right password deletes nothing, and the login waits as well.
  env.clock().advanceBy(60);
  EXPECT_EQ(messageOf(as(me, "tavemo.user.delete", {{"password", "my-secret"}})), "密码错误次数太多，请14分钟后再试");
  EXPECT_EQ(messageOf(login("mei@example.com", "my-secret")), "密码错误次数太多，请14分钟后再试");
  EXPECT_EQ(rows("SELECT uid FROM accounts").size(), 1u);
  // Only this device is locked out: the person on another one gets in, and this one still waits.
  // The device is not signed, so the same login in the same second would be a replay.
  env.clock().advanceBy(1);
  EXPECT_EQ(statusOf(loginFrom("TABLET", "mei@example.com", "my-secret")), "success");
  env.clock().advanceBy(1);
  EXPECT_EQ(messageOf(login("mei@example.com", "my-secret")), "密码错误次数太多，请14分钟后再试");

  env.clock().advanceBy(14 * 60);
  EXPECT_EQ(messageOf(login("mei@example.com", "guess-6")), "密码错误，请重新输入");
  Json out = as(me, "tavemo.user.signOutEverywhere", {{"password", "my-secret"}});
  ASSERT_EQ(statusOf(out), "success") << jsonText(out);
  // A success forgets the failures, for the login too: the whole allowance is there again.
  for (const char* guess : {"guess-7", "guess-8", "guess-9", "guess-10"})
    EXPECT_EQ(messageOf(login("mei@example.com", guess)), "密码错误，请重新输入") << guess;
  EXPECT_EQ(messageOf(login("mei@example.com", "guess-11")), "密码错误次数太多，请15分钟后再试");
}

TEST_P(AccountControlTest, ANewAddressLogsInAndTheOldOneNoLonger) {
  Account me = registered("mei@example.com", "my-secret");
  registered("lan@example.com", "her-secret");
  // The same address in other letters is the account's own, not another's.
  Json cased = as(me, "tavemo.user.changeEmail", {{"password", "my-secret"}, {"email", "Mei@Example.com"}});
  ASSERT_EQ(statusOf(cased), "success") << jsonText(cased);
  EXPECT_EQ(stringForKey(cased["data"], "email"), "Mei@Example.com");

  ASSERT_EQ(statusOf(call("tavemo.user.iforget", {{"email", "mei@example.com"}})), "success");
  Json moved = as(me, "tavemo.user.changeEmail", {{"password", "my-secret"}, {"email", " mei.new@example.com "}});
  ASSERT_EQ(statusOf(moved), "success") << jsonText(moved);
  EXPECT_EQ(stringForKey(moved["data"], "email"), "mei.new@example.com");
  EXPECT_EQ(messageOf(login("mei@example.com", "my-secret")), "这个电子邮箱还没有注册，请先注册");
  Json again = login("MEI.NEW@example.com", "my-secret");
  ASSERT_EQ(statusOf(again), "success");
  EXPECT_EQ(stringForKey(again["data"]["user"], "branch_uname"), "mei.new@example.com");
  // Devices stay signed in; the link mailed to the old address is void.
  EXPECT_EQ(downloadWith(me.uid, me.usecret), "success");
  EXPECT_TRUE(rows("SELECT * FROM password_resets").empty());
  // The old address is free for someone else.
  registered("mei@example.com", "third-secret");
}

TEST_P(AccountControlTest, SigningOutEverywhereGivesTheAccountANewSecret) {
  Account me = registered("mei@example.com", "my-secret");
  Json out = as(me, "tavemo.user.signOutEverywhere", {{"password", "my-secret"}});
  ASSERT_EQ(statusOf(out), "success") << jsonText(out);
  const std::string secret = stringForKey(out["data"], "usecret");
  EXPECT_EQ(stringForKey(out["data"], "uid"), me.uid);
  EXPECT_EQ(secret.size(), 32u);
  EXPECT_NE(secret, me.usecret);
  EXPECT_EQ(downloadWith(me.uid, me.usecret), kBadUser);
  EXPECT_EQ(downloadWith(me.uid, secret), "success");
  // The password is the same; logging in again hands out the new secret.
  EXPECT_EQ(stringForKey(login("mei@example.com", "my-secret")["data"]["user"], "usecret"), secret);
}

// Deletion: every table of the schema, looked up in the database's own catalogue.
class AccountDeletionTest : public AccountControlTest {
 protected:
  // Tables that hold nothing of any account, and each engine's own bookkeeping.
  const std::set<std::string> kNoAccountData = {"disease_list", "sqlite_sequence", "schema_version"};

  std::vector<std::string> tables() {
    std::string sql = server->database().engine() == server::DatabaseEngine::Kind::Sqlite
                          ? "SELECT name FROM sqlite_master WHERE type = 'table'"
                          : "SELECT table_name AS name FROM information_schema.tables "
                            "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'";
    std::vector<std::string> names;
    for (const auto& row : rows(sql)) names.push_back(row.at("name"));
    return names;
  }

  // Rows of every kind for the account, as the app's requests leave them.
  void fill(const Account& a, const std::string& device) {
    auto& db = server->database();
    auto rid = db.insert("INSERT INTO members (uid, name, device, local_id) VALUES (?, '妈妈', ?, '1000')", {a.uid, device});
    ASSERT_TRUE(rid) << db.lastError();
    run("INSERT INTO exams (uid, rid, tizhi, device, local_id) VALUES (?, ?, 'B', ?, '1001')",
        {a.uid, std::to_string(*rid), device});
    run("INSERT INTO shopping_items (uid, device, id, name) VALUES (?, ?, '3', '山药')", {a.uid, device});
    run("INSERT INTO devices (deviceuid, uid) VALUES (?, ?)", {device, a.uid});
    run("INSERT INTO page_votes (scene_id, page_id, uid) VALUES ('1', '2', ?)", {a.uid});
    // Feedback sent from the page, as a browser posts its form: the thanks is kept for a repeat.
    const std::string link = pageLink("/kx/feedback", "tavemo.page.feedback", a.uid, a.usecret);
    auto fields = server::RequestVerifier::queryFields(link.substr(link.find('?') + 1));
    ASSERT_TRUE(fields);
    platform::http::FormFields form(fields->begin(), fields->end());
    form.emplace_back("content", "很好用");
    form.emplace_back("contact", a.email);
    auto posted = client->Post("/kx/feedback", platform::http::encodeForm(form), "application/x-www-form-urlencoded");
    ASSERT_TRUE(posted && posted->status == 200) << (posted ? posted->body : "no answer");
    run("INSERT INTO feedback (uid, content, contact, created) VALUES (NULL, '路过', '13800000000', 'now')", {});
    ASSERT_EQ(statusOf(call("tavemo.user.iforget", {{"email", a.email}})), "success");
    EXPECT_EQ(messageOf(login(a.email, "wrong-guess")), "密码错误，请重新输入");
  }
  // Every row of every table that names the account: its uid in a "uid" column, its address
  // anywhere, or the digest of either, as the limits keep who they count.
  std::vector<std::string> traces(const Account& a) {
    std::string address = a.email;
    std::transform(address.begin(), address.end(), address.begin(), ::tolower);
    const std::set<std::string> digests = {server::sha256Hex(a.uid), server::sha256Hex(address)};
    std::vector<std::string> found;
    for (const std::string& table : tables())
      for (const auto& row : rows("SELECT * FROM " + table))
        for (const auto& [column, value] : row) {
          std::string lower = value;
          std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
          if ((column == "uid" && value == a.uid) || lower.find(address) != std::string::npos || digests.count(value))
            found.push_back(table + "." + column);
        }
    std::sort(found.begin(), found.end());
    return found;
  }
};

TEST_P(AccountDeletionTest, EveryTableOfTheSchemaIsEitherClearedOrHoldsNoAccount) {
  std::set<std::string> cleared;
  for (const auto& place : server::AccountDeletion::places()) cleared.insert(place.table);
  for (const std::string& table : tables())
    EXPECT_TRUE(cleared.count(table) || kNoAccountData.count(table))
        << "the account deletion does not know the table \"" << table << "\"";
  // And every place it clears is a table of the schema.
  const std::vector<std::string> present = tables();
  for (const std::string& table : cleared)
    EXPECT_NE(std::find(present.begin(), present.end(), table), present.end()) << table;
}

TEST_P(AccountDeletionTest, NothingOfADeletedAccountIsLeftAndOthersKeepEverything) {
  Account me = registered("Mei@example.com", "my-secret");
  Account other = registered("lan@example.com", "her-secret");
  fill(me, "PHONE");
  fill(other, "TABLET");
  // One failed login counts for its device, its address and the e-mail; the reset mail and the
  // feedback are each counted by their digest.
  const std::vector<std::string> everywhere = {
      "accounts.email",       "accounts.uid",         "devices.uid",          "exams.uid",
      "feedback.contact",     "feedback.uid",         "flood_events.subject", "flood_events.subject",
      "login_attempts.email", "login_attempts.email", "login_attempts.email", "members.uid",
      "page_votes.uid",       "password_resets.uid",  "shopping_items.uid",   "used_requests.answer",
      "used_requests.uid"};
  ASSERT_EQ(traces(me), everywhere);
  const std::size_t theirs = traces(other).size();

  Json gone = as(me, "tavemo.user.delete", {{"password", "my-secret"}});
  ASSERT_EQ(statusOf(gone), "success") << jsonText(gone);
  EXPECT_EQ(traces(me), std::vector<std::string>{});
  EXPECT_EQ(traces(other).size(), theirs);
  // The feedback itself stays, without the account.
  EXPECT_EQ(rows("SELECT * FROM feedback WHERE content = '很好用'").size(), 2u);

  EXPECT_EQ(downloadWith(me.uid, me.usecret), kBadUser);
  EXPECT_EQ(messageOf(login("mei@example.com", "my-secret")), "这个电子邮箱还没有注册，请先注册");
  EXPECT_EQ(downloadWith(other.uid, other.usecret), "success");
  // The address can be registered anew, as a new account.
  Account again = registered("mei@example.com", "new-secret");
  EXPECT_NE(again.uid, me.uid);
}

TEST_P(AccountDeletionTest, AFailureHalfwayDeletesNothing) {
  Account me = registered("mei@example.com", "my-secret");
  fill(me, "PHONE");
  std::vector<std::string> before = traces(me);
  // The right password forgets this device's and this address's failed login, whatever
  // follows, and the request is used whatever it did.
  for (int scope = 0; scope < 2; ++scope) before.erase(std::find(before.begin(), before.end(), "login_attempts.email"));
  before.insert(std::upper_bound(before.begin(), before.end(), "used_requests.uid"), "used_requests.uid");
  // A table the deletion reaches late cannot be written: the rows cleared before it come back.
  run("ALTER TABLE feedback RENAME TO feedback_elsewhere", {});
  EXPECT_EQ(messageOf(as(me, "tavemo.user.delete", {{"password", "my-secret"}})), "服务器暂时无法处理，请稍后再试");
  run("ALTER TABLE feedback_elsewhere RENAME TO feedback", {});
  EXPECT_EQ(traces(me), before);
  EXPECT_EQ(downloadWith(me.uid, me.usecret), "success");
}

INSTANTIATE_TEST_SUITE_P(Engines, AccountControlTest, allEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, AccountDeletionTest, allEngines(), engineName);

}  // namespace
}  // namespace tavemo::test
