/*
 * Checks how account data from the server is merged into the local tables, and how local edits are
 * collected for upload and their marks cleared afterwards. The tests seed rows, pass a hand-built
 * JSON answer to the transmitter or the upload operation, and read the tables back. The column
 * has_local_change ties both directions together: "1" shields a row's data from a download and
 * puts the row into the next upload, and an acknowledgement of "0" clears it. On upload,
 * collectFields has to run before requestFinished, because an acknowledgement counts for rows that
 * were collected.
 */
#include "account/DataTransmitter.h"

#include <gtest/gtest.h>

#include "account/DataUploadAllOperation.h"
#include "account/ServerRefusal.h"
#include "account/User.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "shopping/Todo.h"
#include "store/dao.h"
#include "tests/support/TestSupport.h"

using namespace tavemo;

namespace {

// GoogleTest builds a new fixture object, and with it a new env, for each test. The helpers work
// for account "7" and read the tables through the dao, so a result is judged by what was stored
// and not just by what the merge returned.
class DataTransmitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = dao::getInstance();
    db_->DBVersionUpdateTo("2");
  }

  Rows rows(const std::string& table, const ValueMap& where) { return db_->selectFrom(table, where); }
  // A wrong number of matches is recorded as a failure but does not stop the test. With no match
  // the caller gets an empty map, so looking up a column afterwards is still valid and the test
  // runs on.
  RowMap row(const std::string& table, const ValueMap& where) {
    Rows found = rows(table, where);
    EXPECT_EQ(found.size(), 1u) << table;
    return found.empty() ? RowMap{} : found.front();
  }
  // ASSERT_GT leaves this helper, not the calling test, so a test goes on after a failed insert.
  // The dao reports success with a number above zero.
  void insert(const std::string& table, const ValueMap& values) { ASSERT_GT(db_->insertInto(table, values), 0); }

  // Builds a new transmitter for every merge, so two merges in one test share the database and no
  // transmitter state. The answer is turned into text first, which takes the parsing through the
  // test as well.
  DataTransmitter::Result merge(const char* method, const Json& answer) {
    auto transmitter = DataTransmitter::initWithUserID("7");
    return transmitter->mergeAnswer(method, jsonText(answer));
  }

  // A complete, acceptable answer for account "7"; tests damage or extend a copy of it. Some
  // server names differ from the local columns: usecret ends up in password and birth in birthday.
  // The three lists are empty unless given.
  static Json account(Json relations = Json::array(), Json exams = Json::array(), Json diseases = Json::array()) {
    return Json{{"status", "succ"},
                {"data",
                 {{"user",
                   {{"uid", "7"}, {"usecret", "SECRET2"}, {"name", "服务器名"}, {"tizhi", "B"}, {"diseases", "1,2"},
                    {"gender", "2"}, {"birth", "19800301"}, {"city", "杭州"}, {"province", "浙江"},
                    {"branch_uname", "me@example.com"}}},
                  {"relation", relations},
                  {"tizhi", exams},
                  {"diseaselist", diseases}}}};
  }
  // The default tizhi "C" differs from the "A" and "N" used in seeded rows, so a test can tell
  // whether the server's value or the local one survived.
  static Json member(const std::string& rid, const std::string& name, const std::string& tizhi = "C") {
    return Json{{"uid", "7"},    {"rid", rid},     {"name", name},     {"birth", "19500101"},
                {"tizhi", tizhi}, {"gender", "1"},  {"mobile", "139"},  {"diseases", "3"},
                {"status", "1"},  {"city", "宁波"}, {"province", "浙江"}};
  }
  // The server's examid becomes the local column id. A rid such as "55" ties the exam to that
  // member, while "-1" matches no member in these answers.
  static Json exam(const std::string& id, const std::string& rid, const std::string& tizhi = "D") {
    return Json{{"examid", id},      {"uid", "7"},   {"rid", rid},       {"age", "33"},  {"gender", "2"},
                {"tizhi", tizhi},    {"jianyou", ""}, {"qingxiang", "E"}, {"yxzhiliao", ""}, {"zuhe", ""},
                {"total_score", "0"}, {"detail_score", "A:40"}, {"detail", "1:2"}, {"add_time", "20130204"}};
  }

  // Declared before db_ so that it is constructed first and destroyed last: the fixture lets go of
  // its dao pointer while the environment still exists.
  test::TestEnvironment env;
  std::shared_ptr<dao> db_;
};

