// The family list and a person's page, driven as a person would: the three states of an
// unfinished own profile and their alerts, opening, completing and deleting members, the
// type cell, the action rows, and a test taken from a page.

#include "family/RelationsDetailViewController.h"

#include "account/ExamRow.h"
#include "account/SyncRefusals.h"
#include "constitution/TizhiResult.h"
#include "family/RelationForm.h"
#include "family/AddRelationViewController.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/family/FamilyFixture.h"

namespace tavemo {
namespace {

using namespace platform::ui;

// No common SetUp: the tests differ in how complete the signed-in profile is, so they sign in
// themselves, and do so before openList.
class RelationsScreensTest : public test::FamilyFixture {};

TEST_F(RelationsScreensTest, UnfinishedOwnProfileGatesTheAddRowAndMemberRows) {
  // A missing test outranks a missing birthday: with "0" and "N" together the alerts ask for the
  // test. What the own row opens depends on the birthday alone: without one it is the form, with
  // one the page.
  struct Case {
    const char* birthday;
    const char* tizhi;
    const char* addTitle;
    const char* addButton;
    const char* memberTitle;
    const char* memberButton;
    bool ownRowOpensForm;
  } cases[] = {
      {"0", "N", "请先完成体质测试", "知道了", "请先完成体质测试", "知道了", true},
      {"19800101", "N", "请先完成体质测试", "知道了", "请先完成体质测试", "知道了", false},
      {"0", "B", "请先完善自己的信息", "好", "请先完善自己的信息", "知道了", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.birthday) + "/" + c.tizhi);
    // User and members are cleared for each case, otherwise the second round would add member 1001
    // again beside the old row.
    dao::getInstance()->deleteFrom("user");
    dao::getInstance()->deleteFrom("relations");
    signIn(c.birthday, c.tizhi);
    addMember("1001", "妈妈", "19550302", "C");
    openList();
    EXPECT_TRUE(driver_.hasText("家人朋友管理"));
    // Gray marks the list while the own profile is unfinished. The test with a complete user
    // further down expects another color.
    EXPECT_EQ(listTable().backgroundColor(), Color::rgb(240, 240, 240));

    ASSERT_TRUE(tapRow({0, 0}));
    EXPECT_EQ(alertTitle(), c.addTitle);
    EXPECT_EQ(alertButtons(), c.addButton);
    // Made into a std::string first, because comparing two const char* would compare addresses and
    // not text.
    if (std::string(c.addTitle) == "请先完成体质测试") {
      EXPECT_EQ(driver_.currentAlert()->message(), RelationsViewController::kTestFirstMessage);
    }
    ASSERT_TRUE(answerAlert(c.addButton));

    // Row 0 of section 1 is the user and the members follow, so {1, 1} is the first member.
    ASSERT_TRUE(tapRow({1, 1}));
    EXPECT_EQ(alertTitle(), c.memberTitle);
    EXPECT_EQ(alertButtons(), c.memberButton);
    ASSERT_TRUE(answerAlert(c.memberButton));
    // The alert stands in place of the member's page; after the answer the list is still on top.
    EXPECT_EQ(driver_.visibleViewController(), list_);

    ASSERT_TRUE(tapRow({1, 0}));
    auto top = driver_.visibleViewController();
    if (c.ownRowOpensForm) {
      auto form = std::dynamic_pointer_cast<AddRelationViewController>(top);
      ASSERT_TRUE(form);
      EXPECT_EQ(form->title(), "完善信息");
      EXPECT_EQ(form->nameTitle(), "姓名：");
      EXPECT_EQ(form->submitTitle(), "完成");
      EXPECT_FALSE(form->isRelation());
      // The profile exists and just lacks values, so the add screen works on it as neither a
      // relation nor a new person.
      EXPECT_FALSE(form->isNew());
    } else {
      EXPECT_TRUE(std::dynamic_pointer_cast<RelationsDetailViewController>(top));
      // With the birthday known the page does open, but with the alert already over it. "返回"
      // leaves the page along with the alert.
      EXPECT_EQ(alertTitle(), "请先完成体质测试");
      EXPECT_EQ(alertButtons(), "返回|开始测试");
      EXPECT_EQ(driver_.currentAlert()->tag(), RelationsDetailViewController::kStartTestTag);
      ASSERT_TRUE(answerAlert("返回"));
      EXPECT_EQ(driver_.visibleViewController(), list_);
    }
    show(nullptr);
  }
}

TEST_F(RelationsScreensTest, AbandoningTheTestStartedFromTheAlertShowsTheMessageAndPopsThePage) {
  signIn("19800101", "N", "2");
  openList();
  ASSERT_TRUE(tapRow({1, 0}));
  auto page = std::dynamic_pointer_cast<RelationsDetailViewController>(driver_.visibleViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->quitTestAlertMessage(), "需要完成自己的体质测试，才能正常使用。");
  ASSERT_TRUE(answerAlert("开始测试"));
  auto test = std::dynamic_pointer_cast<TizhiTest>(driver_.visibleViewController());
  ASSERT_TRUE(test);
  // The test screen was started from the alert, so it carries the wish to take the page away with
  // it. When the test is abandoned the page still waits for the alert to be answered.
  EXPECT_TRUE(test->autoPopParentViewController());
  EXPECT_EQ(test->gender(), 2);
  abandonTest();
  EXPECT_EQ(alertTitle(), "提示");
  EXPECT_EQ(driver_.currentAlert()->message(), "需要完成自己的体质测试，才能正常使用。");
  EXPECT_EQ(driver_.currentAlert()->tag(), RelationsDetailViewController::kPopTag);
  // The page stays under the message until "好" is tapped; the alert's kPopTag is what tells this
  // answer from that of the start alert.
  EXPECT_EQ(driver_.visibleViewController(), page);
  ASSERT_TRUE(answerAlert("好"));
  EXPECT_EQ(driver_.visibleViewController(), list_);
}

TEST_F(RelationsScreensTest, UntestedMemberWithoutBirthdayOpensTheCompletionForm) {
  signIn("19800101", "A");
  // "0" and an empty text both mean that no birthday is known, and both must lead to the form.
  for (const char* birthday : {"0", ""}) {
    dao::getInstance()->deleteFrom("relations");
    addMember("1001", "小明", birthday, "N");
    openList();
    EXPECT_NE(listTable().backgroundColor(), Color::rgb(240, 240, 240));
    ASSERT_TRUE(tapRow({1, 1}));
    auto form = std::dynamic_pointer_cast<AddRelationViewController>(driver_.visibleViewController());
    ASSERT_TRUE(form) << birthday;
    EXPECT_EQ(form->title(), "完善信息");
    EXPECT_EQ(form->nameTitle(), "称呼：");
    // The stored name appears as the placeholder and not as typed text.
    EXPECT_EQ(form->nameField()->placeholder(), "小明");
    EXPECT_TRUE(form->isRelation());
    EXPECT_FALSE(form->isNew());
    ASSERT_TRUE(driver_.tapText("取消"));
    // "取消" goes back with an animation, so the list is on top only after the transition time.
    driver_.advance(ViewController::kTransitionDuration);
    EXPECT_EQ(driver_.visibleViewController(), list_);
    show(nullptr);
  }
}

TEST_F(RelationsScreensTest, DeletingAMemberMarksItRemovedAndOnlyMemberRowsCanBeDeleted) {
  signIn("19800101", "A");
  addMember("1001", "妈妈", "19550302", "C");
  addMember("1002", "爸爸", "19530101", "A", "1");
  openList();
  // The user's own row and two members.
  ASSERT_EQ(listTable().numberOfRowsInSection(1), 3);
  EXPECT_TRUE(driver_.hasText("阳虚质"));
  EXPECT_TRUE(list_->navigationItem()->rightBarButtonItem());
  EXPECT_FALSE(list_->canEditRowAtIndexPath(listTable(), {0, 0}));
  EXPECT_FALSE(list_->canEditRowAtIndexPath(listTable(), {1, 0}));
  // Passes if the swipe is refused or if it shows no delete button. The cell is looked up only
  // when the swipe was taken, thanks to the short circuit.
  EXPECT_FALSE(driver_.swipeToDelete(listTable(), {1, 0}) && listTable().cellForRowAtIndexPath({1, 0})->showsDeleteConfirmation());

  // Members come by name; find 妈妈's row.
  int memberRow = list_->members()[0]->name() == "妈妈" ? 1 : 2;
  ASSERT_TRUE(driver_.swipeToDelete(listTable(), {1, memberRow}));
  ASSERT_TRUE(driver_.tapDeleteConfirmation(listTable()));
  // Lets the row's removal finish before the rows are counted.
  driver_.advance(0.5);
  EXPECT_EQ(listTable().numberOfRowsInSection(1), 2);
  EXPECT_FALSE(driver_.hasText("妈妈"));
  RowMap mother = stored("relations", {{"rid", "1001"}});
  // The row is kept with status "0" and flagged as a local change, so the deletion can still be
  // sent to the server. Removing it outright would leave nothing to send.
  EXPECT_EQ(mother["status"], "0");
  EXPECT_EQ(mother["has_local_change"], "1");
  EXPECT_EQ(stored("relations", {{"rid", "1002"}})["status"], "1");
}

TEST_F(RelationsScreensTest, TypeWithoutReadableScoresShowsTheSyntheticResultAndIsReported) {
  // The person's type gets 100 and the other eight get 0, in a fixed order of letters that does
  // not depend on the type.
  EXPECT_EQ(RelationsDetailViewController::syntheticScoreString("D"), "D:100,I:0,E:0,A:0,F:0,B:0,G:0,C:0,H:0");
  EXPECT_EQ(RelationsDetailViewController::syntheticScoreString("A"), "D:0,I:0,E:0,A:100,F:0,B:0,G:0,C:0,H:0");
  for (const char* type : {"A", "B", "C", "D", "E", "F", "G", "H", "I"}) {
    // The made-up scores go through the real analysis, which must arrive at the type they were
    // made from. All nine letters are tried, so a slip in one of them shows.
    auto result = TizhiAnalyze::analyzeScoreString(RelationsDetailViewController::syntheticScoreString(type), 1);
    ASSERT_TRUE(result) << type;
    EXPECT_EQ(result->tizhi, type);
  }

  signIn("19800101", "A");
  // Two ways to lack scores: 奶奶 has a type but no exam row, 外婆 has an exam row whose scores cannot
  // be read. Both must end in the synthetic result.
  addMember("1001", "奶奶", "19400101", "D");
  addMember("1002", "外婆", "19420101", "G");
  // 外婆's exam was stored with a broken score string.
  ASSERT_GT(dao::getInstance()->insertInto("exam", {{"id", "9"}, {"uid", "42"}, {"rid", "1002"}, {"tizhi", "G"},
                                                     {"detail_score", "G:abc,,B"}, {"has_local_change", "0"}}),
            0);
  openList();
  for (const auto& [name, type] : {std::pair{"奶奶", "D"}, std::pair{"外婆", "G"}}) {
    // Emptied for each person, so that the single error expected below belongs to this tap.
    platform::Analytics::shared().clear();
    // Looks for the person by name, as the list sets the order. The loop has no end of its own:
    // the name must be in the list, or the index runs past the members.
    int row = 1;
    while (list_->members()[static_cast<std::size_t>(row - 1)]->name() != name) ++row;
    ASSERT_TRUE(tapRow({1, row}));
    ASSERT_TRUE(std::dynamic_pointer_cast<RelationsDetailViewController>(driver_.visibleViewController()));
    ASSERT_TRUE(tapRow({0, 0}));
    auto result = std::dynamic_pointer_cast<TizhiResult>(driver_.visibleViewController());
    ASSERT_TRUE(result) << name;
    EXPECT_EQ(result->result().tizhi, type);
    auto errors = platform::Analytics::shared().errors("-1003");
    ASSERT_EQ(errors.size(), 1u) << name;
    // "rid:100" is the shared start of 1001 and 1002, so one check fits both people.
    EXPECT_NE(errors.front().message.find(",uid:42,rid:100"), std::string::npos) << errors.front().message;
    nav_->popToRootViewControllerAnimated(false);
    driver_.settle();
  }
}

TEST_F(RelationsScreensTest, ActionRowsFollowThePersonsTypeAndDiseases) {
  signIn("19800101", "A");
  addMember("1001", "小明", "20000101", "N", "1", "0");
  addMember("1002", "小红", "20010101", "B", "2", "");
  addMember("1003", "小刚", "20020101", "C", "1", "5,2");
  openList();
  // Type "N" leaves one row in section 1; a known type adds the retest row and makes two. For
  // diseases both "0" and an empty text read as 无, while a list such as "5,2" shows 已选.
  struct Case {
    const char* name;
    int profileRows;
    const char* diseases;
    const char* typeTitle;
  } cases[] = {{"小明", 1, "无", "尚未测试"}, {"小红", 2, "无", "气虚质"}, {"小刚", 2, "已选", "阳虚质"}};
  for (const auto& c : cases) {
    int row = 1;
    while (list_->members()[static_cast<std::size_t>(row - 1)]->name() != c.name) ++row;
    ASSERT_TRUE(tapRow({1, row}));
    auto page = std::dynamic_pointer_cast<RelationsDetailViewController>(driver_.visibleViewController());
    ASSERT_TRUE(page) << c.name;
    EXPECT_EQ(page->title(), c.name);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(1), c.profileRows) << c.name;
    EXPECT_EQ(page->optionsDetail()[0], c.diseases) << c.name;
    EXPECT_TRUE(driver_.hasText(c.typeTitle)) << c.name;
    EXPECT_TRUE(driver_.hasText(c.profileRows == 1 ? "点击开始测试" : "点击查看详情"));
    // An equality and not a plain EXPECT_TRUE, so it also fails when the retest row appears for
    // 小明, who has no type to retest.
    EXPECT_EQ(driver_.hasText("重测体质"), c.profileRows == 2);
    nav_->popToRootViewControllerAnimated(false);
    driver_.settle();
  }
}

