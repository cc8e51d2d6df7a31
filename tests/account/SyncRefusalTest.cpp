// Entries the server refuses one by one, against the real local server on both engines: the
// rest of the upload syncs, the refusal is kept and met once, and a later edit sends the row
// again. Also the two older partners: a server that sends no refusal list, and a database
// made before refusals were kept.

#include "account/Relations.h"
#include "account/SyncRefusals.h"
#include "platform/foundation/Analytics.h"
#include "tests/account/SyncFixture.h"
#include "tests/server/TestDatabase.h"

namespace tavemo::test {
namespace {

using Fault = FaultProxy::Fault;

class SyncRefusalTest : public SyncFixture, public ::testing::WithParamInterface<TestEngine> {
 protected:
  void SetUp() override {
    if (GetParam() == TestEngine::Postgres) {
      if (!PostgresSchema::available()) GTEST_SKIP() << kPostgresSkipped;
      schema = std::make_unique<PostgresSchema>();
      ASSERT_TRUE(schema->ok()) << schema->error();
    }
    SyncFixture::SetUp();
    use("phone");
    uid = signIn("mei@example.com", "secret-123", true);
    ASSERT_FALSE(uid.empty());
  }
  std::string serverDatabase() const override { return schema ? schema->conninfo() : std::string(); }

  bool marked(const std::string& table, const std::string& idColumn, const std::string& id) {
    Rows rows = local("SELECT has_local_change FROM " + table + " WHERE " + idColumn + " = '" + id + "'");
    return rows.size() == 1 && rows[0]["has_local_change"] == "1";
  }
  std::size_t refusalsReported() { return platform::Analytics::shared().errors("-1003").size(); }
  std::map<std::string, SyncRefusals::Standing> standing(const std::string& field) {
    return SyncRefusals::standing(field, *dao::getInstance(), uid);
  }

  std::unique_ptr<PostgresSchema> schema;  // outlives the server that uses it
  std::string uid;
};

TEST_P(SyncRefusalTest, ALongShoppingItemIsRefusedAloneAndMetOnce) {
  // A database of the current schema has no refusal table yet.
  ASSERT_TRUE(local("SELECT name FROM sqlite_master WHERE name = 'sync_refusal'").empty());
  const std::string longName(101, 'x');
  const std::string longId = std::to_string(Todo::getInstance()->addNew(longName));
  const std::string goodId = std::to_string(Todo::getInstance()->addNew("土豆2斤"));
  dao::getInstance()->update("user", {{"name", "梅"}, {"has_local_change", "1"}}, {{"uid", uid}});

  sync();
  EXPECT_EQ(remote("SELECT name FROM accounts WHERE uid = ?", {uid})[0]["name"], "梅");
  EXPECT_EQ(remote("SELECT name FROM shopping_items WHERE uid = ?", {uid}).size(), 1u);
  EXPECT_FALSE(marked("todo", "id", goodId));
  EXPECT_FALSE(marked("user", "uid", uid));
  EXPECT_TRUE(marked("todo", "id", longId));
  auto refused = standing("todolist");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused.begin()->first, longId);
  EXPECT_EQ(refused.begin()->second.reason, "购物项太长了，请写短一点");
  EXPECT_EQ(refusalsReported(), 1u);

  // Unchanged, it is not sent again: the next launch posts nothing and reports nothing.
  const int posts = proxy->forwarded("POST");
  sync();
  EXPECT_EQ(proxy->forwarded("POST"), posts);
  EXPECT_EQ(refusalsReported(), 1u);
  EXPECT_EQ(standing("todolist").size(), 1u);