// With no user row seeded, everything the answer holds has to be inserted: the user, both members,
// the exams and the catalogue.
TEST_F(DataTransmitterTest, LoginOnAFreshDeviceStoresTheWholeAccount) {
  auto result = merge(DataTransmitter::kLogin,
                      account(Json::array({member("55", "妈妈"), member("56", "爸爸")}),
                              Json::array({exam("900", "-1"), exam("901", "55")}),
                              Json::array({{{"disease_id", "1"}, {"disease_parent_id", "0"}, {"disease_name", "甲病"},
                                            {"note", "n"}}})));
  ASSERT_TRUE(result.finished);
  EXPECT_EQ((*result.map)["warnings"], Json::array());
  RowMap user = row("user", {{"uid", "7"}});
  EXPECT_EQ(user["password"], "SECRET2");
  EXPECT_EQ(user["birthday"], "19800301");
  EXPECT_EQ(user["city"], "杭州");
  EXPECT_EQ(user["has_local_change"], "0");
  // The answer has no lastactive field, so a filled column shows that the merge sets it itself.
  EXPECT_FALSE(user["lastactive"].empty());
  EXPECT_EQ(row("relations", {{"uid", "7"}, {"rid", "55"}})["name"], "妈妈");
  EXPECT_EQ(row("relations", {{"uid", "7"}, {"rid", "56"}})["birthday"], "19500101");
  EXPECT_EQ(row("exam", {{"uid", "7"}, {"id", "901"}})["rid"], "55");
  // A non-empty catalogue replaces the local one completely.
  Rows catalogue = rows("disease_list", {});
  // One row is left although a fresh database comes with a catalogue of its own, so the old
  // entries were removed and not merely added to.
  ASSERT_EQ(catalogue.size(), 1u);
  EXPECT_EQ(catalogue[0]["name"], "甲病");
}

// A mark of "1" protects the edited columns of a user, member or exam. The user's password and
// lastactive are the exceptions: they are written even to a marked row, and the mark stays so that
// the edits can still go up.
TEST_F(DataTransmitterTest, DownloadKeepsLocallyChangedRowsButTakesTheSecret) {
  insert("user", {{"uid", "7"}, {"name", "本地名"}, {"password", "OLD"}, {"tizhi", "A"}, {"lastactive", "x"},
                  {"has_local_change", "1"}});
  insert("relations", {{"uid", "7"}, {"rid", "55"}, {"name", "妈妈"}, {"tizhi", "A"}, {"has_local_change", "1"}});
  insert("exam", {{"uid", "7"}, {"id", "901"}, {"rid", "55"}, {"tizhi", "A"}, {"has_local_change", "1"}});
  std::size_t diseases = rows("disease_list", {}).size();
  // Without this check the comparison at the end could pass by comparing zero rows with zero rows.
  ASSERT_GT(diseases, 0u);

  auto result = merge(DataTransmitter::kMyData,
                      account(Json::array({member("55", "妈妈")}), Json::array({exam("901", "55")})));
  ASSERT_TRUE(result.finished);
  RowMap user = row("user", {{"uid", "7"}});
  EXPECT_EQ(user["name"], "本地名");
  EXPECT_EQ(user["tizhi"], "A");
  EXPECT_EQ(user["password"], "SECRET2");
  EXPECT_NE(user["lastactive"], "x");
  EXPECT_EQ(user["has_local_change"], "1");
  EXPECT_EQ(row("relations", {{"uid", "7"}, {"rid", "55"}})["tizhi"], "A");
  EXPECT_EQ(row("exam", {{"uid", "7"}, {"id", "901"}})["tizhi"], "A");
  // An empty catalogue in the answer keeps the local one.
  EXPECT_EQ(rows("disease_list", {}).size(), diseases);
}

// Members created offline have local ids such as "1000" until the server assigns one. The download
// pairs them by name: unmarked 1000 becomes 55 and takes the server's tizhi "C", while marked 1001
// keeps its id and its "N".
TEST_F(DataTransmitterTest, OfflineMemberTakesTheServerIdByNameUnlessStillMarked) {
  insert("relations", {{"uid", "7"}, {"rid", "1000"}, {"name", "妈妈"}, {"has_local_change", "0"}});
  insert("relations", {{"uid", "7"}, {"rid", "1001"}, {"name", "爸爸"}, {"tizhi", "N"}, {"has_local_change", "1"}});
  auto result = merge(DataTransmitter::kMyData, account(Json::array({member("55", "妈妈"), member("56", "爸爸")})));
  ASSERT_TRUE(result.finished);
  // The old id must be gone, otherwise the same person would be listed twice, as 1000 and as 55.
  EXPECT_TRUE(rows("relations", {{"uid", "7"}, {"rid", "1000"}}).empty());
  EXPECT_EQ(row("relations", {{"uid", "7"}, {"rid", "55"}})["tizhi"], "C");
  // Still marked: neither renumbered nor duplicated.
  EXPECT_EQ(row("relations", {{"uid", "7"}, {"rid", "1001"}})["tizhi"], "N");
  // Server member 56 has the name of the marked row 1001, so it is not inserted beside it.
  EXPECT_TRUE(rows("relations", {{"uid", "7"}, {"rid", "56"}}).empty());
}

