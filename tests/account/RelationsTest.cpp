/*
 * Checks the member record: its defaults, the rule for who may be chosen as beloved, how saving
 * finds or creates a row, and the id counter, name check and upload query built on the same table.
 * Records are made in memory or loaded with setupFromDB, written by the methods under test, and
 * then read back as raw rows, so the assertions see the stored columns and not what the getters
 * make of them. Account 42 is the current user at the start of each test, and rows of other
 * accounts serve as counterexamples.
 */
#include "account/Relations.h"

#include <gtest/gtest.h>

#include <set>

#include "account/User.h"
#include "common/TextConventions.h"
#include "platform/foundation/UserDefaults.h"
#include "store/dao.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TestSupport.h"

using namespace tavemo;

namespace {

class RelationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dao::getInstance()->DBVersionUpdateTo("2");
    // hasDuplicateName takes no account and works on the current user, so one must be set before
    // the tests run.
    ASSERT_TRUE(User::setCurrentUserID("42", false, "me@example.com"));
  }

  // Writes the row directly, past the rules of Relations, so a test can store states the setters
  // would refuse, such as a chosen member without a type. Values in extra replace the defaults,
  // status and has_local_change included.
  static void addRow(const std::string& uid, const std::string& rid, const std::string& name, ValueMap extra = {}) {
    ValueMap row{{"uid", uid}, {"rid", rid}, {"name", name}, {"status", "1"}, {"has_local_change", "0"}};
    for (auto& [column, value] : extra) row.insert_or_assign(column, value);
    ASSERT_GT(dao::getInstance()->insertInto("relations", row), 0);
  }
  static Rows rowsOf(const std::string& uid, const std::string& rid) {
    return dao::getInstance()->selectFrom("relations", {{"uid", uid}, {"rid", rid}});
  }
  // Gives an empty map for no row and also for several, so an accidental duplicate fails an
  // assertion just as a missing row does.
  static RowMap rowOf(const std::string& uid, const std::string& rid) {
    Rows rows = rowsOf(uid, rid);
    return rows.size() == 1 ? rows.front() : RowMap{};
  }
  // Leaves tizhi at "N" and diseases empty, so such a member cannot be chosen until a test sets
  // one of them.
  static Relations member(const std::string& rid, const std::string& name) {
    Relations m;
    m.setUid("42");
    m.setRid(rid);
    m.setName(name);
    return m;
  }

  // Must stay above env: members are initialised in order of declaration, and env's initialiser
  // uses this pointer.
  std::shared_ptr<test::FaultyFileSystem> files = std::make_shared<test::FaultyFileSystem>();
  test::TestEnvironment env{{.fileSystem = files}};
};

// The uid starts as "0" but the rid starts empty, so a fresh record cannot be added before it is
// given a rid.
TEST_F(RelationsTest, NewMemberStartsUntestedLiveAndUnchosen) {
  Relations m;
  EXPECT_EQ(m.uid(), "0");
  for (const std::string& empty : {m.rid(), m.name(), m.birthday(), m.addtime(), m.mobile(), m.diseases(), m.city(),
                                   m.province()})
    EXPECT_EQ(empty, "");
  EXPECT_EQ(m.gender(), "0");
  EXPECT_EQ(m.status(), "1");
  EXPECT_EQ(m.tizhi(), "N");
  EXPECT_EQ(m.hasLocalChange(), "0");
  EXPECT_EQ(m.beloved(), "0");
  EXPECT_FALSE(m.isUser());
  EXPECT_FALSE(m.hasDoneSetup());
}

TEST_F(RelationsTest, OnlyAMemberWithATypeOrDiseasesCanBeChosen) {
  struct Case {
    const char* tizhi;
    const char* diseases;
    bool choosable;
  };
  // "N" and an empty text both mean no type. A diseases value of "0" or a lone comma counts as no
  // disease, while "3" is enough on its own.
  for (const Case& c : {Case{"N", "", false}, Case{"", "", false}, Case{"N", "0", false}, Case{"N", ",", false},
                        Case{"B", "", true}, Case{"N", "3", true}, Case{"N", "3,12", true}}) {
    Relations m;
    m.setTizhi(c.tizhi);
    m.setDiseases(c.diseases);
    m.setBeloved("1");
    EXPECT_EQ(m.beloved(), c.choosable ? "1" : "0") << c.tizhi << "/" << c.diseases;
    EXPECT_EQ(m.hasTizhi() || m.hasDiseases(), c.choosable);
  }

  // Reading re-checks: losing the type takes the choice away for good.
  Relations m;
  m.setTizhi("B");
  m.setBeloved("1");
  m.setTizhi("N");
  EXPECT_EQ(m.beloved(), "0");
  m.setTizhi("B");
  EXPECT_EQ(m.beloved(), "0");
}

