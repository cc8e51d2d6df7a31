/*
 * Checks registration, login, the lockout after repeated wrong passwords and the download of an
 * account's data against a running server, once for each database engine. The tests send signed
 * URLs and compare the status and the exact Chinese message in the JSON answer; some also read or
 * fill the database tables directly. An account has to be registered first, because that answer
 * supplies the uid and usecret with which its download is signed. Time comes from the
 * environment's clock, which the request helpers move on by one second per call, so the lockout
 * waits can be worked out to the second.
 */
#include <algorithm>
#include <thread>
#include <vector>

#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

// The helpers build on call(), except loginFrom(), which needs settings for another device and so
// repeats the step of the clock itself. Tests that compare lockout times must count that one
// second per request.
class AccountTest : public EngineServerFixture {
 protected:
  // The defaults "0" and "0" stand for nobody signed in: registration and login use them, and a
  // download sent with them is answered with "请先登录".
  Json call(const std::string& method, const std::vector<std::pair<std::string, std::string>>& parameters,
            const std::string& uid = "0", const std::string& usecret = "0") {
    // The URL is signed before the clock moves, so the server receives a request that is already
    // one second old.
    const std::string url = signedUrl(method, parameters, uid, usecret);
    // The next call is a request of its own, not a repeat of this one signed in the same second.
    env.clock().advanceBy(1);
    return answer(url);
  }
  Json registerAccount(const std::string& email, const std::string& password) {
    return call("tavemo.kx.register", {{"email", email}, {"password", password}});
  }
  Json login(const std::string& email, const std::string& password) {
    return call("tavemo.kx.login", {{"email", email}, {"password", password}});
  }
  // Same login from a named device, so that failures can be counted for one device apart from
  // another. The password and address may be the same as in login(); only the device differs.
  Json loginFrom(const std::string& device, const std::string& email, const std::string& password) {
    HiRequest r(clientSettingsFor(*server, device, "Linux x86_64,6.1"));
    r.setMethod("tavemo.kx.login");
    r.setParameterForKey("email", email);
    r.setParameterForKey("password", password);
    r.makeURL();
    env.clock().advanceBy(1);
    return answer(r.url());
  }
  // A failed query gives "?", which matches no expected count, so the comparison fails instead of
  // reading a missing row.
  std::string accountCount() {
    auto rows = server->database().query("SELECT COUNT(*) AS n FROM accounts");
    return rows ? rows->front().at("n") : "?";
  }
};

std::string statusOf(const Json& p) { return stringForKey(p, "status"); }
std::string messageOf(const Json& p) { return stringForKey(p, "status_msg"); }

TEST_P(AccountTest, RegistrationAndLoginAnswerTheSameAccountAndKeepOnlyASaltedHash) {
  Json registered = registerAccount("Xiao.Ming@example.com", "secret-123");
  ASSERT_EQ(statusOf(registered), "success") << jsonText(registered);
  const Json& user = registered["data"]["user"];
  const std::string uid = stringForKey(user, "uid");
  const std::string usecret = stringForKey(user, "usecret");
  EXPECT_FALSE(uid.empty());
  EXPECT_EQ(usecret.size(), 32u);
  EXPECT_EQ(stringForKey(user, "branch_uname"), "Xiao.Ming@example.com");
  EXPECT_EQ(stringForKey(user, "tizhi"), "N");
  EXPECT_EQ(stringForKey(user, "birth"), "0");
  for (const char* key : {"name", "diseases", "gender", "city", "province"}) EXPECT_TRUE(user.contains(key)) << key;
  // "tizhi" appears twice in the answer: as a letter inside "user" and here as a list. A new
  // account must get both lists as empty arrays, not have them left out.
  EXPECT_TRUE(registered["data"]["relation"].is_array() && registered["data"]["relation"].empty());
  EXPECT_TRUE(registered["data"]["tizhi"].is_array() && registered["data"]["tizhi"].empty());
  const Json& diseases = registered["data"]["diseaselist"];
  ASSERT_TRUE(diseases.is_array() && !diseases.empty());
  EXPECT_EQ(stringForKey(diseases[0], "disease_id"), "1");
  EXPECT_EQ(stringForKey(diseases[0], "disease_name"), "高血压");
  EXPECT_TRUE(diseases[0].contains("disease_parent_id") && diseases[0].contains("note"));

  // Logging in, with the address in other letter case, answers the same account and secret.
  Json again = login("xiao.ming@EXAMPLE.com", "secret-123");
  ASSERT_EQ(statusOf(again), "success") << jsonText(again);
  EXPECT_EQ(stringForKey(again["data"]["user"], "uid"), uid);
  EXPECT_EQ(stringForKey(again["data"]["user"], "usecret"), usecret);

  // Only a salted slow hash is stored; the same password for two accounts hashes apart.
  ASSERT_EQ(statusOf(registerAccount("other@example.com", "secret-123")), "success");
  auto rows = server->database().query("SELECT * FROM accounts ORDER BY uid");
  ASSERT_TRUE(rows && rows->size() == 2u);
  for (const auto& row : *rows) {
    for (const auto& [column, value] : row) EXPECT_EQ(value.find("secret-123"), std::string::npos) << column;
    EXPECT_EQ(row.at("password_salt").size(), 32u);
    EXPECT_EQ(row.at("password_hash").size(), 64u);
    // This test does not call restartWithCheapHashing(), unlike the lockout tests, so the
    // iteration count checked here is the one the fixture's server starts with.
    EXPECT_EQ(row.at("password_iterations"), "100000");
  }
  EXPECT_NE((*rows)[0].at("password_salt"), (*rows)[1].at("password_salt"));
  EXPECT_NE((*rows)[0].at("password_hash"), (*rows)[1].at("password_hash"));
  EXPECT_NE((*rows)[0].at("usecret"), (*rows)[1].at("usecret"));

  // The server is stopped before its log is read, so no line can be added after the search.
  server->stop();
  std::string log = readFile(env.root() / "server" / "server.log");
  EXPECT_EQ(log.find("secret-123"), std::string::npos);
  EXPECT_EQ(log.find(usecret), std::string::npos);
}