TEST_F(DataTransmitterTest, IncompleteExamsAreSkippedAndUnmarkedOnesUpdated) {
  insert("exam", {{"uid", "7"}, {"id", "901"}, {"rid", "-1"}, {"tizhi", "A"}, {"has_local_change", "0"}});
  // An exam lacking the detail key is passed over without a warning, and the complete exam in the
  // same list is still stored.
  Json noDetail = exam("902", "-1");
  noDetail.erase("detail");
  auto result = merge(DataTransmitter::kLogin, account(Json::array(), Json::array({exam("901", "-1", "F"), noDetail})));
  ASSERT_TRUE(result.finished);
  EXPECT_EQ((*result.map)["warnings"], Json::array());
  EXPECT_EQ(row("exam", {{"uid", "7"}, {"id", "901"}})["tizhi"], "F");
  EXPECT_TRUE(rows("exam", {{"uid", "7"}, {"id", "902"}}).empty());
}

// Registration inserts a user and does not update one: the row stored by the first call makes the
// second one fail, even though its answer is acceptable in itself.
TEST_F(DataTransmitterTest, RegistrationStoresTheNewAccountOnce) {
  auto first = merge(DataTransmitter::kRegister, account(Json::array({member("55", "妈妈")})));
  ASSERT_TRUE(first.finished) << first.map->dump();
  RowMap user = row("user", {{"uid", "7"}});
  EXPECT_EQ(user["password"], "SECRET2");
  EXPECT_EQ(user["has_local_change"], "0");
  EXPECT_EQ(row("relations", {{"uid", "7"}, {"rid", "55"}})["name"], "妈妈");

  auto again = merge(DataTransmitter::kRegister, account());
  EXPECT_FALSE(again.finished);
  EXPECT_EQ((*again.map)["errors"], Json::array({"register user table had errors"}));
}

// Two kinds of failure are told apart. A refusal by the server carries serverValidation and the
// server's own message, while an answer without usable data carries an entry in errors, worded the
// same for a login as for a download.
TEST_F(DataTransmitterTest, FailuresCarryTheirMarks) {
  auto refused = merge(DataTransmitter::kLogin, Json{{"status", "failure"}, {"status_msg", "密码错误"}});
  EXPECT_FALSE(refused.finished);
  EXPECT_EQ((*refused.map)["serverValidation"], "failedATstep");
  EXPECT_EQ((*refused.map)["status_msg"], "密码错误");

  // In order: an empty data object, no data at all, JSON cut off in the middle, and text that is
  // not JSON.
  for (const std::string& body : {std::string(R"({"status":"succ","data":{}})"), std::string(R"({"status":"succ"})"),
                                  std::string(R"({"status":"succ","data":{"user")"), std::string("<html>")}) {
    auto transmitter = DataTransmitter::initWithUserID("7");
    auto empty = transmitter->mergeAnswer(DataTransmitter::kLogin, body);
    EXPECT_FALSE(empty.finished) << body;
    EXPECT_EQ((*empty.map)["errors"], Json::array({"register's server response has no data inside"})) << body;
  }
  EXPECT_TRUE(rows("user", {}).empty());
}

TEST_F(DataTransmitterTest, ADeeplyNestedAnswerIsMalformedAndChangesNothing) {
  insert("user", {{"uid", "7"}, {"password", "SECRET"}, {"name", "我"}, {"has_local_change", "0"}});
  // The brackets balance, so the text is well-formed JSON and depth is the reason for refusing it.
  // Handling 50000 levels by recursion could use up the stack.
  const std::string deep = std::string(50000, '[') + std::string(50000, ']');
  // The first body nests where the data object belongs. The second hides the nesting in usecret,
  // inside a user record that otherwise names the right account.
  for (const std::string& body : {R"({"status":"success","data":)" + deep + "}",
                                  R"({"status":"success","data":{"user":{"uid":"7","usecret":)" + deep + "}}}"}) {
    auto transmitter = DataTransmitter::initWithUserID("7");
    auto result = transmitter->mergeAnswer(DataTransmitter::kMyData, body);
    EXPECT_FALSE(result.finished);
    EXPECT_EQ((*result.map)["errors"], Json::array({"register's server response has no data inside"}));
  }
  RowMap user = row("user", {{"uid", "7"}});
  EXPECT_EQ(user["password"], "SECRET");
  EXPECT_EQ(user["name"], "我");
}

