// Marks and member ids through whole syncs against the real local server: an edit made while
// an upload is in flight, a member removed and one of the same name added, and a download
// whose member matches a removed one by name.

#include "account/DataUploadAllOperation.h"
#include "account/Relations.h"
#include "platform/http/HttpClient.h"
#include "shopping/Todo.h"
#include "tests/account/SyncFixture.h"

namespace tavemo::test {
namespace {

class SyncMarksTest : public SyncFixture {
 protected:
  // A member added offline on the current instance; its local id.
  std::string addMember(const std::string& uid, const std::string& name) {
    Relations member;
    member.setUid(uid);
    member.setRid(Relations::getNextRidCounter());
    member.setName(name);
    member.setBirthday("19550101");
    member.setGender("2");
    member.setTizhi("B");
    EXPECT_GT(member.addToDB(), 0);
    return member.rid();
  }
  void addExam(const std::string& uid, const std::string& id, const std::string& rid) {
    ASSERT_GT(dao::getInstance()->insertInto("exam", {{"id", id}, {"uid", uid}, {"rid", rid}, {"tizhi", "B"},
                                                      {"detail", "1:2"}, {"has_local_change", "1"}}),
              0);
  }
  std::shared_ptr<Relations> member(const std::string& rid) {
    auto found = std::make_shared<Relations>();
    Rows rows = local("SELECT * FROM relations WHERE rid = '" + rid + "'");
    EXPECT_EQ(rows.size(), 1u) << rid;
    if (!rows.empty()) found->setupFromDB(rows.front());
    return found;
  }
  int marked() {
    int count = 0;
    for (const char* table : {"user", "relations", "exam", "todo"})
      count += static_cast<int>(local(std::string("SELECT * FROM ") + table + " WHERE has_local_change = '1'").size());
    return count;
  }
};

TEST_F(SyncMarksTest, AnEditMadeWhileTheUploadIsInFlightGoesUpWithTheNextRun) {
  use("phone");
  const std::string uid = signIn("mei@example.com", "secret-123", true);
  ASSERT_FALSE(uid.empty());
  dao& db = *dao::getInstance();
  db.update("user", {{"name", "梅"}, {"has_local_change", "1"}}, {{"uid", uid}});
  const std::string rid = addMember(uid, "妈妈");
  addExam(uid, "1000", rid);
  const std::int32_t item = Todo::getInstance()->addNew("土豆2斤");
  ASSERT_GT(item, 0);

  const std::string usecret = remote("SELECT usecret FROM accounts WHERE uid = ?", {uid}).at(0)["usecret"];
  DataUploadAllOperation upload(uid, usecret, db.databasePath());
  const platform::http::FormFields fields = upload.collectFields();
  platform::http::Request request(upload.makeURL());
  platform::http::Outcome outcome = platform::http::HttpClient::shared().postFormSync(request, fields);
  ASSERT_TRUE(outcome.ok());
  // The person edits the profile, the member and the item before the answer is applied.
  db.update("user", {{"name", "梅子"}, {"has_local_change", "1"}}, {{"uid", uid}});
  auto mother = member(rid);
  mother->setBirthday("19560606");
  mother->updateDB(false);
  Todo::getInstance()->editTodoByID(std::to_string(item), {{"name", "土豆3斤"}});
  upload.requestFinished(outcome.response.body);

  // The server's ids are taken, and the edited rows stay marked; the exam nobody touched is clear.
  auto members = remote("SELECT * FROM members WHERE uid = ?", {uid});
  ASSERT_EQ(members.size(), 1u);
  const std::string serverRid = members[0].at("rid");
  Rows mine = local("SELECT * FROM relations");
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0]["rid"], serverRid);
  EXPECT_EQ(mine[0]["has_local_change"], "1");
  Rows exam = local("SELECT * FROM exam");
  ASSERT_EQ(exam.size(), 1u);
  EXPECT_EQ(exam[0]["rid"], serverRid);
  EXPECT_EQ(exam[0]["has_local_change"], "0");
  EXPECT_EQ(local("SELECT * FROM user")[0]["has_local_change"], "1");
  EXPECT_EQ(local("SELECT * FROM todo")[0]["has_local_change"], "1");

  sync();
  EXPECT_EQ(remote("SELECT name FROM accounts WHERE uid = ?", {uid}).at(0)["name"], "梅子");
  auto after = remote("SELECT * FROM members WHERE uid = ?", {uid});
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0]["birthday"], "19560606");
  EXPECT_EQ(remote("SELECT name FROM shopping_items WHERE uid = ?", {uid}).at(0)["name"], "土豆3斤");
  EXPECT_EQ(marked(), 0);
  EXPECT_EQ(local("SELECT * FROM user")[0]["name"], "梅子");
  EXPECT_EQ(member(serverRid)->birthday(), "19560606");
  EXPECT_EQ(local("SELECT * FROM todo")[0]["name"], "土豆3斤");
}

