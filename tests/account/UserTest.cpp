/*
 * Drives the shared account user against a real database and preferences file, and checks what it
 * holds in memory, what it writes back and when it asks for the login screen. The fixture supplies
 * the environment and file system, brings the database up before the test body runs, and counts
 * login notifications as they arrive. Tests seed rows straight through dao, store a login, then
 * call the User and compare its accessors with the rows or with preferences read again from disk.
 * Because the User caches what it loaded, a row changed behind its back shows up only after a call
 * that reloads.
 */
#include "account/User.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "common/TextConventions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "store/dao.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TestSupport.h"

using namespace tavemo;

namespace {

class UserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables have to exist before a helper inserts into them. The main loop is then drained
    // before the observer is added, so work already queued cannot count as a flip of this test.
    dao::getInstance()->DBVersionUpdateTo("2");
    platform::RunLoop::main().runUntilIdle();
    flips_ = platform::NotificationCenter::defaultCenter().addObserver(
        "flipToLoginViewController", [this](const platform::Notification&) { ++flipCount_; });
  }

  // The defaults describe an untested person without a birthday. Entries in extra win through
  // insert_or_assign, so {"tizhi", "B"} replaces the "N". A failed ASSERT here returns from the
  // helper only; the test body carries on.
  static void addUserRow(const std::string& uid, ValueMap extra = {}) {
    ValueMap row{{"uid", uid}, {"name", "我"}, {"tizhi", "N"}, {"birthday", "0"}, {"has_local_change", "0"}};
    for (auto& [column, value] : extra) row.insert_or_assign(column, value);
    ASSERT_GT(dao::getInstance()->insertInto("user", row), 0);
  }
  static void addMember(const std::string& uid, const std::string& rid, const std::string& name, ValueMap extra = {}) {
    // Status "1" marks a current member; passing {"status", "0"} makes a removed one that loading
    // skips. No tizhi or diseases are set, so a plain member counts as untested.
    ValueMap row{{"uid", uid}, {"rid", rid}, {"name", name}, {"status", "1"}, {"has_local_change", "0"}};
    for (auto& [column, value] : extra) row.insert_or_assign(column, value);
    ASSERT_GT(dao::getInstance()->insertInto("relations", row), 0);
  }
  // Stores the login in the preferences without adding a user row, so a test that needs the
  // account's data must call addUserRow as well. ASSERT_TRUE needs a function returning void.
  static void logIn(const std::string& uid) { ASSERT_TRUE(User::setCurrentUserID(uid, false, uid + "@example.com")); }
  // Without a matching row the result is an empty map, so a comparison on a column fails normally
  // instead of front() being called on an empty list.
  static RowMap userRow(const std::string& uid) {
    auto rows = dao::getInstance()->selectFrom("user", {{"uid", uid}});
    return rows.empty() ? RowMap{} : rows.front();
  }
  // Flips are queued for the main loop, so it is drained before counting. Read flipCount_ directly
  // to see only what has been delivered so far.
  int flipsDelivered() {
    platform::RunLoop::main().runUntilIdle();
    return flipCount_;
  }

  // Order matters: files must be built before env, which takes the pointer in its initializer.
  // Members are destroyed in reverse, so flips_ is released before the counter its callback
  // increments and before the environment.
  std::shared_ptr<test::FaultyFileSystem> files = std::make_shared<test::FaultyFileSystem>();
  test::TestEnvironment env{{.fileSystem = files}};
  int flipCount_ = 0;
  std::shared_ptr<platform::Observation> flips_;
};

TEST_F(UserTest, LoginStateLivesInThePreferences) {
  EXPECT_FALSE(User::isAlreadyLoggedIn());
  EXPECT_EQ(User::currentLogInID(), "");

  // The second argument marks a first login on this device; only then are the counters and flags
  // below started.
  ASSERT_TRUE(User::setCurrentUserID("42", true, "me@example.com"));
  EXPECT_TRUE(User::isAlreadyLoggedIn());
  EXPECT_EQ(User::currentLogInID(), "42");
  EXPECT_EQ(User::getCurrentEmailAccount(), "me@example.com");
  // A first login starts the device's counters and first-time flags, on disk.
  platform::UserDefaults reread(platform::UserDefaults::standard()->file());
  for (const char* key : {"ridcounter", "uidcounter", "isYiJiFirstTime", "isChaoShiFirstTime", "isJiaRenFirstTime",
                          "isTizhiExamFirstTime"})
    EXPECT_EQ(reread.stringForKey(key).value_or(""), "1") << key;

  ASSERT_TRUE(User::removeCurrentLogInID());
  EXPECT_FALSE(User::isAlreadyLoggedIn());
  EXPECT_EQ(User::getCurrentEmailAccount(), "");

  // An empty stored id is not a login.
  ASSERT_TRUE(User::setCurrentUserID("", false, ""));
  EXPECT_FALSE(User::isAlreadyLoggedIn());
}