TEST_P(AccountTest, BadRegistrationsAndLoginsFailWithATextAPersonCanActOn) {
  ASSERT_EQ(statusOf(registerAccount("taken@example.com", "secret-123")), "success");
  struct Case {
    const char* method;
    std::string email, password;
    const char* message;
  } cases[] = {
      {"tavemo.kx.register", "", "secret-123", "请输入电子邮箱"},
      {"tavemo.kx.register", "no-at-sign.example.com", "secret-123", "电子邮箱格式不正确，请检查后重新输入"},
      {"tavemo.kx.register", std::string(250, 'a') + "@example.com", "secret-123", "电子邮箱格式不正确，请检查后重新输入"},
      {"tavemo.kx.register", "new@example.com", "12345", "密码至少需要6位"},
      {"tavemo.kx.register", "new@example.com", std::string(129, 'p'), "密码太长了，请不要超过128个字符"},
      {"tavemo.kx.register", "TAKEN@example.com", "another-1", "这个电子邮箱已经注册过了，请直接登录"},
      {"tavemo.kx.login", "", "secret-123", "请输入电子邮箱"},
      {"tavemo.kx.login", "taken@example.com", "", "请输入密码"},
      {"tavemo.kx.login", "taken@", "secret-123", "电子邮箱格式不正确，请检查后重新输入"},
      {"tavemo.kx.login", "nobody@example.com", "secret-123", "这个电子邮箱还没有注册，请先注册"},
      {"tavemo.kx.login", "taken@example.com", "secret-124", "密码错误，请重新输入"},
  };
  for (const auto& c : cases) {
    Json p = call(c.method, {{"email", c.email}, {"password", c.password}});
    EXPECT_EQ(statusOf(p), "failure") << c.method << " " << c.email;
    EXPECT_EQ(messageOf(p), c.message) << c.method << " " << c.email;
  }
  // Only the account registered at the start exists; a refused registration must not leave a row
  // behind.
  EXPECT_EQ(accountCount(), "1");
}

