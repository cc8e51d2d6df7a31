// The sync path against the real local server, with faults injected between app and server.
// Every case ends with a clean second run that converges: each local edit on the server
// exactly once, every mark cleared, temporary ids replaced by the server's.

#include "account/DataUploadAllOperation.h"
#include "account/ServerRefusal.h"
#include "account/Relations.h"
#include "platform/foundation/Analytics.h"
#include "platform/http/HttpClient.h"
#include "shopping/Todo.h"
#include "tests/account/SyncFixture.h"

namespace tavemo::test {
namespace {

using Fault = FaultProxy::Fault;

// Each test makes the same offline edits, syncs once, usually with a fault on the POST, and looks
// at both sides before a clean run. local() reads the app's tables and remote() the server's, and
// the number of marks tells whether an acknowledgement was applied.
class SyncFaultTest : public SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    use("phone");
    uid = signIn("mei@example.com", "secret-123", true);
    ASSERT_FALSE(uid.empty());
  }

  // The user's own profile, a member added offline with an exam, and a shopping item.
  void editOffline() {
    dao& db = *dao::getInstance();
    // This update goes straight to the table, so the mark must be set by hand. addToDB sets it for
    // the member.
    db.update("user", {{"name", "梅"}, {"birthday", "19800301"}, {"has_local_change", "1"}}, {{"uid", uid}});
    Relations mother;
    mother.setUid(uid);
    mother.setRid(Relations::getNextRidCounter());
    mother.setName("妈妈");
    mother.setBirthday("19550101");
    mother.setTizhi("B");
    // The exam below refers to its member by the literal "1000", so the counter has to start
    // there.
    ASSERT_EQ(mother.rid(), "1000");
    ASSERT_GT(mother.addToDB(), 0);
    // The two 1000s are separate numbers: id is the exam's own temporary id, rid points to the
    // member.
    ASSERT_GT(db.insertInto("exam", {{"id", "1000"}, {"uid", uid}, {"rid", "1000"}, {"tizhi", "B"}, {"age", "70"},
                                     {"detail", "1:2,2:3"}, {"detail_score", "B:60"}, {"has_local_change", "1"}}),
              0);
    ASSERT_GT(Todo::getInstance()->addNew("土豆2斤"), 0);
  }

  // Gives 4 after editOffline, one row from each table, and 0 once everything is acknowledged.
  int marked() {
    int count = 0;
    for (const char* table : {"user", "relations", "exam", "todo"})
      count += static_cast<int>(local(std::string("SELECT * FROM ") + table + " WHERE has_local_change = '1'").size());
    return count;
  }

  // The server picks the final ids, so both sides are compared with each other and not with
  // constants. The counts of one matter as much: a row sent twice and stored twice would show up
  // here.
  void expectConverged() {
    auto account = remote("SELECT * FROM accounts WHERE uid = ?", {uid});
    ASSERT_EQ(account.size(), 1u);
    EXPECT_EQ(account[0]["name"], "梅");
    EXPECT_EQ(account[0]["birth"], "19800301");
    auto members = remote("SELECT * FROM members WHERE uid = ?", {uid});
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0]["name"], "妈妈");
    auto exams = remote("SELECT * FROM exams WHERE uid = ?", {uid});
    ASSERT_EQ(exams.size(), 1u);
    // The exam was uploaded with the temporary member id 1000; the server must have translated it
    // to the id it gave the member.
    EXPECT_EQ(exams[0]["rid"], members[0]["rid"]);
    EXPECT_EQ(remote("SELECT * FROM shopping_items WHERE uid = ?", {uid}).size(), 1u);

    EXPECT_EQ(marked(), 0);
    Rows mother = local("SELECT * FROM relations");
    ASSERT_EQ(mother.size(), 1u);
    EXPECT_EQ(mother[0]["rid"], members[0]["rid"]);
    Rows exam = local("SELECT * FROM exam");
    ASSERT_EQ(exam.size(), 1u);
    EXPECT_EQ(exam[0]["id"], exams[0]["examid"]);
    EXPECT_EQ(exam[0]["rid"], members[0]["rid"]);
    EXPECT_EQ(local("SELECT * FROM user")[0]["name"], "梅");
  }

  std::string uid;
};

TEST_F(SyncFaultTest, ACleanRunUploadsRenumbersAndDownloads) {
  editOffline();
  ASSERT_EQ(marked(), 4);
  sync();
  expectConverged();
  // With nothing marked a run posts nothing but still downloads.
  int posts = proxy->forwarded("POST"), gets = proxy->forwarded("GET");
  sync();
  EXPECT_EQ(proxy->forwarded("POST"), posts);
  // A run makes exactly one GET, whether or not there was something to upload.
  EXPECT_EQ(proxy->forwarded("GET"), gets + 1);
  expectConverged();
}