TEST_F(RelationsScreensTest, ATestTakenOnAMembersPageIsStoredAndShown) {
  signIn("19800101", "A");
  addMember("1001", "小明", "20000101", "N", "1");
  openList();
  ASSERT_TRUE(tapRow({1, 1}));
  auto page = std::dynamic_pointer_cast<RelationsDetailViewController>(driver_.visibleViewController());
  ASSERT_TRUE(page);
  // The observers below write to these counters by reference, so the counters must stay alive as
  // long as notifications can come.
  int hidden = 0, shown = 0;
  auto hide = platform::NotificationCenter::defaultCenter().addObserver(
      "hideBlackTabBar", [&](const platform::Notification&) { ++hidden; });
  // This local name hides the fixture's show() for the rest of the test.
  auto show = platform::NotificationCenter::defaultCenter().addObserver(
      "showBlackTabBar", [&](const platform::Notification&) { ++shown; });
  ASSERT_TRUE(tapRow({0, 0}));
  EXPECT_EQ(hidden, 1);
  finishTest(4);
  // A lower bound, since more than one step on the way from the test to the result may bring the
  // bar back. Hiding is checked for exactly once.
  EXPECT_GE(shown, 1);
  auto result = std::dynamic_pointer_cast<TizhiResult>(driver_.visibleViewController());
  ASSERT_TRUE(result);
  // Read from the result screen instead of being written down here, so the test checks that
  // screen, exam row, member row and page agree, whatever type the answers give.
  const std::string type = result->result().tizhi;
  EXPECT_NE(type, "N");
  RowMap exam = stored("exam", {{"uid", "42"}, {"rid", "1001"}});
  EXPECT_EQ(exam["tizhi"], type);
  EXPECT_EQ(exam["has_local_change"], "1");
  EXPECT_EQ(stored("relations", {{"rid", "1001"}})["tizhi"], type);
  EXPECT_EQ(page->savedTizhi().tizhi, type);

  // Back on the page the type shows and the retest row is there.
  nav_->popViewControllerAnimated(false);
  driver_.settle();
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(1), 2);
  EXPECT_TRUE(driver_.hasText(*Tizhi::tizhiNameByTizhi(type)));
}