// A list entry that is a string and not an object spoils the members' step, yet the login still
// finishes. The warning names the step concerned.
TEST_F(DataTransmitterTest, LoginStepProblemsAreWarningsNotFailures) {
  auto result = merge(DataTransmitter::kLogin, account(Json::array({"not a member"})));
  ASSERT_TRUE(result.finished);
  EXPECT_EQ((*result.map)["warnings"], Json::array({"downloadRelations had warning"}));
}

// Every row of every table, in storage order.
std::map<std::string, Rows> everyRow(dao& db) {
  std::map<std::string, Rows> out;
  // Table names come from sqlite_master, so a table added later is covered without a change here.
  // A query that fails counts as an empty list.
  for (const RowMap& table : db.executeQuery("SELECT name FROM sqlite_master WHERE type = 'table'").value_or(Rows{}))
    out[table.at("name")] = db.executeQuery("SELECT * FROM \"" + table.at("name") + "\" ORDER BY rowid").value_or(Rows{});
  return out;
}

// The user record is the gate for the whole answer: unless it names account "7" as a string and
// holds a non-empty string secret, the members, exams and catalogue sent with it are dropped too.
TEST_F(DataTransmitterTest, AUserRecordThatIsNotTheAccountsChangesNoRow) {
  insert("user", {{"uid", "7"}, {"name", "本地名"}, {"password", "OLD"}, {"has_local_change", "0"}});
  insert("relations", {{"uid", "7"}, {"rid", "55"}, {"name", "妈妈"}, {"tizhi", "A"}, {"has_local_change", "0"}});
  insert("exam", {{"uid", "7"}, {"id", "901"}, {"rid", "55"}, {"tizhi", "A"}, {"has_local_change", "0"}});
  const auto before = everyRow(*db_);
  // Each case lists keys to change in the user record. A null means that the key is removed, not
  // that null is sent. The number 7 is refused where the string "7" would be accepted.
  const std::vector<std::pair<std::string, Json>> cases = {
      {"no uid", Json{{"uid", nullptr}}},
      {"another uid", Json{{"uid", "8"}}},
      {"uid of wrong type", Json{{"uid", 7}}},
      {"no secret", Json{{"usecret", nullptr}}},
      {"empty secret", Json{{"usecret", ""}}},
      {"secret of wrong type", Json{{"usecret", 12345}}},
      {"secret as an array", Json{{"usecret", Json::array({"S"})}}},
  };
  // Seven cases under three methods make 21 answers, all compared with one snapshot. For kRegister
  // the expected error also shows the order of checks: the record is judged before the already
  // existing user row could cause the register error.
  for (const char* method : {DataTransmitter::kMyData, DataTransmitter::kLogin, DataTransmitter::kRegister}) {
    for (const auto& [name, change] : cases) {
      // Everything else of the answer would change rows if it were taken.
      Json answer = account(Json::array({member("55", "妈妈", "F"), member("56", "爸爸")}),
                            Json::array({exam("901", "55", "F"), exam("902", "56")}),
                            Json::array({{{"disease_id", "1"}, {"disease_name", "甲病"}}}));
      // A reference into answer, so the edits below change the very object that is merged.
      Json& user = answer["data"]["user"];
      for (const auto& [key, value] : change.items()) {
        if (value.is_null()) user.erase(key);
        else user[key] = value;
      }
      auto result = merge(method, answer);
      EXPECT_FALSE(result.finished) << method << ": " << name;
      // Has to stop the test when there is no map, because the next line dereferences it.
      ASSERT_TRUE(result.map) << name;
      EXPECT_EQ((*result.map)["errors"], Json::array({"the answer holds no sound record of the signed-in account"}))
          << method << ": " << name;
      EXPECT_EQ(everyRow(*db_), before) << method << ": " << name;
    }
  }
  // A user record holding nothing is refused the same way.
  Json empty = account();
  empty["data"]["user"] = Json::object();
  EXPECT_FALSE(merge(DataTransmitter::kMyData, empty).finished);
  EXPECT_EQ(everyRow(*db_), before);
}

TEST_F(DataTransmitterTest, TheUserStepsNeverStoreAnEmptySecret) {
  insert("user", {{"uid", "7"}, {"name", "本地名"}, {"password", "OLD"}, {"has_local_change", "1"}});
  // The same transmitter is kept for all three calls, so the two steps run on the object whose
  // merge has just been refused. Each must report failure by itself and leave the password at
  // "OLD".
  auto transmitter = DataTransmitter::initWithUserID("7");
  // The merge refuses the answer; its user steps, called alone, refuse it too.
  Json answer = account();
  answer["data"]["user"]["usecret"] = "";
  EXPECT_FALSE(transmitter->mergeAnswer(DataTransmitter::kMyData, jsonText(answer)).finished);
  EXPECT_FALSE(transmitter->downloadUserTable());
  EXPECT_FALSE(transmitter->registerUserTable());
  EXPECT_EQ(row("user", {{"uid", "7"}})["password"], "OLD");
}

