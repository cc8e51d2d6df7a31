/*
 * Drives a password reset from the first request to the final login against a running server, once
 * per engine. Signed calls ask for the mail and try the logins, while the reset page and its form
 * are used without a signature, with only the token. That token is cut out of the mail file the
 * server leaves in its outbox folder, so a test must request a mail before it can open the page.
 * Each signed call also moves the test clock by a second, which counts towards a link's lifetime.
 */
#include <sys/stat.h>

#include "platform/http/FormEncoding.h"
#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;

class PasswordResetTest : public EngineServerFixture {
 protected:
  Json call(const std::string& method, const std::vector<std::pair<std::string, std::string>>& parameters) {
    HiRequest r = request(method);
    for (const auto& [key, value] : parameters) r.setParameterForKey(key, value);
    r.makeURL();
    // The next call is a request of its own, not a repeat of this one signed in the same second.
    env.clock().advanceBy(1);
    return answer(r.url());
  }
  Json iforget(const std::string& email) { return call("tavemo.user.iforget", {{"email", email}}); }
  std::string login(const std::string& password) {
    return stringForKey(call("tavemo.kx.login", {{"email", "reset@example.com"}, {"password", password}}), "status");
  }
  fs::path outbox() const { return env.root() / "server" / "outbox"; }
  // An outbox folder that does not exist counts as no mail: given an error code, the iterator ends
  // at once instead of throwing. The order of the files is unspecified, so index 0 is a sure pick
  // only while there is a single mail.
  std::vector<fs::path> mails() const {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(outbox(), ec)) found.push_back(entry.path());
    return found;
  }
  // Returns the page's text whatever its HTTP status. The placeholder for a failed connection
  // holds none of the expected messages, so a search in it fails the test instead of dereferencing
  // a null result.
  std::string postForm(const platform::http::FormFields& fields) {
    auto res = client->Post("/user/reset", platform::http::encodeForm(fields), "application/x-www-form-urlencoded");
    return res ? res->body : "<no answer>";
  }
};

