// A new user's way through the family screens: registered with the local server on loopback,
// the list, their own profile, their test and result, then 妈妈 added, tested and shown, and
// back on the list with both types; after the next sync both people and both exams are on the
// server. Each screen is drawn on the way (into $TAVEMO_SHOTS when set, else the test's folder).

#include <cstdlib>

#include "constitution/TizhiResult.h"
#include "family/AddRelationViewController.h"
#include "family/RelationsDetailViewController.h"
#include "tests/family/FamilyFixture.h"
#include "tests/support/AccountClient.h"

namespace tavemo {
namespace {

using namespace platform::ui;

class NewUserPathTest : public test::FamilyFixture {
 protected:
  void SetUp() override {
    server::LocalServer::Options options;
    options.dataDir = env.root() / "server";
    options.passwordIterations = 1000;  // the hash's cost is not what this test looks at
    server_ = test::startServerForClient(options, "DEVICE-phone");
    ASSERT_TRUE(server_);
  }
  void TearDown() override { platform::RunLoop::main().runUntilIdle(); }

  std::vector<server::ServerDatabase::Row> remote(const std::string& sql, const std::string& uid) {
    auto rows = server_->database().query(sql, {uid});
    EXPECT_TRUE(rows) << server_->database().lastError();
    return rows.value_or(std::vector<server::ServerDatabase::Row>{});
  }

  void shoot(const std::string& name) {
    const char* folder = std::getenv("TAVEMO_SHOTS");
    auto file = (folder ? std::filesystem::path(folder) : env.root()) / (name + ".png");
    EXPECT_TRUE(driver_.snapshot(file, 1)) << name;
  }
  void tapText(const std::string& text) {
    ASSERT_TRUE(driver_.tapText(text)) << text;
    driver_.advance(0.3 + ViewController::kTransitionDuration);
  }
  void fillForm(const std::string& name, int gender, const std::string& birthday) {
    auto form = std::dynamic_pointer_cast<AddRelationViewController>(driver_.visibleViewController());
    ASSERT_TRUE(form);
    ASSERT_TRUE(driver_.typeInto(*form->nameField(), name));
    auto control = driver_.find<SegmentedControl>();
    ASSERT_TRUE(control && driver_.perform(*control, "choose", std::to_string(gender)));
    driver_.settle();
    if (driver_.currentAlert()) answerAlert("知道了");
    ASSERT_TRUE(tapRow({0, 3}));
    ASSERT_TRUE(tapRow({0, 2}));
    ASSERT_TRUE(driver_.perform(*form->datePicker(), "choose date", birthday));
  }

  std::unique_ptr<server::LocalServer> server_;
};

TEST_F(NewUserPathTest, OwnProfileAndTestThenMotherAddedAndTested) {
  const std::string uid = test::signInWithServer("mei@example.com", "secret-123", true);
  ASSERT_FALSE(uid.empty());
  openList();
  shoot("family-01-list-new-user");
  ASSERT_TRUE(tapRow({1, 0}));
  shoot("family-02-own-profile");
  fillForm("小美", 1, "1990-05-04");
  shoot("family-03-own-birthday");
  tapText(RelationFormViewController::kDoneChoosing);
  // Saved at once; the page asks for the test.
  EXPECT_EQ(alertTitle(), "提示");
  shoot("family-04-own-page-asks-for-test");
  ASSERT_TRUE(answerAlert("开始测试"));
  finishTest(3);
  auto own = std::dynamic_pointer_cast<TizhiResult>(driver_.visibleViewController());
  ASSERT_TRUE(own);
  shoot("family-05-own-result");
  const std::string ownType = own->result().tizhi;
  RowMap user = stored("user", {{"uid", uid}});
  EXPECT_EQ(user["name"], "小美");
  EXPECT_EQ(user["birthday"], "19900504");
  EXPECT_EQ(user["gender"], "2");
  EXPECT_EQ(user["tizhi"], ownType);
  EXPECT_EQ(user["city"], "GPS定位");
  EXPECT_EQ(user["province"], "GPS定位");
  EXPECT_EQ(user["has_local_change"], "1");
  EXPECT_EQ(stored("exam", {{"uid", uid}, {"rid", "-1"}})["tizhi"], ownType);

  nav_->popToRootViewControllerAnimated(false);
  driver_.settle();
  ASSERT_TRUE(tapRow({0, 0}));
  shoot("family-06-add-member");
  fillForm("妈妈", 1, "1962-08-15");
  tapText(RelationFormViewController::kDoneChoosing);
  auto page = std::dynamic_pointer_cast<RelationsDetailViewController>(driver_.visibleViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title(), "妈妈");
  shoot("family-07-mother-page");
  ASSERT_TRUE(tapRow({0, 0}));
  finishTest(1);
  auto hers = std::dynamic_pointer_cast<TizhiResult>(driver_.visibleViewController());
  ASSERT_TRUE(hers);
  shoot("family-08-mother-result");
  const std::string herType = hers->result().tizhi;

  nav_->popToRootViewControllerAnimated(false);
  driver_.settle();
  EXPECT_TRUE(driver_.hasText(*Tizhi::tizhiNameByTizhi(ownType)));
  EXPECT_TRUE(driver_.hasText(*Tizhi::tizhiNameByTizhi(herType)));
  EXPECT_TRUE(driver_.hasText("妈妈"));
  EXPECT_TRUE(driver_.hasText("小美"));
  EXPECT_NE(listTable().backgroundColor(), Color::rgb(240, 240, 240));
  shoot("family-09-list-both-types");
  RowMap mother = stored("relations", {{"name", "妈妈"}});
  EXPECT_EQ(mother["tizhi"], herType);
  EXPECT_EQ(mother["has_local_change"], "1");
  EXPECT_EQ(stored("exam", {{"uid", uid}, {"rid", mother["rid"]}})["tizhi"], herType);

  // The next sync (the run the app starts on coming back to the foreground) carries both
  // people and both exams to the server.
  test::runSync();
  auto account = remote("SELECT * FROM accounts WHERE uid = ?", uid);
  ASSERT_EQ(account.size(), 1u);
  EXPECT_EQ(account[0]["name"], "小美");
  EXPECT_EQ(account[0]["birth"], "19900504");
  EXPECT_EQ(account[0]["tizhi"], ownType);
  auto members = remote("SELECT * FROM members WHERE uid = ?", uid);
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0]["name"], "妈妈");
  EXPECT_EQ(members[0]["birthday"], "19620815");
  EXPECT_EQ(members[0]["tizhi"], herType);
  auto exams = remote("SELECT * FROM exams WHERE uid = ? ORDER BY examid", uid);
  ASSERT_EQ(exams.size(), 2u);
  EXPECT_EQ(exams[0]["rid"], "-1");
  EXPECT_EQ(exams[0]["tizhi"], ownType);
  EXPECT_EQ(exams[1]["rid"], members[0]["rid"]);
  EXPECT_EQ(exams[1]["tizhi"], herType);
  // Nothing is left marked, and the member now carries the server's id.
  EXPECT_EQ(stored("relations", {{"name", "妈妈"}})["rid"], members[0]["rid"]);
  for (const char* table : {"user", "relations", "exam"})
    EXPECT_TRUE(dao::getInstance()->selectFrom(table, {{"has_local_change", "1"}}).empty()) << table;
}

}  // namespace
}  // namespace tavemo
