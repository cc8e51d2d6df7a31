/*
 * Exercises the exam record from creation to upload against a real table store, with account 42
 * signed in. An exam is written by addToDB, either directly or through saveTestResult. A
 * successful insert marks the exam as changed and then copies its type to the person concerned:
 * the user row for rid -1, otherwise a row in relations. Reading back goes through setupFromDB,
 * getRepresentTizhiByUID and detectUserLocalChange, which look at the same exam rows and their
 * has_local_change mark. Ids come from a counter kept in the user defaults, so the order of saves
 * decides which id an exam gets.
 */
#include "constitution/Tizhi.h"

#include <gtest/gtest.h>

#include <set>

#include "account/Relations.h"
#include "account/User.h"
#include "common/TextConventions.h"
#include "constitution/TizhiAnalyze.h"
#include "platform/foundation/UserDefaults.h"
#include "store/dao.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TestSupport.h"

using namespace tavemo;

namespace {

// The signed-in user starts with type N and has_local_change 0. A different value in that row
// later in a test therefore shows that the code under test wrote it, and unchanged values show
// that it kept away.
class TizhiRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dao::getInstance()->DBVersionUpdateTo("2");
    ASSERT_TRUE(User::setCurrentUserID("42", false, "me@example.com"));
    db()->insertInto("user", {{"uid", "42"}, {"name", "我"}, {"tizhi", "N"}, {"has_local_change", "0"}});
  }

  static std::shared_ptr<dao> db() { return dao::getInstance(); }
  // A failed ASSERT in a helper leaves only the helper, not the calling test, so a bad insert is
  // reported here and the test still runs on to its own checks.
  static void addMember(const std::string& uid, const std::string& rid, const std::string& name,
                        const std::string& status = "1") {
    ASSERT_GT(db()->insertInto("relations", {{"uid", uid}, {"rid", rid}, {"name", name}, {"status", status},
                                             {"tizhi", "N"}, {"has_local_change", "0"}}),
              0);
  }
  // The has_local_change value is a required argument because it separates exams still to be
  // uploaded ("1") from those already on the server ("0"), which decides the outcome of the
  // selection tests.
  static void addExam(const std::string& id, const std::string& uid, const std::string& rid,
                      const std::string& changed, const std::string& tizhi = "B") {
    ASSERT_GT(db()->insertInto("exam", {{"id", id}, {"uid", uid}, {"rid", rid}, {"has_local_change", changed},
                                        {"tizhi", tizhi}}),
              0);
  }
  // Anything but exactly one row, so none or duplicates, gives an empty map. Reading a column from
  // it then yields "", which makes a comparison with an expected value fail instead of reading
  // past the end of the rows.
  static RowMap only(const Rows& rows) { return rows.size() == 1 ? rows.front() : RowMap{}; }
  static RowMap userRow() { return only(db()->selectFrom("user", {{"uid", "42"}})); }
  static RowMap memberRow(const std::string& rid) {
    return only(db()->selectFrom("relations", {{"uid", "42"}, {"rid", rid}}));
  }
  // The id is fixed at 1000 and does not touch the counter. A test that stores two such exams has
  // to give the second one another id.
  static Tizhi exam(const std::string& rid, const std::string& tizhi) {
    Tizhi e;
    e.examId = "1000";
    e.uid = "42";
    e.rid = rid;
    e.tizhi = tizhi;
    return e;
  }

  // Must stay above env: members are initialised in the order they are declared, and env receives
  // this pointer. The test keeps its own handle so that it can make writes fail later on.
  std::shared_ptr<test::FaultyFileSystem> files = std::make_shared<test::FaultyFileSystem>();
  test::TestEnvironment env{{.fileSystem = files}};
};