// A new record has type "N", so loading beloved before tizhi or diseases would refuse the stored
// choice. The mother's row, with type "C" and beloved "1", would then come out as "0".
TEST_F(RelationsTest, SetupFromARowAppliesTheRuleAfterTheTypeIsLoaded) {
  addRow("42", "1001", "妈妈",
         {{"birthday", "19500101"}, {"gender", "2"}, {"tizhi", "C"}, {"diseases", "2,4"}, {"mobile", "139"},
          {"addtime", "2013-01-01 00:00:00 +0000"}, {"has_local_change", "1"}, {"beloved", "1"},
          {"city", "杭州"}, {"province", "浙江"}});
  addRow("42", "1002", "爸爸", {{"beloved", "1"}});  // stored as chosen, but untested and healthy

  Relations mother;
  mother.setupFromDB(rowOf("42", "1001"));
  EXPECT_EQ(mother.uid(), "42");
  EXPECT_EQ(mother.rid(), "1001");
  EXPECT_EQ(mother.name(), "妈妈");
  EXPECT_EQ(mother.birthday(), "19500101");
  EXPECT_EQ(mother.gender(), "2");
  EXPECT_EQ(mother.tizhi(), "C");
  EXPECT_EQ(mother.diseases(), "2,4");
  EXPECT_EQ(mother.mobile(), "139");
  EXPECT_EQ(mother.addtime(), "2013-01-01 00:00:00 +0000");
  EXPECT_EQ(mother.status(), "1");
  EXPECT_EQ(mother.hasLocalChange(), "1");
  EXPECT_EQ(mother.city(), "杭州");
  EXPECT_EQ(mother.province(), "浙江");
  EXPECT_EQ(mother.beloved(), "1");
  EXPECT_TRUE(mother.hasDoneSetup());

  Relations father;
  father.setupFromDB(rowOf("42", "1002"));
  EXPECT_EQ(father.beloved(), "0");

  // An empty row is ignored; the values loaded before stay in place.
  father.setupFromDB({});
  EXPECT_EQ(father.name(), "爸爸");
}

// Without a uid or a rid the result is -1 and no row is written. A successful insert returns a
// positive number.
TEST_F(RelationsTest, AddInsertsMarkedAndUnchosenAndNeedsUidAndRid) {
  Relations noRid = member("", "妈妈");
  EXPECT_EQ(noRid.addToDB(), -1);
  Relations noUid = member("1001", "妈妈");
  noUid.setUid("");
  EXPECT_EQ(noUid.addToDB(), -1);
  EXPECT_TRUE(dao::getInstance()->selectFrom("relations").empty());

  Relations m = member("1001", "O'Neil");
  m.setTizhi("B");
  m.setBeloved("1");
  m.setCity("杭州");
  EXPECT_GT(m.addToDB(), 0);
  RowMap row = rowOf("42", "1001");
  EXPECT_EQ(row["name"], "O'Neil");
  EXPECT_EQ(row["tizhi"], "B");
  EXPECT_EQ(row["status"], "1");
  EXPECT_EQ(row["city"], "杭州");
  EXPECT_EQ(row["has_local_change"], "1");
  // The record itself was validly chosen, having type "B", yet the new row starts with "0": adding
  // does not carry the choice over.
  EXPECT_EQ(row["beloved"], "0");
}