TEST_F(SyncFaultTest, AConnectionCutBeforeThePostKeepsTheMarks) {
  editOffline();
  proxy->setFault("POST", Fault::CutBeforeForward);
  sync();
  proxy->clearFault();
  // Proves that the fault really struck; otherwise the test could pass without exercising it.
  // Asking for at least one leaves room for repeated attempts.
  EXPECT_GE(proxy->faultsApplied(), 1);
  EXPECT_EQ(marked(), 4);
  EXPECT_TRUE(remote("SELECT * FROM members WHERE uid = ?", {uid}).empty());
  sync();
  expectConverged();
}

// The server has stored the rows, but the app still has its marks and sends them all again under
// the temporary ids. The server must recognise them, or expectConverged would find two members.
TEST_F(SyncFaultTest, AnAnswerNeverReadIsNotAppliedTwice) {
  editOffline();
  proxy->setFault("POST", Fault::DropAnswer);
  sync();
  proxy->clearFault();
  ASSERT_GE(proxy->faultsApplied(), 1);
  EXPECT_EQ(remote("SELECT * FROM members WHERE uid = ?", {uid}).size(), 1u);  // the server did apply it
  EXPECT_EQ(local("SELECT * FROM relations WHERE has_local_change = '1'").size(), 1u);
  sync();
  expectConverged();
}

// Removed before she ever reached the server, then an upload whose answer is lost: the download
// brings the server's copy beside the row under the device's id, and the next acknowledgement
// makes them one row, marked no more.
TEST_F(SyncFaultTest, AMemberRemovedBeforeHerFirstUploadWhoseAnswerWasLostEndsAsOneRow) {
  editOffline();
  dao::getInstance()->update("relations", {{"status", "0"}}, {{"uid", uid}, {"rid", "1000"}});
  proxy->setFault("POST", Fault::DropAnswer);
  sync();
  proxy->clearFault();
  ASSERT_GE(proxy->faultsApplied(), 1);
  sync();
  sync();
  EXPECT_EQ(marked(), 0);
  auto members = remote("SELECT * FROM members WHERE uid = ?", {uid});
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0]["status"], "0");
  Rows here = local("SELECT * FROM relations");
  ASSERT_EQ(here.size(), 1u);
  EXPECT_EQ(here[0]["rid"], members[0]["rid"]);
  EXPECT_EQ(here[0]["status"], "0");
  for (const RowMap& exam : local("SELECT * FROM exam")) EXPECT_EQ(exam.at("rid"), members[0]["rid"]);
}

TEST_F(SyncFaultTest, TheSameUploadSentAgainAfterItsAnswerWasLostGetsTheFirstAnswer) {
  editOffline();
  // The request the app is about to post, as it will post it.
  const std::string usecret = remote("SELECT usecret FROM accounts WHERE uid = ?", {uid}).at(0)["usecret"];
  DataUploadAllOperation pending(uid, usecret, dao::getInstance()->databasePath());
  const std::string url = pending.makeURL();
  const platform::http::FormFields fields = pending.collectFields();
  proxy->setFault("POST", Fault::DropAnswer);
  sync();
  proxy->clearFault();
  ASSERT_GE(proxy->faultsApplied(), 1);
  // Meanwhile another device renames the member; then a front end sends the lost request again.
  ASSERT_TRUE(server->database().execute("UPDATE members SET name = '母亲' WHERE uid = ?", {uid}));
  platform::http::Request again(url);
  platform::http::Outcome outcome = platform::http::HttpClient::shared().postFormSync(again, fields);
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.response.body, proxy->withheldAnswer());
  auto members = remote("SELECT name FROM members WHERE uid = ?", {uid});
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0]["name"], "母亲") << "the upload is not applied a second time";
  pending.requestFinished(outcome.response.body);
  EXPECT_EQ(marked(), 0);
}

TEST_F(SyncFaultTest, ATruncatedAnswerIsNotApplied) {
  editOffline();
  proxy->setFault("POST", Fault::TruncateAnswer);
  sync();
  proxy->clearFault();
  ASSERT_GE(proxy->faultsApplied(), 1);
  // All four marks remain, so not even the readable beginning of the answer was used.
  EXPECT_EQ(marked(), 4);
  sync();
  expectConverged();
}

TEST_F(SyncFaultTest, AMalformedAnswerBodyIsNotApplied) {
  editOffline();
  // The body arrives complete as a response but ends in the middle of the member's entry, so the
  // error lies in the JSON and not in the transfer.
  proxy->setFault("POST", Fault::ReplaceAnswer, R"({"status":"success","data":{"relations":{"1000":{"rid":)");
  sync();
  proxy->clearFault();
  ASSERT_GE(proxy->faultsApplied(), 1);
  EXPECT_EQ(marked(), 4);
  EXPECT_EQ(platform::Analytics::shared().errors("-1003").size(), 1u);
  sync();
  expectConverged();
}

