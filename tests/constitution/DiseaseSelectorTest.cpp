// The disease picker: ticks in the order of tapping, each tap saved on the person's row.

#include "constitution/DiseaseSelectorViewController.h"

#include "account/Relations.h"
#include "account/User.h"
#include "platform/ui/controllers/NavigationController.h"
#include "tests/support/ScreenTest.h"

namespace tavemo {
namespace {

using namespace platform::ui;

// Each test runs against a migrated store with user 42 signed in and a three-row catalogue. A test
// first prepares the person's row, then calls open(), taps by disease name and reads back both the
// ticks and the stored text.
class DiseaseSelectorTest : public test::ScreenTest {
 protected:
  DiseaseSelectorTest() : ScreenTest(Store::Migrated) {}
  void SetUp() override {
    ASSERT_TRUE(User::setCurrentUserID("42", false, "me@example.com"));
    // Our own small catalogue, in a row order that is not the id order.
    auto db = dao::getInstance();
    // The existing rows go first, so the table rows are known: 0 is id 5, 1 is id 2 and 2 is id
    // 12.
    db->deleteFrom("disease_list");
    for (auto [id, name] : {std::pair{"5", "心律失常"}, std::pair{"2", "冠心病"}, std::pair{"12", "消化性溃疡"}})
      ASSERT_GT(db->insertInto("disease_list", {{"id", id}, {"pid", "1"}, {"name", name}}), 0);
  }

  // Builds the member from the stored row rather than by hand, so object and row agree at the
  // start. has_local_change starts at 0, so a later 1 must come from a tap. EXPECT is used because
  // ASSERT can't be used in a function that returns a value.
  std::shared_ptr<Relations> addMember(const std::string& name, const std::string& diseases) {
    EXPECT_GT(dao::getInstance()->insertInto("relations", {{"uid", "42"}, {"rid", "1001"}, {"name", name},
                                                           {"diseases", diseases}, {"status", "1"},
                                                           {"has_local_change", "0"}}),
              0);
    auto member = std::make_shared<Relations>();
    member->setupFromDB(dao::getInstance()->selectFrom("relations", {{"rid", "1001"}}).front());
    return member;
  }
  void open(PersonData person) {
    picker_ = std::make_shared<DiseaseSelectorViewController>(std::move(person));
    show(std::make_shared<NavigationController>(picker_));
  }
  TableView& table() const { return *picker_->tableView(); }
  // Finds the row through the picker's own list, whose index is the row number in section 0. An
  // unknown name gives false without a tap.
  bool tapDisease(const std::string& name) {
    auto list = picker_->diseaseList();
    for (std::size_t i = 0; i < list->count(); ++i)
      if (*list->objectForKey(*list->keyAtIndex(i)) == name) return driver.tapRow(table(), {0, static_cast<int>(i)});
    return false;
  }
  // Reads the ticks from top to bottom, so the names come in row order, whatever the order of
  // tapping was.
  std::vector<std::string> ticked() {
    std::vector<std::string> names;
    for (int row = 0; row < table().numberOfRowsInSection(0); ++row) {
      auto cell = table().cellForRowAtIndexPath({0, row});
      if (cell && cell->accessoryType() == TableViewCellAccessoryType::Checkmark)
        names.push_back(cell->textLabel()->text());
    }
    return names;
  }
  // The marker text keeps a missing row, or more than one, apart from a row whose diseases are the
  // empty text.
  std::string storedDiseases(const std::string& table, const ValueMap& where) {
    Rows rows = dao::getInstance()->selectFrom(table, where);
    return rows.size() == 1 ? rows.front()["diseases"] : "(no row)";
  }

  std::shared_ptr<DiseaseSelectorViewController> picker_;
};

TEST_F(DiseaseSelectorTest, TicksAreStoredInTappingOrderAndNoneIsTheEmptyText) {
  // The apostrophe in the name must survive being stored, and the stored "0" must open with
  // nothing ticked.
  auto member = addMember("O'Neil", "0");
  open({{"relation", member}});
  EXPECT_TRUE(picker_->isRelation());
  EXPECT_TRUE(driver.hasText("选择慢性疾病"));
  ASSERT_EQ(table().numberOfRowsInSection(0), 3);
  EXPECT_TRUE(driver.hasText("心律失常"));
  EXPECT_TRUE(driver.hasText("消化性溃疡"));
  EXPECT_TRUE(ticked().empty());
  EXPECT_EQ(table().contentInset().bottom, 50);

  ASSERT_TRUE(tapDisease("心律失常"));
  ASSERT_TRUE(tapDisease("冠心病"));
  // Id 5 was tapped before id 2, so the text is "5,2" and not the sorted "2,5".
  EXPECT_EQ(storedDiseases("relations", {{"rid", "1001"}}), "5,2");
  EXPECT_EQ(ticked(), (std::vector<std::string>{"心律失常", "冠心病"}));
  // A tap changes the tick but leaves no row selected.
  EXPECT_EQ(table().indexPathForSelectedRow(), std::nullopt);
  RowMap row = dao::getInstance()->selectFrom("relations", {{"rid", "1001"}}).front();
  EXPECT_EQ(row["has_local_change"], "1");

  // A second tap takes the id out again: "5,2" becomes "2", and the last removal leaves the empty
  // text, not the "0" it began with.
  ASSERT_TRUE(tapDisease("心律失常"));
  EXPECT_EQ(storedDiseases("relations", {{"rid", "1001"}}), "2");
  ASSERT_TRUE(tapDisease("冠心病"));
  EXPECT_EQ(storedDiseases("relations", {{"rid", "1001"}}), "");
  EXPECT_TRUE(ticked().empty());
}

TEST_F(DiseaseSelectorTest, StoredChoicesOpenTicked) {
  open({{"relation", addMember("妈妈", "12,5")}});
  // The selection keeps the stored order 12, 5, while the ticks appear in row order, 5 before 12.
  // A new tap is then appended, giving "12,5,2" with the earlier order untouched.
  EXPECT_EQ(picker_->selectedDiseaseList(), (std::vector<std::string>{"12", "5"}));
  EXPECT_EQ(ticked(), (std::vector<std::string>{"心律失常", "消化性溃疡"}));
  ASSERT_TRUE(tapDisease("冠心病"));
  EXPECT_EQ(storedDiseases("relations", {{"rid", "1001"}}), "12,5,2");
}

TEST_F(DiseaseSelectorTest, UserChoicesGoToTheAccountRow) {
  ASSERT_GT(dao::getInstance()->insertInto("user", {{"uid", "42"}, {"name", "我"}, {"diseases", ""},
                                                    {"has_local_change", "0"}}),
            0);
  // The user object is reloaded after the insert so that it carries the new row before the picker
  // opens.
  auto user = User::getInstance();
  user->reloadBasicUserData();
  open({{"user", user}});
  EXPECT_FALSE(picker_->isRelation());
  ASSERT_TRUE(tapDisease("消化性溃疡"));
  // The choice must reach both the stored row and the user object in memory.
  EXPECT_EQ(storedDiseases("user", {{"uid", "42"}}), "12");
  EXPECT_EQ(user->diseases(), "12");
}

TEST_F(DiseaseSelectorTest, EmptyCatalogueShowsNoRows) {
  dao::getInstance()->deleteFrom("disease_list");
  // The member still has id 3 stored, but without a catalogue there is no row to tick.
  open({{"relation", addMember("爸爸", "3")}});
  EXPECT_EQ(table().numberOfRowsInSection(0), 0);
  EXPECT_TRUE(driver.hasText("选择慢性疾病"));
}

}  // namespace
}  // namespace tavemo