TEST_P(AccountTest, RepeatedFailedLoginsLockTheAddressForAWhileOnTheServersClock) {
  restartWithCheapHashing();
  ASSERT_EQ(statusOf(registerAccount("lock@example.com", "secret-123")), "success");
  // The four failures come 61 seconds apart, one second from login() and sixty from here, close
  // enough together to be counted as one series.
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(messageOf(login("lock@example.com", "wrong-" + std::to_string(i))), "密码错误，请重新输入") << i;
    env.clock().advanceBy(60);
  }
  // The fifth failure already gets the lockout message instead of the one for a wrong password.
  EXPECT_EQ(messageOf(login("lock@example.com", "wrong-5")), "密码错误次数太多，请15分钟后再试");
  // Locked: even the right password is refused, and the wait shrinks with the clock.
  EXPECT_EQ(messageOf(login("lock@example.com", "secret-123")), "密码错误次数太多，请15分钟后再试");
  // If the fifth failure is at second 0, the refused login above comes at second 1 with 899
  // seconds left, which is rounded up to 15 minutes. Adding 841 seconds and the helper's one
  // brings the next login to second 843, with 57 seconds left, shown as 1 minute.
  env.clock().advanceBy(14 * 60 + 1);
  EXPECT_EQ(messageOf(login("LOCK@example.com", "secret-123")), "密码错误次数太多，请1分钟后再试");
  // Other addresses are not affected.
  ASSERT_EQ(statusOf(registerAccount("free@example.com", "secret-123")), "success");
  EXPECT_EQ(statusOf(login("free@example.com", "secret-123")), "success");

  // Two more calls have brought the time to second 845; with these 60 and the helper's one the
  // login arrives at second 906, past the 900 of the lockout.
  env.clock().advanceBy(60);
  EXPECT_EQ(statusOf(login("lock@example.com", "secret-123")), "success");
  // A success forgets the earlier failures: four more do not lock.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(messageOf(login("lock@example.com", "wrong")), "密码错误，请重新输入");
  // This success also clears the four failures, so the loop below starts from none.
  EXPECT_EQ(statusOf(login("lock@example.com", "secret-123")), "success");

  // Failures spread wider than the window never add up to a lockout.
  for (int i = 0; i < 8; ++i) {
    // Each round takes 241 seconds, so five failures in a row span 4 × 241 = 964 seconds. The test
    // holds only while the counting window is shorter than that.
    EXPECT_EQ(messageOf(login("lock@example.com", "wrong")), "密码错误，请重新输入") << i;
    env.clock().advanceBy(4 * 60);
  }
}

TEST_P(AccountTest, TheOwnerLogsInFromTheirOwnDeviceWhileAGuessersFailuresMount) {
  restartWithCheapHashing();
  ASSERT_EQ(statusOf(registerAccount("owner@example.com", "secret-123")), "success");
  // Guesses 1 to 4 are told the password is wrong, 5 to 8 that the device is locked. They are one
  // second apart, so even the eighth has 897 seconds left and still reads 15 minutes.
  for (int i = 1; i <= 8; ++i)
    EXPECT_EQ(messageOf(loginFrom("GUESSER", "owner@example.com", "guess-" + std::to_string(i))),
              i < 5 ? "密码错误，请重新输入" : "密码错误次数太多，请15分钟后再试")
        << i;
  EXPECT_EQ(statusOf(loginFrom("OWNER-PHONE", "owner@example.com", "secret-123")), "success");
  // The owner's success must not clear the failures counted for the other device, so even the
  // right password is refused there.
  EXPECT_EQ(messageOf(loginFrom("GUESSER", "owner@example.com", "secret-123")), "密码错误次数太多，请15分钟后再试")
      << "the guessing device stays locked out";
}

TEST_P(AccountTest, AttemptsMadeAtTheSameTimeGetNoMoreThanTheAllowance) {
  restartWithCheapHashing();
  ASSERT_EQ(statusOf(registerAccount("burst@example.com", "secret-123")), "success");
  std::vector<std::string> urls;
  // Each guess has its own password, because the clock stands still here and identical URLs signed
  // in the same second would count as repeats of one request. All URLs are built before the
  // threads start, so the threads share no request object.
  for (int i = 0; i < 10; ++i) {
    HiRequest r = request("tavemo.kx.login");
    r.setParameterForKey("email", "burst@example.com");
    r.setParameterForKey("password", "guess-" + std::to_string(i));
    r.makeURL();
    urls.push_back(target(r.url()));
  }
  std::vector<std::string> messages(urls.size());
  std::vector<std::thread> threads;
  // Each thread has its own client, so the requests can overlap at the server. The index is
  // captured by value because the loop goes on changing it, and each thread writes only its own
  // slot of a vector that is already full size, so no lock is needed.
  for (std::size_t i = 0; i < urls.size(); ++i)
    threads.emplace_back([&, i] {
      httplib::Client own(server->baseUrl());
      own.set_url_encode(false);
      auto res = own.Get(urls[i].c_str());
      messages[i] = res ? messageOf(*parseJson(res->body)) : "no answer";
    });
  for (auto& t : threads) t.join();
  // Which guess comes first is left to chance, so only the totals are compared: four wrong
  // passwords, then the fifth failure and the five after it locked, 4 + 6 = 10. A server that
  // checked the count and recorded the failure in separate steps could let more than four through.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "密码错误，请重新输入"), 4);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "密码错误次数太多，请15分钟后再试"), 6);
}