TEST_F(TizhiRecordTest, NewRecordIsUntestedWithLocalDefaults) {
  Tizhi e;
  EXPECT_EQ(e.examId, "");
  // The default rid is "0", not the "-1" that stands for the user's own exam, so a new record
  // points at nobody until the rid is set.
  EXPECT_EQ(e.uid, "0");
  EXPECT_EQ(e.rid, "0");
  EXPECT_EQ(e.hasLocalChange, "0");
  EXPECT_EQ(e.age, "0");
  EXPECT_EQ(e.gender, "0");
  EXPECT_EQ(e.tizhi, "N");
  EXPECT_EQ(e.total_score, "0");
  EXPECT_EQ(e.add_time, "0");
  for (const std::string& empty : {e.jianyou, e.qingxiang, e.yxzhiliao, e.zuhe, e.detail_score, e.detail, e.name})
    EXPECT_EQ(empty, "");
}

TEST_F(TizhiRecordTest, FullTypeNames) {
  struct Case {
    const char* code;
    // An unknown code gives no value rather than an empty text, and the lookup is case sensitive:
    // "A" has a name, "a" has none.
    std::optional<std::string> name;
  };
  for (const Case& c : {Case{"N", "还未测试"}, Case{"A", "平和质"}, Case{"B", "气虚质"}, Case{"C", "阳虚质"},
                        Case{"D", "阴虚质"}, Case{"E", "痰湿质"}, Case{"F", "湿热质"}, Case{"G", "血瘀质"},
                        Case{"H", "气郁质"}, Case{"I", "特禀质"}, Case{"X", std::nullopt}, Case{"", std::nullopt},
                        Case{"a", std::nullopt}})
    EXPECT_EQ(Tizhi::tizhiNameByTizhi(c.code), c.name) << c.code;
}

TEST_F(TizhiRecordTest, ExamIdCounterCountsFromOneThousand) {
  auto defaults = platform::UserDefaults::standard();
  EXPECT_EQ(Tizhi::getNextExamID(), "1000");
  EXPECT_EQ(Tizhi::getNextExamID(), "1001");
  // The counter continues from a stored 1234 with 1235, but a stored 12 or 1 does not lead to 13
  // or 2: values that low start again at 1000.
  for (auto [stored, next] : {std::pair{"12", "1000"}, std::pair{"1", "1000"}, std::pair{"1234", "1235"}}) {
    defaults->setString(stored, "examidcounter");
    EXPECT_EQ(Tizhi::getNextExamID(), next) << stored;
  }
  // A second defaults object built from the same file reads what was really written, so a counter
  // advanced only in memory would fail here.
  EXPECT_EQ(platform::UserDefaults(defaults->file()).stringForKey("examidcounter"), "1235");

  // When the new count cannot be saved, the id comes from the range -999 to 0. It can't collide
  // with counted ids, which start at 1000, and the file still holds 1235, so no counted number is
  // used up.
  files->failReplacing("*tavemo.defaults.json");
  auto id = parseInteger(Tizhi::getNextExamID());
  ASSERT_TRUE(id);
  EXPECT_LE(*id, 0);
  EXPECT_GE(*id, -999);
  EXPECT_EQ(platform::UserDefaults(defaults->file()).stringForKey("examidcounter"), "1235");
}

TEST_F(TizhiRecordTest, AddRefusesRecordsWithoutOwnerOrType) {
  addMember("42", "1001", "妈妈");
  // In order: the user with type N, the user with no type, no rid, and a member with type N. The
  // fifth record, added below, has a valid rid and type but no uid.
  std::vector<Tizhi> refused{exam("-1", "N"), exam("-1", ""), exam("", "B"), exam("1001", "N")};
  refused.push_back(exam("-1", "B"));
  refused.back().uid = "";
  for (const Tizhi& e : refused) EXPECT_EQ(e.addToDB(), -1) << "uid " << e.uid << " rid " << e.rid << " " << e.tizhi;
  // A refusal must come before any write: no exam row, and neither the user nor the member is
  // marked as changed.
  EXPECT_TRUE(db()->selectFrom("exam").empty());
  EXPECT_EQ(userRow()["tizhi"], "N");
  EXPECT_EQ(userRow()["has_local_change"], "0");
  EXPECT_EQ(memberRow("1001")["has_local_change"], "0");
}