// A member or a result the server refused shows "未同步" on the person's row, and a tap
// tells why; the others show nothing. The form takes no character the server would refuse.
TEST_F(RelationsScreensTest, APersonWithARefusedRowOrResultShowsUnsynced) {
  signIn("19800101", "B");
  addMember("1001", "妈妈", "19550302", "C");
  addMember("1002", "爸爸", "19520302", "A");
  addMember("1003", "姐姐", "19780302", "A");
  dao& db = *dao::getInstance();
  // Flags the three members as changed, since detectUserLocalChange collects the rows to send by
  // that flag. 姐姐 is thus sent as well but not refused, and must stay unmarked.
  db.update("relations", {{"has_local_change", "1"}}, {{"uid", "42"}});
  // The exam's own id is 1004 and it belongs to member 1002. The refusal below names 1004, so the
  // mark on 爸爸 proves the way from exam to person.
  ASSERT_GT(db.insertInto("exam", {{"id", "1004"}, {"uid", "42"}, {"rid", "1002"}, {"tizhi", "A"},
                                   {"has_local_change", "1"}}),
            0);
  // Holds what was sent, and record() gets it along with the refusals, so it has to be filled
  // first.
  SentRows sent;
  ASSERT_TRUE(Relations::detectUserLocalChange(sent["relations"], db, "42"));
  ASSERT_TRUE(ExamRow::detectUserLocalChange(sent["tizhi"], db, "42"));
  const Json refused = Json::array({Json{{"field", "relations"}, {"id", "1001"}, {"reason", "名字太长了，取个短一点的吧。"}},
                                    Json{{"field", "tizhi"}, {"id", "1004"}, {"reason", "上传的测试结果不完整"}}});
  ASSERT_EQ(SyncRefusals::record(refused, sent, db, "42"), 2);
  openList();

  // Keyed by name, so the comparison does not depend on the order of the rows.
  std::map<std::string, std::string> marks;
  for (int row = 0; row < listTable().numberOfRowsInSection(1); ++row) {
    auto cell = listTable().cellForRowAtIndexPath({1, row});
    std::string name, mark;
    for (const auto& v : cell->contentView()->subviews()) {
      // The first label in the cell is the name; later labels are passed over because name is then
      // no longer empty.
      if (auto label = std::dynamic_pointer_cast<Label>(v); label && name.empty()) name = label->text();
      if (auto button = std::dynamic_pointer_cast<Button>(v)) mark = button->displayedText();
    }
    marks[name] = mark;
  }
  EXPECT_EQ(marks, (std::map<std::string, std::string>{{"我", ""}, {"妈妈", "未同步"}, {"爸爸", "未同步"}, {"姐姐", ""}}));
  ASSERT_TRUE(driver_.tapText("未同步"));
  ASSERT_TRUE(driver_.currentAlert());
  // rfind from position 0 tests for a prefix. Two rows carry the mark and the tap may hit either,
  // so the reason after the colon is left open.
  EXPECT_EQ(alertTitle().rfind("这一项没能同步：", 0), 0u) << alertTitle();
  ASSERT_TRUE(answerAlert("知道了"));

  // U+202E turns the direction of the text after it and cannot be seen in the name. The form
  // refuses it on entry, so it never becomes a row the server would turn down.
  EXPECT_EQ(RelationForm::checkName("妈\u202e妈", true, "1005", "我")->title, RelationForm::kBadTextTitle);
}

}  // namespace
}  // namespace tavemo