TEST_F(SyncMarksTest, ANewMemberNamedLikeOneRemovedOrRenamedIsANewMemberWithItsOwnExam) {
  // The old member comes from another device, so the new one's local id sorts before the
  // old one's server id as text ("1000" < "100001").
  const struct {
    const char* what;
    bool removed;  // else renamed
  } cases[] = {{"removed", true}, {"renamed", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string email = std::string(c.what) + "@example.com";
    use(std::string(c.what) + "-tablet");
    const std::string uid = signIn(email, "secret-123", true);
    ASSERT_FALSE(uid.empty());
    addMember(uid, "妈妈");
    sync();
    use(std::string(c.what) + "-phone");
    ASSERT_EQ(signIn(email, "secret-123", false), uid);
    sync();
    Rows first = local("SELECT rid FROM relations");
    ASSERT_EQ(first.size(), 1u);
    const std::string oldRid = first[0]["rid"];
    auto old = member(oldRid);
    if (c.removed) {
      old->removeCurrentRelation();
    } else {
      old->setName("姥姥");
      old->updateDB(false);
    }
    const std::string fresh = addMember(uid, "妈妈");
    ASSERT_LT(fresh, oldRid);
    addExam(uid, "1000", fresh);
    sync();

    auto olds = remote("SELECT * FROM members WHERE uid = ? AND rid = ?", {uid, oldRid});
    ASSERT_EQ(olds.size(), 1u);
    EXPECT_EQ(olds[0]["status"], c.removed ? "0" : "1");
    EXPECT_EQ(olds[0]["name"], c.removed ? "妈妈" : "姥姥");
    auto news = remote("SELECT * FROM members WHERE uid = ? AND rid != ?", {uid, oldRid});
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0]["name"], "妈妈");
    EXPECT_EQ(news[0]["status"], "1");
    auto exams = remote("SELECT * FROM exams WHERE uid = ?", {uid});
    ASSERT_EQ(exams.size(), 1u);
    EXPECT_EQ(exams[0]["rid"], news[0]["rid"]);

    EXPECT_EQ(marked(), 0);
    EXPECT_EQ(local("SELECT * FROM relations").size(), 2u);
    EXPECT_EQ(member(oldRid)->status(), c.removed ? "0" : "1");
    EXPECT_EQ(member(news[0]["rid"])->name(), "妈妈");
    Rows exam = local("SELECT * FROM exam");
    ASSERT_EQ(exam.size(), 1u);
    EXPECT_EQ(exam[0]["rid"], news[0]["rid"]);
  }
}

TEST_F(SyncMarksTest, ADownloadedMemberNamedLikeARemovedOneIsStoredBesideIt) {
  use("phone");
  const std::string uid = signIn("lan@example.com", "secret-123", true);
  ASSERT_FALSE(uid.empty());
  addMember(uid, "妈妈");
  sync();
  const std::string removedRid = local("SELECT rid FROM relations").at(0)["rid"];
  member(removedRid)->removeCurrentRelation();
  sync();

  // Another device of the account adds a new 妈妈, a minute later: a request signed at the same
  // second with the same body would be taken for the phone's first upload sent again.
  env.clock().advanceBy(60);
  use("tablet");
  ASSERT_EQ(signIn("lan@example.com", "secret-123", false), uid);
  addMember(uid, "妈妈");
  sync();
  auto live = remote("SELECT rid FROM members WHERE uid = ? AND status = '1'", {uid});
  ASSERT_EQ(live.size(), 1u);
  const std::string newRid = live[0]["rid"];
  ASSERT_NE(newRid, removedRid);

  use("phone");
  auto download = exchange({{"userid", uid}}, [](DataTransmitter& t) { t.startDownload(); });
  ASSERT_TRUE(download->finished.value_or(false));
  EXPECT_EQ((*download->map)["warnings"], Json::array());
  EXPECT_EQ(local("SELECT * FROM relations").size(), 2u);
  EXPECT_EQ(member(removedRid)->status(), "0");
  EXPECT_EQ(member(newRid)->status(), "1");
  EXPECT_EQ(member(newRid)->name(), "妈妈");
  EXPECT_EQ(marked(), 0);
}

}  // namespace
}  // namespace tavemo::test