TEST_F(TizhiRecordTest, AddStoresTheExamMarkedAndStampsTheUsersRow) {
  Tizhi e = exam("-1", "D");
  // Set to "0" on purpose: addToDB stores "1" whatever the record says, since a new local exam
  // still has to be uploaded.
  e.hasLocalChange = "0";
  e.gender = "2";
  e.jianyou = "B,F";
  e.detail_score = "A:20,B:45,C:0,D:60,E:0,F:41,G:0,H:0,I:0";
  e.detail = "1:0,2:3";
  EXPECT_GT(e.addToDB(), 0);
  RowMap stored = only(db()->selectFrom("exam"));
  EXPECT_EQ(stored["id"], "1000");
  EXPECT_EQ(stored["rid"], "-1");
  EXPECT_EQ(stored["has_local_change"], "1");
  EXPECT_EQ(stored["gender"], "2");
  EXPECT_EQ(stored["jianyou"], "B,F");
  EXPECT_EQ(stored["detail_score"], "A:20,B:45,C:0,D:60,E:0,F:41,G:0,H:0,I:0");
  EXPECT_EQ(stored["detail"], "1:0,2:3");
  EXPECT_EQ(stored["age"], "0");
  EXPECT_EQ(stored["total_score"], "0");
  EXPECT_EQ(stored["add_time"], "0");
  EXPECT_EQ(userRow()["tizhi"], "D");
  EXPECT_EQ(userRow()["has_local_change"], "1");
}

TEST_F(TizhiRecordTest, AddStampsTheMemberByNameWhenItHasOneElseByRid) {
  addMember("42", "1001", "妈妈");
  addMember("42", "1002", "爸爸");
  addMember("42", "900", "妈妈", "0");  // removed namesake
  addMember("43", "1001", "妈妈");      // same rid and name, other account

  // Two people compete for this exam. The name leads to rid 1001, and the search must skip both
  // namesakes: rid 900 because its status is 0, and the row of account 43 because of its uid.
  Tizhi byName = exam("1002", "C");  // rid says 爸爸, the name wins
  byName.name = "妈妈";
  EXPECT_GT(byName.addToDB(), 0);
  EXPECT_EQ(memberRow("1001")["tizhi"], "C");
  EXPECT_EQ(memberRow("1001")["has_local_change"], "1");
  EXPECT_EQ(memberRow("1002")["tizhi"], "N");
  EXPECT_EQ(memberRow("900")["tizhi"], "N");
  EXPECT_EQ(only(db()->selectFrom("relations", {{"uid", "43"}}))["tizhi"], "N");
  EXPECT_EQ(userRow()["tizhi"], "N");

  // With an empty name the rid decides, so 1002 gets E while 1001 keeps the C from the exam
  // before.
  Tizhi byRid = exam("1002", "E");
  byRid.examId = "1001";
  EXPECT_GT(byRid.addToDB(), 0);
  EXPECT_EQ(memberRow("1002")["tizhi"], "E");
  EXPECT_EQ(memberRow("1001")["tizhi"], "C");
}

TEST_F(TizhiRecordTest, AFailedInsertLeavesThePersonUntouched) {
  // A schema without the exam table: the insert cannot happen.
  ASSERT_TRUE(db()->executeWithResult("DROP TABLE exam;"));
  // Both 0 and -1 count as failure here. The person may be stamped only after the insert has
  // succeeded, or the user row would show a type with no exam behind it.
  EXPECT_LE(exam("-1", "B").addToDB(), 0);
  EXPECT_EQ(userRow()["tizhi"], "N");
  EXPECT_EQ(userRow()["has_local_change"], "0");
}