// ---- upload: collection and acknowledgement -------------------------------------------

class UploadTest : public DataTransmitterTest {
 protected:
  // The base SetUp goes first, so the database is ready before the to-do kind is registered.
  void SetUp() override {
    DataTransmitterTest::SetUp();
    registerTodoUpload();  // as the app does at start
  }
  std::map<std::string, std::string> fields(DataUploadAllOperation& op) {
    std::map<std::string, std::string> out;
    for (auto& [name, value] : op.collectFields()) out[name] = value;
    return out;
  }
};

// Uses the base fixture on purpose: UploadTest registers the to-do kind in SetUp, and the first
// expectation needs it unregistered.
TEST_F(DataTransmitterTest, TheShoppingListTravelsOnceItsKindIsRegistered) {
  insert("relations", {{"uid", "7"}, {"rid", "1000"}, {"name", "妈妈"}, {"has_local_change", "1"}});
  insert("todo", {{"uid", "7"}, {"name", "葱"}, {"has_local_change", "1"}});
  DataUploadAllOperation op("7", "S", db_->databasePath());
  // Collects anew at every call, so the same operation shows the effect of a registration made
  // after it was created.
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& field : op.collectFields()) out.push_back(field.first);
    return out;
  };
  // A fresh environment knows the account's own kinds only.
  EXPECT_EQ(names(), std::vector<std::string>{"relations"});
  registerTodoUpload();
  registerTodoUpload();
  // The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(names(), (std::vector<std::string>{"relations", "todolist"}));
}

// The user's text is compared character by character, which fixes the key order, the escapes and
// the absence of spaces. It also shows conversions: birthday travels as birth, the city "GPS定位"
// goes up as an empty string, and unset gender and tizhi appear as "0" and "N".
TEST_F(UploadTest, CollectsMarkedRowsAsCompactJsonInOrder) {
  insert("user", {{"uid", "7"}, {"name", "我\"\\\n\t\x01"}, {"password", "S"}, {"city", "GPS定位"},
                  {"has_local_change", "1"}});
  insert("relations", {{"uid", "7"}, {"rid", "1000"}, {"name", "妈妈"}, {"status", "0"}, {"has_local_change", "1"}});
  insert("relations", {{"uid", "7"}, {"rid", "55"}, {"name", "爸爸"}, {"has_local_change", "0"}});
  insert("todo", {{"uid", "7"}, {"name", "土豆2斤"}, {"date", "20130204"}, {"has_local_change", "1"}});
  DataUploadAllOperation op("7", "S", db_->databasePath());
  auto collected = op.collectFields();
  // No exam was seeded, so that kind yields no field at all and not an empty one.
  ASSERT_EQ(collected.size(), 3u);
  EXPECT_EQ(collected[0].first, "user");
  EXPECT_EQ(collected[1].first, "relations");
  EXPECT_EQ(collected[2].first, "todolist");
  EXPECT_EQ(collected[0].second,
            R"({"birth":"","city":"","diseases":"","gender":"0","has_local_change":"1","lastactive":"","mobile":"",)"
            R"("name":"我\"\\\n\t\u0001","password":"S","province":"","tizhi":"N","uid":"7"})");
  auto members = parseJson(collected[1].second);
  ASSERT_TRUE(members);
  // Members are keyed by rid. The unmarked member 55 is left out, which leaves 1000 alone.
  EXPECT_EQ(members->size(), 1u);
  EXPECT_EQ((*members)["1000"]["status"], "0");
  EXPECT_NE(collected[1].second.find("\"妈妈\""), std::string::npos);
  auto items = parseJson(collected[2].second);
  ASSERT_TRUE(items && items->size() == 1);
  EXPECT_EQ(items->begin()->size(), 12u);

  // Nothing marked: nothing to send.
  db_->execute("UPDATE user SET has_local_change='0'; UPDATE relations SET has_local_change='0';"
               " UPDATE todo SET has_local_change='0';");
  EXPECT_TRUE(op.collectFields().empty());
}

