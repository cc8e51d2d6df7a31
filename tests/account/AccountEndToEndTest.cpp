// Login, registration, download and logout against the real local server on loopback.

#include <filesystem>

#include "account/DataUploadProcessor.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/account/SyncFixture.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;

// Adds nothing of its own; the server, proxy, endpoint and helper calls used below come from the
// fixture.
class AccountEndToEndTest : public SyncFixture {};

// The last argument of signIn is true to register and false to log in; both must end with the same
// uid.
TEST_F(AccountEndToEndTest, RegisterThenLogInOnASecondDeviceAndDownload) {
  use("phone");
  std::string uid = signIn("mei@example.com", "secret-123", true);
  ASSERT_FALSE(uid.empty());
  Rows mine = local("SELECT * FROM user");
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0]["uid"], uid);
  // What is stored is 32 characters long, not the ten that were typed.
  EXPECT_EQ(mine[0]["password"].size(), 32u);
  EXPECT_EQ(mine[0]["has_local_change"], "0");

  use("tablet");
  ASSERT_EQ(signIn("mei@example.com", "secret-123", false), uid);
  Rows theirs = local("SELECT * FROM user");
  ASSERT_EQ(theirs.size(), 1u);
  // Login must leave the same stored value on the second device as registration did on the first.
  EXPECT_EQ(theirs[0]["password"], mine[0]["password"]);
  EXPECT_EQ(theirs[0]["birthday"], "0");
  EXPECT_EQ(theirs[0]["tizhi"], "N");

  // The download is signed as the account and merges without warnings.
  auto download = exchange({{"userid", uid}}, [](DataTransmitter& t) { t.startDownload(); });
  // value_or(false) makes an exchange that never finished count as a failure.
  ASSERT_TRUE(download->finished.value_or(false)) << (download->map ? download->map->dump() : "");
  EXPECT_EQ((*download->map)["warnings"], Json::array());
  EXPECT_FALSE(local("SELECT * FROM disease_list").empty());

  // A wrong password is the server's refusal, with its text for the screen.
  auto wrong = exchange({{"email", "mei@example.com"}, {"password", "nope-nope"}},
                        [](DataTransmitter& t) { t.startLogin(); });
  // Here the default is true, so a missing answer cannot pass for a refusal. The assertion also
  // stops the test before the map is read.
  ASSERT_FALSE(wrong->finished.value_or(true));
  EXPECT_EQ((*wrong->map)["serverValidation"], "failedATstep");
  EXPECT_FALSE(stringForKey(*wrong->map, "status_msg").empty());
}

TEST_F(AccountEndToEndTest, ADownloadOfAnotherAccountIsRefused) {
  use("phone");
  std::string mine = signIn("mei@example.com", "secret-123", true);
  use("other");
  // This device gets an account of its own, so the refusal below is about asking for a different
  // one and not about having nobody signed in.
  ASSERT_FALSE(signIn("lan@example.com", "secret-456", true).empty());
  ASSERT_FALSE(mine.empty());
  // This device does not hold that account's secret: the download cannot be signed as it.
  auto r = exchange({{"userid", mine}}, [](DataTransmitter& t) { t.startDownload(); });
  EXPECT_FALSE(r->finished.value_or(true));
  // The refusal must also leave no trace of the other account in the local table.
  EXPECT_TRUE(local("SELECT * FROM user WHERE uid = '" + mine + "'").empty());
}

TEST_F(AccountEndToEndTest, ACorruptLocalDatabaseComesBackAfterLogin) {
  use("phone");
  std::string uid = signIn("mei@example.com", "secret-123", true);
  ASSERT_FALSE(uid.empty());
  platform::Environment::current().setObject<dao>(nullptr);  // the database is closed
  fs::path file = platform::AppFolders::current().documents / "tavemo.db";
  // 8192 equal bytes carry no SQLite header, so the first query of the launch check fails and the
  // file counts as Broken.
  writeFile(file, std::string(8192, '\x5a'));

  ASSERT_EQ(dao::prepareDatabase(2), dao::Health::Replaced);
  // The replacement is a copy of the shipped database, so the version step is run on it before
  // anyone logs in.
  dao::getInstance()->DBVersionUpdateTo("2");
  // The earlier user row went away with the file that was moved aside; the login below has to
  // bring it back from the server.
  EXPECT_TRUE(local("SELECT * FROM user").empty());
  ASSERT_EQ(signIn("mei@example.com", "secret-123", false), uid);
  EXPECT_EQ(local("SELECT * FROM user WHERE uid = '" + uid + "'").size(), 1u);
}