TEST_F(UserTest, LoginWithoutFirstTimeLeavesCountersAndReportsAFailedWrite) {
  // A login that is not the first must keep this value; a first login would set the counter to
  // "1".
  platform::UserDefaults::standard()->setString("1500", "ridcounter");
  ASSERT_TRUE(User::setCurrentUserID("42", false, "me@example.com"));
  EXPECT_EQ(platform::UserDefaults::standard()->stringForKey("ridcounter"), "1500");

  // From here on replacing the preferences file fails, so both login and logout have to return
  // false instead of reporting success for a change that did not reach the disk.
  files->failReplacing("*tavemo.defaults.json");
  EXPECT_FALSE(User::setCurrentUserID("43", false, "other@example.com"));
  EXPECT_FALSE(User::removeCurrentLogInID());
}

TEST_F(UserTest, SharedInstanceIsCreatedOnceAndStartsWithThePlaceholderRegion) {
  logIn("42");
  auto user = User::getInstance();
  EXPECT_EQ(User::getInstance(), user);
  EXPECT_EQ(user->uid(), "42");
  EXPECT_EQ(user->uid_int(), 42);
  // Until a row is loaded, city and province hold this placeholder, which is what makes
  // isNeedLocation() true.
  EXPECT_EQ(user->city(), "GPS定位");
  EXPECT_EQ(user->province(), "GPS定位");
  EXPECT_TRUE(user->isNeedLocation());
  // Creating the instance takes the id from the stored login but loads no family: the list stays
  // empty until one of the load calls.
  EXPECT_FALSE(user->isLoaded());
  EXPECT_EQ(user->relationDictionary().count(), 0u);
  EXPECT_TRUE(user->isUser());
}

TEST_F(UserTest, LoadingFillsTheFieldsFromTheAccountRow) {
  // The values differ from addUserRow's defaults, has_local_change and beloved included, so a
  // field that was never read from the row cannot pass by accident.
  addUserRow("42", {{"name", "张三"}, {"password", "s3cret"}, {"birthday", "19800301"}, {"gender", "1"},
                    {"tizhi", "B"}, {"diseases", "1,6"}, {"mobile", "138"}, {"beloved", "1"},
                    {"has_local_change", "1"}, {"city", "杭州"}, {"province", "浙江"}});
  logIn("42");
  auto user = User::getInstance();
  user->loadBasicUserData();
  EXPECT_EQ(user->name(), "张三");
  EXPECT_EQ(user->password(), "s3cret");
  EXPECT_EQ(user->birthday(), "19800301");
  EXPECT_EQ(user->gender(), "1");
  EXPECT_EQ(user->tizhi(), "B");
  EXPECT_EQ(user->diseases(), "1,6");
  EXPECT_EQ(user->mobile(), "138");
  EXPECT_EQ(user->hasLocalChange(), "1");
  EXPECT_EQ(user->city(), "杭州");
  EXPECT_EQ(user->province(), "浙江");
  EXPECT_FALSE(user->isNeedLocation());
  EXPECT_TRUE(user->isSelfBeLoved());
  EXPECT_TRUE(user->hasDoneSetup());
  // An account row was found, so loading must not have asked for the login screen.
  EXPECT_EQ(flipsDelivered(), 0);
}