// Follows offline ids through an acknowledgement: member 1000 becomes 55, exam 1000 becomes 9001,
// and that exam's rid moves from 1000 to 55 along with its member.
TEST_F(UploadTest, AcknowledgementRenumbersOfflineMemberAndItsExams) {
  insert("user", {{"uid", "7"}, {"name", "我"}, {"has_local_change", "1"}});
  insert("relations", {{"uid", "7"}, {"rid", "1000"}, {"name", "妈妈"}, {"has_local_change", "1"}});
  insert("exam", {{"uid", "7"}, {"id", "1000"}, {"rid", "1000"}, {"tizhi", "B"}, {"has_local_change", "1"}});
  insert("exam", {{"uid", "7"}, {"id", "1001"}, {"rid", "-1"}, {"tizhi", "C"}, {"has_local_change", "1"}});
  insert("todo", {{"id", "3"}, {"uid", "7"}, {"name", "葱"}, {"has_local_change", "1"}});
  // Entries are keyed by the ids that were sent, with the server's ids inside. Exams travel under
  // the name tizhi. Exam 1001 comes back with mark "1", so its new id 9002 must not be taken over.
  Json ack = {{"user", {{"has_local_change", "0"}}},
              {"relations", {{"1000", {{"rid", "55"}, {"name", "妈妈"}, {"has_local_change", "0"}}}}},
              {"tizhi",
               {{"1000", {{"id", "9001"}, {"rid", "55"}, {"has_local_change", "0"}}},
                {"1001", {{"id", "9002"}, {"rid", "-1"}, {"has_local_change", "1"}}}}},
              {"todolist", {{"3", {{"has_local_change", "0"}}}}}};
  DataUploadAllOperation op("7", "S", db_->databasePath());
  // More than a count check: collecting is what makes the operation know which rows went up, and
  // without it the acknowledgement below would have nothing to apply to.
  ASSERT_EQ(op.collectFields().size(), 4u);
  op.requestFinished(jsonText(Json{{"status", "succ"}, {"data", ack}}));

  EXPECT_EQ(row("user", {{"uid", "7"}})["has_local_change"], "0");
  EXPECT_EQ(row("relations", {{"uid", "7"}, {"rid", "55"}})["has_local_change"], "0");
  EXPECT_TRUE(rows("relations", {{"uid", "7"}, {"rid", "1000"}}).empty());
  RowMap exam = row("exam", {{"uid", "7"}, {"id", "9001"}});
  EXPECT_EQ(exam["rid"], "55");
  EXPECT_EQ(exam["has_local_change"], "0");
  // The server kept this one marked: untouched.
  EXPECT_EQ(row("exam", {{"uid", "7"}, {"id", "1001"}})["has_local_change"], "1");
  EXPECT_EQ(row("todo", {{"id", "3"}})["has_local_change"], "0");

  // The same acknowledgement once more finds nothing left to renumber and loses nothing.
  op.requestFinished(jsonText(Json{{"status", "succ"}, {"data", ack}}));
  EXPECT_EQ(row("exam", {{"uid", "7"}, {"id", "9001"}})["rid"], "55");
  // Still the two seeded exams, now 9001 and 1001; the repeated answer neither added nor removed
  // one.
  EXPECT_EQ(rows("exam", {{"uid", "7"}}).size(), 2u);
}

TEST_F(UploadTest, RefusedOrUnreadableAnswersLeaveEveryMark) {
  insert("user", {{"uid", "7"}, {"name", "我"}, {"has_local_change", "1"}});
  insert("relations", {{"uid", "7"}, {"rid", "1000"}, {"name", "妈妈"}, {"has_local_change", "1"}});
  std::vector<std::pair<std::string, std::string>> shown;
  // The presenter records alerts in a local vector, captured by reference.
  ServerRefusal::setAlertPresenter(
      [&](const std::string& title, const std::string& button) { shown.emplace_back(title, button); });
  DataUploadAllOperation op("7", "S", db_->databasePath());
  // One refusal, one text cut off in the middle, and one readable answer whose entry for member
  // 1000 gives no new rid. None of them may clear a mark.
  op.requestFinished(R"({"status":"failure","status_msg":"账号已停用"})");
  op.requestFinished(R"({"status":"succ","data":{"user":{"has_local)");
  op.requestFinished(R"({"status":"succ","data":{"relations":{"1000":{"name":"妈妈","has_local_change":"0"}}}})");
  platform::RunLoop::main().runUntilIdle();
  // Must be reset before the test ends, since the lambda refers to a local variable that is about
  // to go out of scope.
  ServerRefusal::setAlertPresenter(nullptr);

  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], std::make_pair(std::string("账号已停用"), std::string("知道了")));
  auto errors = platform::Analytics::shared().errors("-1003");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].message, "DataUploadAllOperation ERROR:账号已停用");
  EXPECT_EQ(row("user", {{"uid", "7"}})["has_local_change"], "1");
  EXPECT_EQ(row("relations", {{"uid", "7"}, {"rid", "1000"}})["has_local_change"], "1");
}