TEST_F(AccountEndToEndTest, DownloadsKeepLocalEditsAndAnEmptyCatalogueChangesNothing) {
  use("phone");
  std::string uid = signIn("mei@example.com", "secret-123", true);
  ASSERT_FALSE(uid.empty());
  // 'then' is a marker value: the download should overwrite lastactive while leaving the edited
  // name alone.
  dao::getInstance()->execute("UPDATE user SET name = '本机', lastactive = 'then', has_local_change = '1'");
  // Both sides now hold a different name for the same account, so the result shows which one wins.
  ASSERT_TRUE(server->database().execute("UPDATE accounts SET name = '别处' WHERE uid = ?", {uid}));
  ASSERT_TRUE(server->database().execute("DELETE FROM disease_list"));
  std::size_t catalogue = local("SELECT * FROM disease_list").size();
  // With an empty local catalogue the final comparison would be 0 against 0 and prove nothing.
  ASSERT_GT(catalogue, 0u);

  auto r = exchange({{"userid", uid}}, [](DataTransmitter& t) { t.startDownload(); });
  ASSERT_TRUE(r->finished.value_or(false));
  Rows user = local("SELECT * FROM user");
  EXPECT_EQ(user[0]["name"], "本机");
  // A changed lastactive shows the row really was merged and not just skipped, which would also
  // have kept the name.
  EXPECT_NE(user[0]["lastactive"], "then");
  EXPECT_EQ(user[0]["has_local_change"], "1");
  EXPECT_EQ(local("SELECT * FROM disease_list").size(), catalogue);
}

TEST_F(AccountEndToEndTest, RegisteringAnAccountThisDeviceAlreadyHoldsFails) {
  use("phone");
  std::string first = signIn("mei@example.com", "secret-123", true);
  ASSERT_FALSE(first.empty());
  use("tablet");
  // The id the server hands out next is already on this device.
  std::string next = std::to_string(std::stoll(first) + 1);
  // insertInto answers 0 when nothing was added, so this confirms the clash is in place: if the
  // first uid is 7, the planted row holds 8.
  ASSERT_GT(dao::getInstance()->insertInto("user", {{"uid", next}, {"name", "旧"}}), 0);
  auto r = exchange({{"email", "lan@example.com"}, {"password", "secret-456"}},
                    [](DataTransmitter& t) { t.startRegister(); });
  ASSERT_FALSE(r->finished.value_or(true));
  EXPECT_EQ((*r->map)["errors"], Json::array({"register user table had errors"}));
  // The failed registration must not overwrite the row that was already there.
  EXPECT_EQ(local("SELECT * FROM user")[0]["name"], "旧");
}

TEST_F(AccountEndToEndTest, APasswordResetAnswerGoesToTheScreenAndTheMailToTheOutbox) {
  use("phone");
  ASSERT_FALSE(signIn("mei@example.com", "secret-123", true).empty());
  auto r = exchange({{"email", "mei@example.com"}}, [](DataTransmitter& t) { t.startIForgot(); });
  ASSERT_TRUE(r->finished.value_or(false));
  ASSERT_TRUE(r->map);
  EXPECT_EQ(stringForKey(*r->map, "status"), "success") << r->map->dump();
  fs::path outbox = env.root() / "server" / "outbox";
  ASSERT_TRUE(fs::is_directory(outbox));
  // Counted before the unknown address is tried, so the one file belongs to the known account.
  EXPECT_EQ(std::distance(fs::directory_iterator(outbox), fs::directory_iterator()), 1);

  // An unknown address is still an answer for the screen to read, not a transport failure.
  auto unknown = exchange({{"email", "nobody@example.com"}}, [](DataTransmitter& t) { t.startIForgot(); });
  // `finished` only says that an answer arrived; the outcome for the user is in `status`.
  ASSERT_TRUE(unknown->finished.value_or(false));
  EXPECT_EQ(stringForKey(*unknown->map, "status"), "failure");
}

TEST_F(AccountEndToEndTest, LogoutWithTheServerGoneStillLogsOut) {
  use("phone");
  std::string uid = signIn("mei@example.com", "secret-123", true);
  ASSERT_FALSE(uid.empty());
  dao::getInstance()->execute("UPDATE user SET name = '梅', has_local_change = '1'");
  // Read while the server still runs, so the endpoint can be pointed at a port where it no longer
  // listens.
  int port = server->port();
  proxy.reset();
  server->stop();
  endpoint = "http://127.0.0.1:" + std::to_string(port);
  use("phone");

  int flips = 0;
  auto observation = platform::NotificationCenter::defaultCenter().addObserver(
      "flipToLoginViewController", [&](const platform::Notification&) { ++flips; });
  auto processor = std::make_shared<DataUploadProcessor>();
  processor->start();
  processor->operationQueue().waitUntilAllOperationsAreFinished();
  // Waiting for the queue may not be enough for the notification to arrive, so the main run loop
  // is turned until it does, with a limit of 30.
  EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return flips > 0; }, 30));
  EXPECT_FALSE(User::isAlreadyLoggedIn());
  // The change that could not go stays marked for the next login.
  EXPECT_EQ(local("SELECT has_local_change FROM user")[0]["has_local_change"], "1");
}

}  // namespace
}  // namespace tavemo::test