TEST_F(UserTest, StoredLoginWithoutAnAccountRowFlipsToLoginOnTheMainThread) {
  addUserRow("42", {{"name", "张三"}});
  logIn("42");
  auto user = User::getInstance();
  user->reloadBasicUserData();
  EXPECT_EQ(flipsDelivered(), 0);

  // Changes only the stored login. The instance was created for 42 and must pick up 77 on its next
  // reload, even though there is no row to fill the other fields.
  logIn("77");  // this device holds no row for 77
  std::thread background([&] { user->reloadBasicUserData(); });
  // Joining first means the reload is over when flipCount_ is read, so zero shows that the flip is
  // waiting in the queue, not that the worker has yet to post it.
  background.join();
  EXPECT_EQ(flipCount_, 0);  // queued for the main loop, not delivered on the worker
  EXPECT_EQ(flipsDelivered(), 1);
  EXPECT_EQ(user->uid(), "77");
  EXPECT_EQ(user->uid_int(), 77);
}

TEST_F(UserTest, FamilyAndExamsAreCachedInTheirOrdersUntilReloaded) {
  addUserRow("42");
  addMember("42", "1001", "王五");
  addMember("42", "1002", "李四");
  addMember("42", "1003", "赵六", {{"status", "0"}});  // removed
  addMember("43", "1004", "别人");                     // another account
  // Inserted out of order, so neither insertion order nor text order gives the expected list:
  // descending by text would be 999, 1001, 1000.
  for (const char* id : {"1000", "999", "1001"})
    dao::getInstance()->insertInto("exam", {{"id", id}, {"uid", "42"}, {"rid", "-1"}, {"tizhi", "B"}});
  // An exam of another account, which must stay out of 42's list.
  dao::getInstance()->insertInto("exam", {{"id", "5"}, {"uid", "43"}, {"rid", "-1"}, {"tizhi", "C"}});
  logIn("42");
  auto user = User::getInstance();

  user->loadAllUserData();
  ASSERT_TRUE(user->isLoaded());
  std::vector<std::string> names;
  for (const auto& [rid, member] : user->relationDictionary()) names.push_back(member->name());
  // SQLite compares UTF-8 bytes: 李 (E6 9D 8E) before 王 (E7 8E 8B).
  EXPECT_EQ(names, (std::vector<std::string>{"李四", "王五"}));
  // The keys follow the order of the names, not of the ids: 1002 is 李四 and comes before 1001, 王五.
  EXPECT_EQ(user->relationDictionary().allKeys(), (std::vector<std::string>{"1002", "1001"}));
  // Newest first by number, not by text ("999" would sort above "1001").
  EXPECT_EQ(user->tizhiDictinoary().allKeys(), (std::vector<std::string>{"1001", "1000", "999"}));

  addMember("42", "1005", "阿大");
  // Once loaded, loadAllUserData() keeps its cache, so the count stays 2 although the table now
  // holds a third current member. Only reloadAllUserData() reads it again.
  user->loadAllUserData();
  EXPECT_EQ(user->relationDictionary().count(), 2u);
  user->reloadAllUserData();
  EXPECT_EQ(user->relationDictionary().count(), 3u);
}

TEST_F(UserTest, SavingWritesTheProfileMarkedAndTheChoiceUnmarked) {
  addUserRow("42", {{"tizhi", "B"}});
  logIn("42");
  auto user = User::getInstance();
  user->reloadBasicUserData();
  // The apostrophe would end a quoted SQL literal early if the value were pasted into the
  // statement unescaped.
  user->setName("O'Neil");
  user->setBirthday("19900102");
  user->setDiseases("3");
  user->setCity("杭州");
  user->setProvince("浙江");
  user->saveBasicUserInfoToDB();
  RowMap row = userRow("42");
  EXPECT_EQ(row["name"], "O'Neil");
  EXPECT_EQ(row["birthday"], "19900102");
  EXPECT_EQ(row["diseases"], "3");
  EXPECT_EQ(row["city"], "杭州");
  EXPECT_EQ(row["province"], "浙江");
  EXPECT_EQ(row["has_local_change"], "1");

  // Resets the mark left by the save above, so the check below can tell whether
  // updateBelovedToDB() sets it again.
  dao::getInstance()->update("user", {{"has_local_change", "0"}}, {{"uid", "42"}});
  user->setBeloved("1");
  // Changed in memory only: updateBelovedToDB() must leave the name column alone, so the row still
  // reads O'Neil.
  user->setName("不该写入");
  user->updateBelovedToDB();
  row = userRow("42");
  EXPECT_EQ(row["beloved"], "1");
  EXPECT_EQ(row["name"], "O'Neil");
  EXPECT_EQ(row["has_local_change"], "0");
}