// The return value says whether the answer is a refused sign-in, not whether anyone was signed
// out. Signing out also requires that the uid is the one logged in and that the secret sent is the
// one still stored, here "NEW".
TEST_F(UploadTest, ARefusedSignInSignsOutOnceAndOnlyWhileTheRefusedSecretIsStillHeld) {
  insert("user", {{"uid", "7"}, {"password", "NEW"}});
  ASSERT_TRUE(User::setCurrentUserID("7", false, "me@example.com"));
  std::vector<std::string> shown;
  ServerRefusal::setAlertPresenter([&](const std::string& title, const std::string&) { shown.push_back(title); });
  int flips = 0;
  auto observation = platform::NotificationCenter::defaultCenter().addObserver(
      "flipToLoginViewController", [&](const platform::Notification&) { ++flips; });
  const Json badUser = {{"status", "failure"}, {"status_msg", "用户验证失败，请重新登录"}};
  const Json needsUser = {{"status", "failure"}, {"status_msg", "请先登录"}};

  // Neither case counts as a refused sign-in: the first has a failure status but a different
  // message, the second has the right message but a success status.
  EXPECT_FALSE(ServerRefusal::signOutIfRefused(Json{{"status", "failure"}, {"status_msg", "账号已停用"}}, "7", "NEW"));
  EXPECT_FALSE(ServerRefusal::signOutIfRefused(Json{{"status", "success"}, {"status_msg", "请先登录"}}, "7", "NEW"));
  // A request that went out before this device took its new secret.
  EXPECT_TRUE(ServerRefusal::signOutIfRefused(badUser, "7", "OLD"));
  // Another account than the one signed in here.
  EXPECT_TRUE(ServerRefusal::signOutIfRefused(needsUser, "8", ""));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(User::isAlreadyLoggedIn());
  // Checked after the main loop has run, so an alert queued by either call above would have shown
  // up.
  EXPECT_TRUE(shown.empty());

  EXPECT_TRUE(ServerRefusal::signOutIfRefused(badUser, "7", "NEW"));
  EXPECT_FALSE(User::isAlreadyLoggedIn());  // at once, before the main loop runs
  // A second request refused for the same reason still returns true, but must not bring a second
  // alert or another switch to the login screen.
  EXPECT_TRUE(ServerRefusal::signOutIfRefused(badUser, "7", "NEW"));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(shown, std::vector<std::string>{"用户验证失败，请重新登录"});
  EXPECT_EQ(flips, 1);
  ServerRefusal::setAlertPresenter(nullptr);
}

// Both accounts use the same member id 1000 and exam id 1001, so an erasure that went by those ids
// and not by uid would also remove rows of account 8.
TEST_F(UploadTest, ErasingAnAccountHereTakesItsRowsOfEveryKindAndItsLogin) {
  for (const char* uid : {"7", "8"}) {
    insert("user", {{"uid", uid}, {"password", "S"}});
    insert("relations", {{"uid", uid}, {"rid", "1000"}, {"name", "妈妈"}});
    insert("exam", {{"uid", uid}, {"id", "1001"}, {"rid", "1000"}});
    insert("todo", {{"uid", uid}, {"name", "葱"}});
  }
  ASSERT_TRUE(User::setCurrentUserID("7", false, "me@example.com"));
  // Leaves a value in the user defaults under a key starting with the uid, so that the check for
  // "7locationcity" below has something to find erased.
  ASSERT_TRUE(User::getInstance()->saveCity("杭州", "浙江"));

  ASSERT_TRUE(User::eraseLocalAccount(*db_, "7"));
  for (const char* table : {"user", "relations", "exam", "todo"}) {
    EXPECT_TRUE(rows(table, {{"uid", "7"}}).empty()) << table;
    EXPECT_EQ(rows(table, {{"uid", "8"}}).size(), 1u) << table;
  }
  EXPECT_FALSE(User::isAlreadyLoggedIn());
  EXPECT_EQ(User::getCurrentEmailAccount(), "");
  EXPECT_FALSE(platform::UserDefaults::standard()->stringForKey("7locationcity"));

  // Another account's erasure leaves the stored login alone.
  ASSERT_TRUE(User::setCurrentUserID("7", false, "me@example.com"));
  ASSERT_TRUE(User::eraseLocalAccount(*db_, "8"));
  EXPECT_EQ(User::currentLogInID(), "7");
  EXPECT_TRUE(rows("todo", {{"uid", "8"}}).empty());
}