  // Renamed short, it goes up and the refusal is gone.
  Todo::getInstance()->editTodoByID(longId, {{"name", "白菜"}});
  EXPECT_TRUE(standing("todolist").empty()) << "an edit ends the refusal at once";
  sync();
  EXPECT_FALSE(marked("todo", "id", longId));
  EXPECT_EQ(remote("SELECT name FROM shopping_items WHERE uid = ?", {uid}).size(), 2u);
}

TEST_P(SyncRefusalTest, ARefusedItemDeletedOnTheDeviceIsDroppedThere) {
  const std::string longId = std::to_string(Todo::getInstance()->addNew(std::string(101, 'x')));
  sync();
  ASSERT_EQ(standing("todolist").size(), 1u);
  Todo::getInstance()->deleteTodoByID(longId);
  sync();
  EXPECT_TRUE(local("SELECT * FROM todo WHERE id = '" + longId + "'").empty());
  EXPECT_TRUE(standing("todolist").empty());
  EXPECT_TRUE(remote("SELECT * FROM shopping_items WHERE uid = ?", {uid}).empty());
}

TEST_P(SyncRefusalTest, AnExamWithAnEmptyDetailSyncs) {
  ASSERT_GT(dao::getInstance()->insertInto("exam", {{"id", "1000"}, {"uid", uid}, {"rid", "-1"}, {"tizhi", "B"},
                                                    {"detail", ""}, {"has_local_change", "1"}}),
            0);
  sync();
  auto exams = remote("SELECT * FROM exams WHERE uid = ?", {uid});
  ASSERT_EQ(exams.size(), 1u);
  EXPECT_EQ(exams[0]["tizhi"], "B");
  Rows exam = local("SELECT * FROM exam");
  ASSERT_EQ(exam.size(), 1u);
  EXPECT_EQ(exam[0]["id"], exams[0]["examid"]);
  EXPECT_EQ(exam[0]["has_local_change"], "0");
  EXPECT_EQ(refusalsReported(), 0u);
}

// A member stored before the name limit existed, with a result: both wait, and both go up
// once the name is mended.
TEST_P(SyncRefusalTest, AMemberBeyondTheLimitAndItsExamGoUpOnceTheNameIsMended) {
  Relations mother;
  mother.setUid(uid);
  mother.setRid(Relations::getNextRidCounter());
  mother.setName("一二三四五六七八九十一二三四五六七八九");
  ASSERT_GT(mother.addToDB(), 0);
  ASSERT_GT(dao::getInstance()->insertInto("exam", {{"id", "1000"}, {"uid", uid}, {"rid", mother.rid()}, {"tizhi", "B"},
                                                    {"detail", "1:2"}, {"has_local_change", "1"}}),
            0);
  sync();
  EXPECT_EQ(standing("relations").size(), 1u);
  EXPECT_EQ(standing("tizhi").size(), 1u);
  EXPECT_TRUE(remote("SELECT * FROM members WHERE uid = ?", {uid}).empty());

  // A new result of the waiting member waits with it instead of naming the device's id.
  ASSERT_GT(dao::getInstance()->insertInto("exam", {{"id", "1001"}, {"uid", uid}, {"rid", mother.rid()}, {"tizhi", "C"},
                                                    {"detail", "1:3"}, {"has_local_change", "1"}}),
            0);
  sync();
  EXPECT_TRUE(remote("SELECT * FROM exams WHERE uid = ?", {uid}).empty());
  EXPECT_EQ(refusalsReported(), 1u);

  dao::getInstance()->update("relations", {{"name", "妈妈"}}, {{"rid", mother.rid()}});
  sync();
  auto members = remote("SELECT * FROM members WHERE uid = ?", {uid});
  ASSERT_EQ(members.size(), 1u);
  auto exams = remote("SELECT * FROM exams WHERE uid = ?", {uid});
  ASSERT_EQ(exams.size(), 2u);
  for (auto& exam : exams) EXPECT_EQ(exam["rid"], members[0]["rid"]);
  EXPECT_TRUE(standing("relations").empty());
  EXPECT_TRUE(standing("tizhi").empty());
  EXPECT_TRUE(local("SELECT * FROM exam WHERE has_local_change = '1'").empty());
}

// A server that answers no refusal list acknowledges what it took; the rest stays marked and
// goes up again, as before.
TEST_P(SyncRefusalTest, AnOlderServerWithoutARefusalListStillSyncs) {
  const std::string longId = std::to_string(Todo::getInstance()->addNew(std::string(101, 'x')));
  const std::string goodId = std::to_string(Todo::getInstance()->addNew("土豆2斤"));
  proxy->setFault("POST", Fault::ReplaceAnswer,
                  R"({"status":"success","data":{"todolist":{")" + goodId + R"(":{"has_local_change":"0"}}}})");
  sync();
  EXPECT_FALSE(marked("todo", "id", goodId));
  EXPECT_TRUE(marked("todo", "id", longId));
  EXPECT_TRUE(standing("todolist").empty());

  // Its older refusal of the whole upload keeps every mark.
  proxy->setFault("POST", Fault::ReplaceAnswer, R"({"status":"failure","status_msg":"购物项太长了，请写短一点"})");
  const int answered = proxy->faultsApplied();
  sync();
  EXPECT_EQ(proxy->faultsApplied(), answered + 1) << "the long item, the only marked row, was sent again";
  EXPECT_TRUE(marked("todo", "id", longId));
  EXPECT_TRUE(standing("todolist").empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, SyncRefusalTest, allEngines(), engineName);

}  // namespace
}  // namespace tavemo::test