TEST_F(TizhiRecordTest, ServerExamsKeepTheirOwnValuesWhenLoaded) {
  ASSERT_GT(db()->insertInto("exam", {{"id", "77"},           {"uid", "42"},          {"rid", "-1"},
                                      {"has_local_change", "0"}, {"age", "33"},       {"gender", "1"},
                                      {"tizhi", "G"},          {"jianyou", "B"},       {"qingxiang", "C"},
                                      {"yxzhiliao", "G"},      {"zuhe", "血瘀兼气虚"}, {"total_score", "210"},
                                      {"detail_score", "A:1"}, {"add_time", "2013-01-01"}, {"detail", "1:4"}}),
            0);
  Tizhi e;
  // The inserted exam row has no name, so loading it must leave the name already in the record
  // alone.
  e.name = "kept";
  e.setupFromDB(only(db()->selectFrom("exam")));
  EXPECT_EQ(e.examId, "77");
  EXPECT_EQ(e.uid, "42");
  EXPECT_EQ(e.rid, "-1");
  EXPECT_EQ(e.age, "33");
  EXPECT_EQ(e.gender, "1");
  EXPECT_EQ(e.tizhi, "G");
  EXPECT_EQ(e.jianyou, "B");
  EXPECT_EQ(e.qingxiang, "C");
  EXPECT_EQ(e.yxzhiliao, "G");
  EXPECT_EQ(e.zuhe, "血瘀兼气虚");
  EXPECT_EQ(e.total_score, "210");
  EXPECT_EQ(e.detail_score, "A:1");
  EXPECT_EQ(e.add_time, "2013-01-01");
  EXPECT_EQ(e.detail, "1:4");
  EXPECT_EQ(e.name, "kept");

  // An empty row, which is what a search without a match gives through only(), changes nothing:
  // the id stays 77.
  e.setupFromDB({});
  EXPECT_EQ(e.examId, "77");
}

TEST_F(TizhiRecordTest, RepresentativeExamPrefersTheNewestNotYetUploaded) {
  // With no exam on file the answer is a default record of type N, not an error, so callers can
  // show its name directly.
  Tizhi none = Tizhi::getRepresentTizhiByUID("42", "1001");
  EXPECT_EQ(none.tizhi, "N");
  EXPECT_EQ(Tizhi::tizhiNameByTizhi(none.tizhi), "还未测试");

  addExam("999", "42", "1001", "0", "B");
  addExam("1000", "42", "1001", "0", "C");
  addExam("2000", "42", "-1", "0", "D");  // the user's, not the member's
  addExam("3000", "43", "1001", "1", "E");  // another account's member
  // Newest by number: "1000" sorts below "999" as text.
  EXPECT_EQ(Tizhi::getRepresentTizhiByUID("42", "1001").examId, "1000");

  // Pending exams win over uploaded ones even when they are older: 998 beats the uploaded 1000.
  // Among the pending ones the higher number wins, so 998 also beats 997.
  addExam("998", "42", "1001", "1", "F");
  addExam("997", "42", "1001", "1", "G");
  Tizhi pending = Tizhi::getRepresentTizhiByUID("42", "1001");
  EXPECT_EQ(pending.examId, "998");
  EXPECT_EQ(pending.tizhi, "F");
}

TEST_F(TizhiRecordTest, UploadCollectsPendingExamsWithTheMembersName) {
  // The apostrophe would end a quoted SQL text early if the name were pasted into a statement
  // unescaped.
  addMember("42", "1001", "O'Neil");
  addMember("43", "1001", "别人的妈妈");  // same local rid in another account on this device
  addExam("1000", "42", "-1", "1", "B");
  addExam("1001", "42", "1001", "1", "C");
  addExam("50", "42", "1001", "0", "D");   // uploaded already
  addExam("1002", "43", "1001", "1", "E");  // other account
  // A separate dao object, not the shared instance the rows were written through, so the search
  // has to work on the one passed in.
  dao own;
  std::map<std::string, RowMap> userData;
  ASSERT_TRUE(Tizhi::detectUserLocalChange(userData, own, "42"));
  // Checked before the lookups below, because operator[] on a map adds an empty entry for a
  // missing key and would change the size.
  ASSERT_EQ(userData.size(), 2u);
  std::set<std::string> keys;
  for (const auto& [key, value] : userData["1000"]) keys.insert(key);
  EXPECT_EQ(keys, (std::set<std::string>{"name", "id", "rid", "uid", "age", "gender", "tizhi", "jianyou", "qingxiang",
                                         "yxzhiliao", "zuhe", "total_score", "detail_score", "detail", "add_time",
                                         "has_local_change"}));
  // The user's own exam has no row in relations to take a name from, but the key is still present
  // with an empty value.
  EXPECT_EQ(userData["1000"]["name"], "");
  EXPECT_EQ(userData["1000"]["rid"], "-1");
  EXPECT_EQ(userData["1001"]["name"], "O'Neil");
  EXPECT_EQ(userData["1001"]["tizhi"], "C");
  EXPECT_EQ(userData["1001"]["uid"], "42");

  std::map<std::string, RowMap> none;
  EXPECT_FALSE(Tizhi::detectUserLocalChange(none, own, "77"));
  EXPECT_TRUE(none.empty());
}