TEST_F(UserTest, SaveCityRefusesPlaceholdersAndStoresPerAccount) {
  addUserRow("42");
  logIn("42");
  auto user = User::getInstance();
  struct Case {
    const char* city;
    const char* province;
  };
  // Each case has one bad half: an empty city, an empty province, or the placeholder 当前位置 as city.
  // One is enough to refuse the pair, and nothing may be stored for either half.
  for (const Case& c : {Case{"", "浙江"}, Case{"杭州", ""}, Case{"当前位置", "浙江"}})
    EXPECT_FALSE(user->saveCity(c.city, c.province)) << c.city << "/" << c.province;
  EXPECT_EQ(user->getLatestGPSLocationCity(), "");
  // Keys begin with the uid, here "42" + "locationprovince", so accounts on one device keep
  // separate locations.
  EXPECT_FALSE(platform::UserDefaults::standard()->objectForKey("42locationprovince"));

  EXPECT_TRUE(user->saveCity("杭州", "浙江"));
  EXPECT_EQ(user->getLatestGPSLocationCity(), "杭州");
  EXPECT_EQ(user->getLatestGPSLocationProvince(), "浙江");
  platform::UserDefaults reread(platform::UserDefaults::standard()->file());
  EXPECT_EQ(reread.stringForKey("42locationcity"), "杭州");

  files->failReplacing("*tavemo.defaults.json");
  EXPECT_FALSE(user->saveCity("宁波", "浙江"));
}

TEST_F(UserTest, AgeCountsCompletedYears) {
  auto user = User::getInstance();
  struct Case {
    const char* today;
    const char* birthday;
    int age;
  };
  // On 20130228 the 33rd birthday is one day off: 2013 - 1980 = 33, less 1 gives 32; the next day
  // gives 33. Unusable birthdays give 0. "1980-3-1" also has eight characters, so checking the
  // length alone would let it through.
  for (const Case& c : {Case{"20130228", "19800301", 32}, Case{"20130301", "19800301", 33},
                        Case{"20130301", "0", 0}, Case{"20130301", "", 0}, Case{"20130301", "1980031", 0},
                        Case{"20130301", "1980-3-1", 0}}) {
    // Noon keeps the clock well away from midnight, where a small shift would change the day.
    env.clock().set(*parseDay(c.today) + std::chrono::hours(12));
    user->setBirthday(c.birthday);
    EXPECT_EQ(user->getAge(), c.age) << c.birthday << " on " << c.today;
  }
}

TEST_F(UserTest, NewUserStatesComeFromTheReloadedRow) {
  logIn("42");
  auto user = User::getInstance();
  struct Case {
    const char* tizhi;
    const char* birthday;
    bool isNew;
    bool isNewButNotTested;
  };
  // Tizhi "N" means untested. Without a birthday ("0" or empty) the user is new; with one, new but
  // not tested. Once a tizhi is known both answers are false, whatever the birthday.
  for (const Case& c : {Case{"N", "0", true, false}, Case{"N", "", true, false}, Case{"N", "19800301", false, true},
                        Case{"B", "0", false, false}, Case{"B", "19800301", false, false}}) {
    dao::getInstance()->deleteFrom("user");
    addUserRow("42", {{"tizhi", c.tizhi}, {"birthday", c.birthday}});
    user->setTizhi("A");  // stale in memory; the answers must reload
    EXPECT_EQ(user->isNew(), c.isNew) << c.tizhi << "/" << c.birthday;
    EXPECT_EQ(user->isNewButNotTested(), c.isNewButNotTested) << c.tizhi << "/" << c.birthday;
  }
}