TEST_P(PasswordResetTest, TheMailInTheOutboxCarriesALinkThatSetsANewPasswordOnce) {
  ASSERT_EQ(stringForKey(call("tavemo.kx.register", {{"email", "Reset@example.com"}, {"password", "old-secret"}}),
                         "status"),
            "success");
  // The address is spelled differently here, at registration and in login(), and all three must
  // lead to the same account. The mail itself keeps the registered spelling.
  Json sent = iforget("reset@EXAMPLE.com");
  EXPECT_EQ(stringForKey(sent, "status"), "success") << jsonText(sent);
  EXPECT_EQ(stringForKey(sent, "status_no"), "1");

  auto files = mails();
  ASSERT_EQ(files.size(), 1u);
  struct stat st {};
  ::stat(files[0].c_str(), &st);
  // The mail holds a usable link, so only its owner may read it. The mask drops the file type
  // bits: 0100600 & 0777 gives 0600. Had stat failed, the zeroed struct would give 0 and fail
  // here.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string mail = readFile(files[0]);
  EXPECT_NE(mail.find("To: Reset@example.com\r\n"), std::string::npos) << mail;
  const std::string prefix = server->baseUrl() + "/user/reset?token=";
  auto at = mail.find(prefix);
  ASSERT_NE(at, std::string::npos) << mail;
  const std::string token = mail.substr(at + prefix.size(), 32);
  EXPECT_EQ(mail.find("old-secret"), std::string::npos);

  // Neither opening the page nor the two refused forms below may use up the token, because the
  // third form still needs it.
  auto page = client->Get(("/user/reset?token=" + token).c_str());
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("name=\"password\""), std::string::npos) << page->body;
  // The two entries differ only in the case of the last letter, so the comparison has to be exact.
  EXPECT_NE(postForm({{"token", token}, {"password", "new-secret"}, {"repassword", "new-secreT"}})
                .find("两次输入的密码不一样"),
            std::string::npos);
  EXPECT_NE(postForm({{"token", token}, {"password", "new"}, {"repassword", "new"}}).find("密码至少需要6位"),
            std::string::npos);
  EXPECT_EQ(login("old-secret"), "success") << "nothing changed yet";

  EXPECT_NE(postForm({{"token", token}, {"password", "new-secret"}, {"repassword", "new-secret"}}).find("新密码已经生效"),
            std::string::npos);
  EXPECT_EQ(login("new-secret"), "success");
  EXPECT_EQ(login("old-secret"), "failure");
  // The link works once.
  EXPECT_NE(postForm({{"token", token}, {"password", "third-one"}, {"repassword", "third-one"}}).find("链接已经失效"),
            std::string::npos);
  EXPECT_EQ(login("new-secret"), "success");

  // Neither the token nor the passwords reach the log.
  server->stop();
  std::string log = readFile(env.root() / "server" / "server.log");
  // The page was fetched with the token in its query, so logging full request targets would be
  // enough to fail this.
  for (const std::string& secret : {token, std::string("new-secret"), std::string("old-secret")})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_P(PasswordResetTest, LinksExpireAfterAnHourAndBadTokensOpenNothing) {
  ASSERT_EQ(stringForKey(call("tavemo.kx.register", {{"email", "reset@example.com"}, {"password", "old-secret"}}),
                         "status"),
            "success");
  ASSERT_EQ(stringForKey(iforget("reset@example.com"), "status"), "success");
  std::string mail = readFile(mails().at(0));
  std::string token = mail.substr(mail.find("token=") + 6, 32);
  env.clock().advanceBy(3601);
  // iforget() moved the clock by 1 after its request, so this form arrives at least 3602 seconds
  // after the mail was made.
  EXPECT_NE(postForm({{"token", token}, {"password", "new-secret"}, {"repassword", "new-secret"}}).find("链接已经失效"),
            std::string::npos);
  for (const char* bad : {"", "short", "\"><script>x</script>AAAAAAAAAAAAAAAAAAAAAAAA"}) {
    auto page = client->Get((std::string("/user/reset?token=") + bad).c_str());
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("链接已经失效"), std::string::npos) << bad;
    EXPECT_EQ(page->body.find("<script>"), std::string::npos);
  }
  EXPECT_EQ(login("old-secret"), "success");
}

TEST_P(PasswordResetTest, FailuresSayWhyInStatusNo) {
  ASSERT_EQ(stringForKey(call("tavemo.kx.register", {{"email", "reset@example.com"}, {"password", "old-secret"}}),
                         "status"),
            "success");
  struct Case {
    const char* email;
    const char* statusNo;
    const char* message;
  } cases[] = {
      {"nobody@example.com", "-1", "这个电子邮箱还没有注册"},
      {"not an address", "-1", "电子邮箱格式不正确，请检查后重新输入"},
      {"", "-1", "请输入电子邮箱"},
  };
  for (const auto& c : cases) {
    Json p = iforget(c.email);
    EXPECT_EQ(stringForKey(p, "status"), "failure") << c.email;
    EXPECT_EQ(stringForKey(p, "status_no"), c.statusNo) << c.email;
    EXPECT_EQ(stringForKey(p, "status_msg"), c.message) << c.email;
  }
  EXPECT_TRUE(mails().empty());

  // An outbox that cannot be written: the mail was not sent, and no link was left behind.
  writeFile(outbox(), "a file where the folder should be");
  Json p = iforget("reset@example.com");
  // "0" marks a mail that could not be delivered, unlike the "-1" of an unusable address above and
  // the "1" of a mail sent.
  EXPECT_EQ(stringForKey(p, "status_no"), "0");
  EXPECT_EQ(stringForKey(p, "status_msg"), "邮件没有发出去，请稍后再试");
  auto rows = server->database().query("SELECT COUNT(*) AS n FROM password_resets");
  EXPECT_EQ(rows->front().at("n"), "0");
}

INSTANTIATE_TEST_SUITE_P(Engines, PasswordResetTest, allEngines(), engineName);

}  // namespace
}  // namespace tavemo::test