// The flag selects how the row is found: false goes by rid, true by name. Both set the mark on the
// row they change.
TEST_F(RelationsTest, UpdateFindsTheLiveRowByRidOrByName) {
  addRow("42", "1001", "妈妈", {{"beloved", "1"}});
  addRow("42", "1002", "爸爸");
  addRow("42", "900", "妈妈", {{"status", "0"}});  // removed earlier, same name

  Relations byRid = member("1001", "母亲");
  byRid.setBirthday("19500101");
  byRid.setBeloved("1");  // untested and healthy: written as "0"
  byRid.updateDB(false);
  EXPECT_EQ(rowOf("42", "1001")["name"], "母亲");
  EXPECT_EQ(rowOf("42", "1001")["birthday"], "19500101");
  // The row was stored as chosen, so the update really overwrites "1" and does not just leave the
  // column out.
  EXPECT_EQ(rowOf("42", "1001")["beloved"], "0");
  EXPECT_EQ(rowOf("42", "1001")["has_local_change"], "1");
  EXPECT_EQ(rowOf("42", "1002")["has_local_change"], "0");

  // By name, the rid on the record does not matter; the removed namesake stays as it was.
  Relations byName = member("9999", "爸爸");
  byName.setDiseases("3");
  byName.updateDB(true);
  EXPECT_EQ(rowOf("42", "1002")["diseases"], "3");
  EXPECT_EQ(rowOf("42", "900")["has_local_change"], "0");

  // The rid matches a live row, but an empty name stops the update, so diseases keeps the "3" from
  // the step before.
  Relations nameless = member("1002", "");
  nameless.setDiseases("7");
  nameless.updateDB(false);
  EXPECT_EQ(rowOf("42", "1002")["diseases"], "3");
}

TEST_F(RelationsTest, SaveUpdatesALiveRowOrAddsOne) {
  addRow("42", "1001", "妈妈");
  Relations existing = member("1001", "妈妈");
  existing.setGender("2");
  existing.saveToDB(true);
  EXPECT_EQ(rowOf("42", "1001")["gender"], "2");
  // The count proves that the existing row was updated and no second one was inserted.
  EXPECT_EQ(dao::getInstance()->selectFrom("relations").size(), 1u);

  Relations fresh = member("1002", "爸爸");
  fresh.saveToDB(false);
  EXPECT_EQ(rowOf("42", "1002")["name"], "爸爸");

  // Only a removed namesake exists: the save must still land in a live row.
  dao::getInstance()->update("relations", {{"status", "0"}}, {{"rid", "1002"}});
  Relations again = member("1003", "爸爸");
  again.saveToDB(true);
  EXPECT_EQ(rowOf("42", "1003")["status"], "1");
  EXPECT_EQ(rowOf("42", "1002")["status"], "0");
}

// Choosing writes beloved without a mark, so it causes no upload. Removing sets the mark and keeps
// the row, because the upload needs it to report status "0".
TEST_F(RelationsTest, ChoosingIsLocalAndRemovingOnlyMarks) {
  addRow("42", "1001", "妈妈", {{"tizhi", "B"}});
  Relations m;
  m.setupFromDB(rowOf("42", "1001"));
  m.setBeloved("1");
  m.updateBelovedToDB();
  EXPECT_EQ(rowOf("42", "1001")["beloved"], "1");
  EXPECT_EQ(rowOf("42", "1001")["has_local_change"], "0");

  m.setStatus("0");
  m.removeCurrentRelation();
  RowMap row = rowOf("42", "1001");
  EXPECT_EQ(row["status"], "0");
  EXPECT_EQ(row["has_local_change"], "1");
  EXPECT_EQ(row["name"], "妈妈");
}

TEST_F(RelationsTest, RidCounterCountsFromOneThousand) {
  auto defaults = platform::UserDefaults::standard();
  EXPECT_EQ(Relations::getNextRidCounter(), "1000");
  // The stored value is the id last handed out, not the next one, so the following call returns it
  // plus one.
  EXPECT_EQ(defaults->stringForKey("ridcounter"), "1000");
  EXPECT_EQ(Relations::getNextRidCounter(), "1001");

  struct Case {
    const char* stored;
    const char* next;
  };
  // Text that is no number and values that would lead below 1000 restart the counter at 1000; 999
  // gives 1000 either way, and 1234 gives 1235.
  for (const Case& c : {Case{"1", "1000"}, Case{"", "1000"}, Case{"999", "1000"}, Case{"1234", "1235"},
                        Case{"abc", "1000"}}) {
    defaults->setString(c.stored, "ridcounter");
    EXPECT_EQ(Relations::getNextRidCounter(), c.next) << c.stored;
  }
  // A second object on the same file shows what was really written to disk, not what the first one
  // holds in memory.
  platform::UserDefaults reread(defaults->file());
  EXPECT_EQ(reread.stringForKey("ridcounter"), "1000");
}