TEST_F(UserTest, BelovedNamesJoinWithCommasAndAFinalHe) {
  logIn("42");
  auto user = User::getInstance();
  struct Case {
    const char* userBeloved;
    std::vector<const char*> chosenMembers;
    const char* text;
  };
  // Members come in name order (UTF-8 bytes): 妈妈 < 爸爸 < 阿姨.
  for (const Case& c : {Case{"0", {}, ""}, Case{"1", {}, "甲"}, Case{"0", {"妈妈"}, "妈妈"},
                        Case{"1", {"妈妈"}, "甲和妈妈"}, Case{"1", {"妈妈", "爸爸"}, "甲，妈妈和爸爸"},
                        Case{"0", {"阿姨", "爸爸", "妈妈"}, "妈妈，爸爸和阿姨"},
                        // A name holding "，": the joined text's last one is replaced.
                        Case{"0", {"妈妈", "王，李"}, "妈妈，王和李"}}) {
    // No condition is given, so both tables are emptied and rows of the previous case cannot join
    // in.
    dao::getInstance()->deleteFrom("user");
    dao::getInstance()->deleteFrom("relations");
    addUserRow("42", {{"name", "甲"}, {"tizhi", "A"}, {"beloved", c.userBeloved}});
    int rid = 1000;
    for (const char* name : c.chosenMembers)
      addMember("42", std::to_string(++rid), name, {{"tizhi", "B"}, {"beloved", "1"}});
    // Has a type but is not chosen, so the name must not appear.
    addMember("42", "2000", "没选", {{"tizhi", "C"}, {"beloved", "0"}});
    addMember("42", "2001", "没测", {{"beloved", "1"}});  // neither type nor diseases: never chosen
    user->reloadAllUserData();
    EXPECT_EQ(user->getBelovedNamesString(), c.text);
  }
}

TEST_F(UserTest, UserInfoIsThePlaceholderUntilTestedThenTheChosenPeople) {
  addUserRow("42", {{"tizhi", "N"}, {"birthday", "0"}, {"beloved", "1"}});
  addMember("42", "1001", "妈妈", {{"tizhi", "C"}, {"diseases", "2,4"}, {"beloved", "1"}});
  logIn("42");
  auto user = User::getInstance();
  // Returned while the user's own tizhi is "N", even though the member 1001 is already chosen and
  // tested. Adding a birthday does not change that.
  std::vector<PersonInfo> placeholder{{{"uid", "0"}, {"rid", "-1"}, {"tizhi", "A"}, {"diseases", "11"}}};
  EXPECT_EQ(user->getUserInfo(), placeholder);
  dao::getInstance()->update("user", {{"birthday", "19800301"}}, {{"uid", "42"}});
  EXPECT_EQ(user->getUserInfo(), placeholder);

  // No reload follows these changes: getUserInfo() must read the rows itself to see them.
  dao::getInstance()->update("user", {{"tizhi", "B"}, {"diseases", "6"}}, {{"uid", "42"}});
  addMember("42", "1002", "爸爸", {{"tizhi", "D"}, {"beloved", "0"}});
  // The rid "-1" stands for the account holder. 爸爸 is tested but not chosen, so he is left out.
  std::vector<PersonInfo> chosen{{{"uid", "42"}, {"rid", "-1"}, {"tizhi", "B"}, {"diseases", "6"}},
                                 {{"uid", "42"}, {"rid", "1001"}, {"tizhi", "C"}, {"diseases", "2,4"}}};
  EXPECT_EQ(user->getUserInfo(), chosen);

  dao::getInstance()->update("user", {{"beloved", "0"}}, {{"uid", "42"}});
  // With the user no longer chosen only the member remains, which is the expected list without its
  // first entry.
  EXPECT_EQ(user->getUserInfo(), std::vector<PersonInfo>(chosen.begin() + 1, chosen.end()));
}

TEST_F(UserTest, AvailableListsSplitPeopleByTypeOrDiseases) {
  addUserRow("42", {{"name", "我"}, {"tizhi", "N"}});
  // A type or a real disease makes a person available. 甲 has a type and 乙 a disease; "," and "0"
  // name no disease, so 丙 and 丁 are not available.
  addMember("42", "1001", "甲", {{"tizhi", "B"}});
  addMember("42", "1002", "乙", {{"diseases", "3"}});
  addMember("42", "1003", "丙", {{"diseases", ","}});
  addMember("42", "1004", "丁", {{"diseases", "0"}});
  logIn("42");
  auto user = User::getInstance();
  user->reloadAllUserData();
  auto names = [](const std::vector<std::shared_ptr<Person>>& people) {
    std::vector<std::string> out;
    for (const auto& p : people) out.push_back(p->name());
    return out;
  };
  EXPECT_EQ(names(user->getAvailableList()), (std::vector<std::string>{"乙", "甲"}));
  // The user leads the list regardless of name order: by bytes 我 would come after both 丁 and 丙.
  EXPECT_EQ(names(user->getNotAvailableList()), (std::vector<std::string>{"我", "丁", "丙"}));
  EXPECT_TRUE(user->getNotAvailableList().front()->isUser());

  dao::getInstance()->update("user", {{"tizhi", "A"}}, {{"uid", "42"}});
  user->reloadAllUserData();
  EXPECT_EQ(names(user->getAvailableList()), (std::vector<std::string>{"我", "乙", "甲"}));
}