TEST_F(TizhiRecordTest, FinishedTestResultsBecomeStoredExams) {
  // The questionnaire's way: every answer at index 2 of a complete set.
  TizhiAnswers answers;
  // Leaves out 7 of the 67 ids, so 60 answers make up the complete set.
  for (int id = 1; id <= 67; ++id)
    if (id != 9 && id != 15 && id != 20 && id != 21 && id != 52 && id != 54 && id != 46)
      answers.setObject("2", std::to_string(id));
  ASSERT_TRUE(TizhiAnalyze::isCompleteAnswerSet(answers));
  TizhiAnalyze analyzer(answers, 1);
  ASSERT_TRUE(analyzer.results());
  TizhiAnalyzeResult asked = *analyzer.results();
  // The answer text is an optional part of the result that is filled in here before saving.
  // Without it the detail column is stored empty, as the member's exam below shows.
  asked.detail = TizhiAnalyze::answerText(answers);

  auto user = User::getInstance();
  user->reloadBasicUserData();
  EXPECT_GT(Tizhi::saveTestResult(asked, *user), 0);
  RowMap own = only(db()->selectFrom("exam", {{"rid", "-1"}}));
  EXPECT_EQ(own["id"], "1000");
  EXPECT_EQ(own["uid"], "42");
  EXPECT_EQ(own["has_local_change"], "1");
  EXPECT_EQ(own["tizhi"], asked.tizhi);
  EXPECT_EQ(own["gender"], asked.gender);
  EXPECT_EQ(own["jianyou"], join(asked.jianyou, ","));
  EXPECT_EQ(own["qingxiang"], join(asked.qingxiang, ","));
  EXPECT_EQ(own["yxzhiliao"], asked.youxian);
  EXPECT_EQ(own["detail_score"], asked.scores.scoreString());
  EXPECT_EQ(own["detail"], *asked.detail);
  EXPECT_EQ(userRow()["tizhi"], asked.tizhi);
  // The stored scores classify again to what was shown.
  EXPECT_EQ(TizhiAnalyze::analyzeScoreString(own["detail_score"], intValue(own["gender"]))->tizhi, asked.tizhi);

  // Stored scores re-classified, for a member found by name.
  addMember("42", "1001", "妈妈");
  Relations mother;
  mother.setupFromDB(memberRow("1001"));
  // B has the highest score, 50, and becomes the type. C with 44.64 and E with 40.63 become the
  // companions "C,E", while A with 20 is not listed.
  auto result = TizhiAnalyze::analyzeScoreString("A:20,B:50,C:44.64,D:0,E:40.63,F:0,G:0,H:0,I:0", 2);
  ASSERT_TRUE(result);
  EXPECT_GT(Tizhi::saveTestResult(*result, mother), 0);
  RowMap theirs = only(db()->selectFrom("exam", {{"rid", "1001"}}));
  // The second save draws the next number from the counter, after the 1000 used for the user's own
  // exam.
  EXPECT_EQ(theirs["id"], "1001");
  EXPECT_EQ(theirs["tizhi"], "B");
  EXPECT_EQ(theirs["jianyou"], "C,E");
  EXPECT_EQ(theirs["gender"], "2");
  EXPECT_EQ(theirs["detail"], "");
  EXPECT_EQ(memberRow("1001")["tizhi"], "B");
  EXPECT_EQ(memberRow("1001")["has_local_change"], "1");

  // Signed out: no owner, nothing stored.
  ASSERT_TRUE(User::removeCurrentLogInID());
  // The same result and member were stored a moment ago, so only the missing sign-in can cause the
  // -1. The count of 2 confirms that no third row was written.
  EXPECT_EQ(Tizhi::saveTestResult(*result, mother), -1);
  EXPECT_EQ(db()->selectFrom("exam").size(), 2u);
}

}  // namespace