TEST_P(AccountTest, TheDownloadIsOnlyForTheAccountItIsSignedWith) {
  Json a = registerAccount("a@example.com", "secret-123");
  Json b = registerAccount("b@example.com", "secret-456");
  const std::string uidA = stringForKey(a["data"]["user"], "uid"), secretA = stringForKey(a["data"]["user"], "usecret");
  const std::string uidB = stringForKey(b["data"]["user"], "uid");
  auto& db = server->database();
  auto rid = db.insert(
      "INSERT INTO members (uid, name, birthday, gender, tizhi, diseases, mobile, status, city, province) "
      "VALUES (?, '妈妈', '19550101', '2', 'B', '1,3', '139', '1', '杭州', '浙江')",
      {uidA});
  ASSERT_TRUE(rid);
  ASSERT_TRUE(db.insert(
      "INSERT INTO exams (uid, rid, age, gender, tizhi, jianyou, qingxiang, yxzhiliao, zuhe, total_score, "
      "detail_score, detail, add_time) VALUES (?, ?, '70', '2', 'B', 'C', 'D', 'B', 'BC', '30', 'A:50,B:60', "
      "'1:2,2:3', '2026-01-01 08:00:00 +0000')",
      {uidA, std::to_string(*rid)}));

  Json mine = call("tavemo.kx.mydata", {{"uid", uidA}}, uidA, secretA);
  ASSERT_EQ(statusOf(mine), "success") << jsonText(mine);
  EXPECT_EQ(stringForKey(mine["data"]["user"], "usecret"), secretA);
  ASSERT_EQ(mine["data"]["relation"].size(), 1u);
  Json member = mine["data"]["relation"][0];
  // The whole text is compared, so the order of the keys counts too, and the column "birthday" has
  // to come out as "birth".
  EXPECT_EQ(jsonText(member), "{\"uid\":\"" + uidA + "\",\"rid\":\"" + std::to_string(*rid) +
                                  "\",\"name\":\"妈妈\",\"birth\":\"19550101\",\"tizhi\":\"B\",\"gender\":\"2\","
                                  "\"mobile\":\"139\",\"diseases\":\"1,3\",\"status\":\"1\",\"city\":\"杭州\","
                                  "\"province\":\"浙江\"}");
  ASSERT_EQ(mine["data"]["tizhi"].size(), 1u);
  Json exam = mine["data"]["tizhi"][0];
  EXPECT_EQ(stringForKey(exam, "rid"), std::to_string(*rid));
  // "examid" is not among the inserted columns, so its value has to be given by the database.
  for (const char* key : {"examid", "uid", "age", "gender", "tizhi", "jianyou", "qingxiang", "yxzhiliao", "zuhe",
                          "total_score", "detail_score", "detail", "add_time"})
    EXPECT_FALSE(stringForKey(exam, key).empty()) << key;

  // The uid asked for and the uid signed with are separate, and both must fit. A valid signature
  // does not open another account, and leaving the uid out, as in the last case, is refused like
  // asking for someone else's. An unknown uid gets the same answer as a wrong secret, so the
  // answer does not tell which accounts exist.
  EXPECT_EQ(messageOf(call("tavemo.kx.mydata", {{"uid", uidB}}, uidA, secretA)), "只能下载自己的账户数据");
  EXPECT_EQ(messageOf(call("tavemo.kx.mydata", {{"uid", uidA}})), "请先登录");
  EXPECT_EQ(messageOf(call("tavemo.kx.mydata", {{"uid", uidB}}, uidB, secretA)), "用户验证失败，请重新登录");
  EXPECT_EQ(messageOf(call("tavemo.kx.mydata", {{"uid", "424242"}}, "424242", secretA)), "用户验证失败，请重新登录");
  EXPECT_EQ(messageOf(call("tavemo.kx.mydata", {}, uidA, secretA)), "只能下载自己的账户数据");
}

INSTANTIATE_TEST_SUITE_P(Engines, AccountTest, allEngines(), engineName);

}  // namespace
}  // namespace tavemo::test