// A mark is cleared when two things hold: the row was part of this upload, and the answer gives it
// the string "0". Anything else keeps the mark, so the row goes up again and no edit is lost.
TEST_F(UploadTest, OnlyAnExplicitZeroForASentRowClearsItsMark) {
  insert("user", {{"uid", "7"}, {"name", "我"}, {"password", "S"}, {"has_local_change", "0"}});
  insert("relations", {{"uid", "7"}, {"rid", "1000"}, {"name", "妈妈"}, {"has_local_change", "1"}});
  insert("exam", {{"uid", "7"}, {"id", "1000"}, {"rid", "1000"}, {"tizhi", "B"}, {"has_local_change", "1"}});
  insert("todo", {{"id", "3"}, {"uid", "7"}, {"name", "葱"}, {"has_local_change", "1"}});
  DataUploadAllOperation op("7", "S", db_->databasePath());
  // Members, exams and to-do items are collected here. The user row is not yet marked, so it does
  // not count as sent even though it gets a mark below.
  ASSERT_EQ(op.collectFields().size(), 3u);
  // Changed while the upload was on its way: neither went up with it.
  db_->execute("UPDATE user SET name = '新名', has_local_change = '1' WHERE uid = '7'");
  insert("todo", {{"id", "4"}, {"uid", "7"}, {"name", "蒜"}, {"has_local_change", "1"}});
  const auto before = everyRow(*db_);

  const Json member = {{"rid", "55"}, {"name", "妈妈"}};
  const Json result = {{"id", "9001"}, {"rid", "55"}};
  // Takes the entry by value, so member and result stay unchanged for the next round. A null mark
  // leaves the key out altogether.
  auto with = [](Json entry, const Json& mark) {
    if (!mark.is_null()) entry["has_local_change"] = mark;
    return entry;
  };
  std::vector<Json> acks = {
      {{"user", {{"uid", "7"}}}},
      {{"user", {{"has_local_change", "0"}}}},  // the user's row was not sent
      {{"todolist", {{"4", {{"has_local_change", "0"}}}}}},
      {{"relations", {{"1001", with(member, "0")}}}},
  };
  // The seven marks are: missing, empty, "1", the number 0, false, an array and an object. Tried
  // on three kinds of row, they add 21 answers to the four above.
  for (const Json& mark : {Json(), Json(""), Json("1"), Json(0), Json(false), Json::array({"0"}), Json::object()}) {
    acks.push_back({{"todolist", {{"3", with(Json::object(), mark)}}}});
    acks.push_back({{"relations", {{"1000", with(member, mark)}}}});
    acks.push_back({{"tizhi", {{"1000", with(result, mark)}}}});
  }
  for (const Json& ack : acks) {
    // Uses the status "success" where other tests send "succ"; both are accepted as good answers.
    op.requestFinished(jsonText(Json{{"status", "success"}, {"data", ack}}));
    EXPECT_EQ(everyRow(*db_), before) << jsonText(ack);
  }

  // One answer gives "0" to three rows, of which to-do item 3 alone was sent. Its mark goes, while
  // item 4 and the user renamed in the meantime stay marked for the next upload.
  op.requestFinished(jsonText(Json{{"status", "success"},
                                   {"data",
                                    {{"user", {{"has_local_change", "0"}}},
                                     {"todolist", {{"3", {{"has_local_change", "0"}}}, {"4", {{"has_local_change", "0"}}}}}}}}));
  EXPECT_EQ(row("todo", {{"id", "3"}})["has_local_change"], "0");
  EXPECT_EQ(row("todo", {{"id", "4"}})["has_local_change"], "1");
  EXPECT_EQ(row("user", {{"uid", "7"}})["has_local_change"], "1");
  EXPECT_EQ(row("user", {{"uid", "7"}})["name"], "新名");
}

// No user row is seeded, so the upload has no account to work for and must tell the delegate so.
TEST_F(UploadTest, StartUploadReportsAMissingAccount) {
  struct Recorder : DataTransmitterDelegate {
    std::vector<Json> failed;
    void uploadFailed(const TransmitterMap& map) override { failed.push_back(map.value_or(Json())); }
  };
  // Held here for the whole test, so the recorder outlives the upload and can be read afterwards.
  auto recorder = std::make_shared<Recorder>();
  auto transmitter = DataTransmitter::initWithUserID("7");
  transmitter->setDelegate(recorder);
  transmitter->startUpload();
  // Checked without running the main loop: the failure is reported before startUpload returns, and
  // exactly once.
  ASSERT_EQ(recorder->failed.size(), 1u);
  EXPECT_EQ(recorder->failed[0], (Json{{"err_msg", "user does not exist"}, {"status", "0"}}));
}

}  // namespace