TEST_F(SyncFaultTest, AServerFailureIsShownAndTheRowsGoAgain) {
  editOffline();
  std::vector<std::string> shown;
  bool onMain = true;
  ServerRefusal::setAlertPresenter([&](const std::string& title, const std::string& button) {
    onMain = onMain && platform::RunLoop::main().isMainThread();
    shown.push_back(title + "|" + button);
  });
  proxy->setFault("POST", Fault::ReplaceAnswer, R"({"status":"failure","status_msg":"服务器正在维护"})");
  sync();
  proxy->clearFault();
  platform::RunLoop::main().runUntilIdle();
  ServerRefusal::setAlertPresenter(nullptr);
  EXPECT_EQ(shown, (std::vector<std::string>{"服务器正在维护|知道了"}));
  EXPECT_TRUE(onMain);
  auto errors = platform::Analytics::shared().errors("-1003");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "DataUploadAllOperation ERROR:服务器正在维护");
  EXPECT_EQ(marked(), 4);
  sync();
  expectConverged();
}

TEST_F(SyncFaultTest, AStopBetweenTwoAcknowledgementUpdatesConvergesInAFreshInstance) {
  editOffline();
  // The answer is kept from the app, then applied only up to the members, as if the process
  // had stopped right after that update.
  proxy->setFault("POST", Fault::DropAnswer);
  sync();
  proxy->clearFault();
  auto answer = parseJson(proxy->withheldAnswer());
  ASSERT_TRUE(answer) << proxy->withheldAnswer();
  const Json& ack = (*answer)["data"];
  {
    dao db(dao::getInstance()->databasePath());
    RowMap user;
    KindRows members;
    ASSERT_TRUE(User::detectUserLocalChange(user, db, uid));
    ASSERT_TRUE(Relations::detectUserLocalChange(members, db, uid));
    DataUploadAllOperation::acknowledgeUser(ack["user"], user, db, uid);
    DataUploadAllOperation::acknowledgeRelations(ack["relations"], members, db, uid);
  }
  EXPECT_EQ(local("SELECT * FROM relations WHERE has_local_change = '1'").size(), 0u);
  EXPECT_EQ(local("SELECT * FROM exam WHERE id = '1000' AND has_local_change = '1'").size(), 1u);

  use("phone");  // a fresh app instance on the same files
  sync();
  expectConverged();
}

TEST_F(SyncFaultTest, AnAnswerThatIsNotTheAccountsChangesNothingAndTheRowsGoToTheNextServer) {
  // The user's edit and 29 more marked rows: members, their exams, shopping items.
  dao& db = *dao::getInstance();
  db.update("user", {{"name", "梅"}, {"has_local_change", "1"}}, {{"uid", uid}});
  for (int i = 0; i < 5; ++i) {
    Relations member;
    member.setUid(uid);
    member.setRid(Relations::getNextRidCounter());
    member.setName("家人" + std::to_string(i));
    member.setTizhi("B");
    ASSERT_GT(member.addToDB(), 0);
    for (int j = 0; j < 2; ++j)
      ASSERT_GT(db.insertInto("exam", {{"id", std::to_string(1000 + 2 * i + j)}, {"uid", uid}, {"rid", member.rid()},
                                       {"tizhi", "B"}, {"detail", "1:2"}, {"has_local_change", "1"}}),
                0);
  }
  for (int i = 0; i < 14; ++i) ASSERT_GT(Todo::getInstance()->addNew("菜" + std::to_string(i)), 0);
  ASSERT_EQ(marked(), 30);
  const Rows userBefore = local("SELECT * FROM user");

  // Both the upload's answer and the download's name the account but hold nothing else.
  proxy->setFault("", Fault::ReplaceAnswer, R"({"status":"success","data":{"user":{"uid":")" + uid + R"("}}})");
  sync();
  proxy->clearFault();
  ASSERT_EQ(proxy->faultsApplied(), 2);
  EXPECT_EQ(marked(), 30);
  EXPECT_EQ(local("SELECT * FROM user"), userBefore);

  const int posts = proxy->forwarded("POST");
  sync();
  EXPECT_EQ(proxy->forwarded("POST"), posts + 1);
  EXPECT_EQ(marked(), 0);
  EXPECT_EQ(remote("SELECT * FROM members WHERE uid = ?", {uid}).size(), 5u);
  EXPECT_EQ(remote("SELECT * FROM exams WHERE uid = ?", {uid}).size(), 10u);
  EXPECT_EQ(remote("SELECT * FROM shopping_items WHERE uid = ?", {uid}).size(), 14u);
  EXPECT_EQ(remote("SELECT name FROM accounts WHERE uid = ?", {uid}).at(0)["name"], "梅");
  Rows user = local("SELECT * FROM user");
  ASSERT_EQ(user.size(), 1u);
  EXPECT_EQ(user[0]["name"], "梅");
  EXPECT_EQ(user[0]["password"], userBefore[0].at("password"));
}

}  // namespace
}  // namespace tavemo::test