TEST_F(UserTest, UploadCollectsTheChangedRowWithBirthAndNoPlaceholderRegion) {
  addUserRow("42", {{"name", "张三"}, {"password", "s3cret"}, {"birthday", "19800301"}, {"city", "GPS定位"},
                    {"province", "GPS定位"}});
  dao own;  // the upload's own database object
  RowMap userData;
  // An unmarked row and a missing row (77) both give false, and the unmarked one leaves the output
  // map empty.
  EXPECT_FALSE(User::detectUserLocalChange(userData, own, "42"));
  EXPECT_TRUE(userData.empty());
  EXPECT_FALSE(User::detectUserLocalChange(userData, own, "77"));

  own.update("user", {{"has_local_change", "1"}}, {{"uid", "42"}});
  ASSERT_TRUE(User::detectUserLocalChange(userData, own, "42"));
  std::set<std::string> keys;
  for (const auto& [key, value] : userData) keys.insert(key);
  // The column birthday is sent under the key birth, and beloved is not sent at all.
  EXPECT_EQ(keys, (std::set<std::string>{"uid", "name", "password", "lastactive", "birth", "gender", "tizhi",
                                         "diseases", "has_local_change", "mobile", "city", "province"}));
  EXPECT_EQ(userData["birth"], "19800301");
  // The placeholder region goes out as an empty string; its key is still present.
  EXPECT_EQ(userData["city"], "");
  EXPECT_EQ(userData["province"], "");

  own.update("user", {{"city", "杭州"}, {"province", "浙江"}}, {{"uid", "42"}});
  // Cleared so that the values checked below can only come from this call.
  userData.clear();
  ASSERT_TRUE(User::detectUserLocalChange(userData, own, "42"));
  EXPECT_EQ(userData["city"], "杭州");
  EXPECT_EQ(userData["province"], "浙江");
}

// The logout upload reloads the shared user on its own thread while screens read it.
TEST_F(UserTest, MainThreadReadsStayWholeWhileAWorkerReloads) {
  addUserRow("42", {{"name", "甲"}, {"tizhi", "B"}, {"city", "杭州"}, {"beloved", "1"}});
  addUserRow("43", {{"name", "乙"}, {"tizhi", "C"}, {"city", "宁波"}, {"beloved", "1"}});
  addMember("42", "1001", "妈妈", {{"tizhi", "D"}, {"beloved", "1"}});
  logIn("42");
  auto user = User::getInstance();
  user->reloadAllUserData();

  std::atomic<bool> done{false};
  std::thread background([&] {
    auto defaults = platform::UserDefaults::standard();
    for (int i = 0; i < 200; ++i) {
      // Even rounds select 43 and odd ones 42, so the account changes on each reload. The last
      // round, 199, leaves 42.
      defaults->setString(i % 2 ? "42" : "43", "userid");
      user->reloadBasicUserData();
    }
    done = true;
  });
  const std::set<std::string> names{"甲", "乙"};
  const std::set<std::string> cities{"杭州", "宁波"};
  int reads = 0;
  // At least 100 reads are made even if the worker finishes first. The account may change between
  // two calls, so each value is checked on its own against both accounts.
  while (!done || reads < 100) {
    EXPECT_TRUE(names.count(user->name())) << user->name();
    EXPECT_TRUE(cities.count(user->city())) << user->city();
    std::string uid = user->uid();
    EXPECT_TRUE(uid == "42" || uid == "43") << uid;
    EXPECT_TRUE(user->hasTizhi());
    // The worker reloads only the basic data, so the family loaded for 42 stays in place and 妈妈 is
    // expected beside either name.
    std::string chosen = user->getBelovedNamesString();
    EXPECT_TRUE(chosen == "甲和妈妈" || chosen == "乙和妈妈") << chosen;
    ++reads;
  }
  background.join();
  // Both accounts have a row, so no reload may have asked for the login screen.
  EXPECT_EQ(flipsDelivered(), 0);
}

}  // namespace
