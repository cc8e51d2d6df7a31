// The disease picker's choice: reading a person's list, ticking in order, saving the row.

#include "constitution/DiseaseSelection.h"

#include <gtest/gtest.h>

#include "account/Relations.h"
#include "account/User.h"
#include "store/dao.h"
#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

using Ids = std::vector<std::string>;

// Empty text, "0" and a lone comma all mean no disease. In "5,,2,5" the empty piece and the second
// 5 are dropped, leaving 5 then 2 in stored order.
TEST(DiseaseSelectionTest, ReadsTheStoredListWithNoneForEmptyAndZero) {
  struct Case {
    const char* stored;
    Ids ids;
  };
  for (const Case& c : {Case{"3,12", {"3", "12"}}, Case{"12", {"12"}}, Case{"", {}}, Case{"0", {}}, Case{",", {}},
                        Case{"5,,2,5", {"5", "2"}}})
    EXPECT_EQ(DiseaseSelection(c.stored).selectedDiseaseList(), c.ids) << c.stored;
}

// toggle returns the new state: true when the id is now ticked. Ids keep the order of ticking and
// are not sorted, so unticking 5 and ticking it again turns "5,2" into "2,5". Clearing everything
// gives empty text, not the "0" it started from.
TEST(DiseaseSelectionTest, TicksKeepTheirOrderAndUntickingAllGivesTheEmptyText) {
  DiseaseSelection selection("0");
  EXPECT_TRUE(selection.toggle("5"));
  EXPECT_TRUE(selection.toggle("2"));
  EXPECT_EQ(selection.diseasesText(), "5,2");
  EXPECT_TRUE(selection.isSelected("5"));

  EXPECT_FALSE(selection.toggle("5"));
  EXPECT_FALSE(selection.isSelected("5"));
  EXPECT_EQ(selection.diseasesText(), "2");
  EXPECT_TRUE(selection.toggle("5"));
  EXPECT_EQ(selection.diseasesText(), "2,5");

  selection.toggle("2");
  selection.toggle("5");
  EXPECT_EQ(selection.diseasesText(), "");
}

class DiseaseSavingTest : public ::testing::Test {
 protected:
  // The tables must exist before a user is set or a row inserted.
  void SetUp() override {
    dao::getInstance()->DBVersionUpdateTo("2");
    ASSERT_TRUE(User::setCurrentUserID("42", false, "me@example.com"));
  }
  // Gives an empty row unless exactly one matches, so a missing or duplicated row fails the
  // comparison of has_local_change with "1".
  static RowMap onlyRow(const std::string& table, const ValueMap& where) {
    Rows rows = dao::getInstance()->selectFrom(table, where);
    return rows.size() == 1 ? rows.front() : RowMap{};
  }

  test::TestEnvironment env;
};

// The quote in the name also shows that the value reaches the SQL condition properly quoted.
// Saving has to update both the object in memory and the row, and mark the row as changed locally.
TEST_F(DiseaseSavingTest, MemberRowIsFoundByNameAndMarked) {
  // The in-memory rid differs from the row's: only the name finds it.
  ASSERT_GT(dao::getInstance()->insertInto("relations", {{"uid", "42"}, {"rid", "1001"}, {"name", "O'Neil"},
                                                         {"status", "1"}, {"has_local_change", "0"}}),
            0);
  auto member = std::make_shared<Relations>();
  member->setUid("42");
  member->setRid("77");
  member->setName("O'Neil");

  EXPECT_TRUE(DiseaseSelection::saveDiseases({{"relation", member}}, "5,2"));
  EXPECT_EQ(member->diseases(), "5,2");
  RowMap row = onlyRow("relations", {{"rid", "1001"}});
  EXPECT_EQ(row["diseases"], "5,2");
  EXPECT_EQ(row["has_local_change"], "1");
}

TEST_F(DiseaseSavingTest, UserRowIsSavedMarked) {
  ASSERT_GT(dao::getInstance()->insertInto("user", {{"uid", "42"}, {"name", "我"}, {"diseases", "3"},
                                                    {"has_local_change", "0"}}),
            0);
  auto user = User::getInstance();
  // Loads the inserted row into the shared user first, so the save replaces a known "3" with empty
  // text.
  user->reloadBasicUserData();

  EXPECT_TRUE(DiseaseSelection::saveDiseases({{"user", user}}, ""));
  RowMap row = onlyRow("user", {{"uid", "42"}});
  EXPECT_EQ(row["diseases"], "");
  EXPECT_EQ(row["has_local_change"], "1");
}

// Covers no person, a null person, and a Relations object under the "user" key, whose type does
// not fit. Each returns false.
TEST_F(DiseaseSavingTest, PersonDataWithoutAPersonSavesNothing) {
  EXPECT_FALSE(DiseaseSelection::saveDiseases({}, "5"));
  EXPECT_FALSE(DiseaseSelection::saveDiseases({{"relation", nullptr}}, "5"));
  EXPECT_FALSE(DiseaseSelection::saveDiseases({{"user", std::make_shared<Relations>()}}, "5"));
}

}  // namespace
}  // namespace tavemo