TEST_F(RelationsTest, RidCounterFallsBackToAnUnrecordedNegativeIdWhenPreferencesFail) {
  auto defaults = platform::UserDefaults::standard();
  defaults->setString("1234", "ridcounter");
  // Puts 1234 on disk before the fault is switched on, so the final check has a known value to
  // find.
  ASSERT_TRUE(defaults->synchronize());
  files->failReplacing("*tavemo.defaults.json");
  // The ids are checked against a range, -999 to 0, which cannot meet the counter's own ids from
  // 1000 upwards.
  for (int i = 0; i < 20; ++i) {
    auto id = parseInteger(Relations::getNextRidCounter());
    ASSERT_TRUE(id);
    EXPECT_LE(*id, 0);
    EXPECT_GE(*id, -999);
  }
  platform::UserDefaults reread(defaults->file());
  EXPECT_EQ(reread.stringForKey("ridcounter"), "1234");
}

TEST_F(RelationsTest, DuplicateNamesIgnoreRemovedMembersTheEditedOneAndOtherAccounts) {
  addRow("42", "1001", "O'Neil");
  addRow("42", "1002", "妈妈", {{"status", "0"}});
  addRow("43", "1003", "爸爸");
  struct Case {
    const char* name;
    const char* rid;
    bool duplicate;
  };
  // The rid names the member being edited, who may keep the name: 1001 is no duplicate of itself.
  // "-1" and "1005" belong to no row, so nobody is left out. The last name would match every row
  // if it were pasted into the SQL text; taken as a plain value it matches none.
  for (const Case& c : {Case{"O'Neil", "-1", true}, Case{"O'Neil", "1005", true}, Case{"O'Neil", "1001", false},
                        Case{"妈妈", "-1", false}, Case{"爸爸", "-1", false}, Case{"", "-1", false},
                        Case{"x' OR '1'='1", "-1", false}})
    EXPECT_EQ(Relations::hasDuplicateName(c.name, c.rid), c.duplicate) << c.name << " / " << c.rid;

  ASSERT_TRUE(User::setCurrentUserID("43", false, ""));
  EXPECT_TRUE(Relations::hasDuplicateName("爸爸", "-1"));
}

TEST_F(RelationsTest, UploadCollectsEveryChangedRowOfTheAccountByRid) {
  addRow("42", "1001", "妈妈", {{"birthday", "19500101"}, {"has_local_change", "1"}});
  addRow("42", "1002", "爸爸", {{"status", "0"}, {"has_local_change", "1"}});  // removal travels too
  addRow("42", "1003", "哥哥");
  addRow("43", "1004", "别人", {{"has_local_change", "1"}});
  // The query runs on the connection it is given and for the uid it is given, not on the shared
  // instance or the current user.
  dao own;
  std::map<std::string, RowMap> userData;
  ASSERT_TRUE(Relations::detectUserLocalChange(userData, own, "42"));
  ASSERT_EQ(userData.size(), 2u);
  std::set<std::string> keys;
  for (const auto& [key, value] : userData["1001"]) keys.insert(key);
  // The set leaves out beloved, which therefore stays on the device.
  EXPECT_EQ(keys, (std::set<std::string>{"rid", "uid", "name", "birthday", "gender", "addtime", "status", "tizhi",
                                         "mobile", "diseases", "city", "province", "has_local_change"}));
  EXPECT_EQ(userData["1001"]["birthday"], "19500101");
  EXPECT_EQ(userData["1002"]["status"], "0");

  std::map<std::string, RowMap> none;
  // With nothing to send the result is false and the map is left untouched.
  EXPECT_FALSE(Relations::detectUserLocalChange(none, own, "77"));
  EXPECT_TRUE(none.empty());
}

}  // namespace
