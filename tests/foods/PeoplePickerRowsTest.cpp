// The people picker's row model on a real store: who appears where and with which labels and
// ticks, the rows of each state, the summary, saving the ticks and the "userinfo" text.

#include "foods/PeoplePickerRows.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/foundation/StringTable.h"
#include "store/dao.h"
#include "tests/foods/PickerPeople.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {
namespace {

using Kind = PeoplePickerRows::Kind;

// Each person is written as "1," and the tizhi, followed by the diseases if there are some, and
// people are joined by a dot. The first gives "1,C,2,4"; the second has no diseases and gives
// "1,A" without a trailing comma.
TEST(PeoplePickerTexts, RequestStringMissingPeopleAndDetail) {
  TestEnvironment env;
  EXPECT_EQ(PeoplePickerRows::requestString({{{"tizhi", "C"}, {"diseases", "2,4"}}, {{"tizhi", "A"}, {"diseases", ""}}}),
            "1,C,2,4.1,A");
  EXPECT_EQ(PeoplePickerRows::requestString({}), "");

  std::string and_ = platform::localizedString("and");
  auto expected = [](const std::string& names) {
    std::string text = platform::localizedString("PeoplePickerDataSource.noData.msg");
    return text.replace(text.find("%@"), 2, names);
  };
  // The localized "and" stands only before the last name and a full-width comma between the
  // earlier ones; a single name has neither.
  EXPECT_EQ(PeoplePickerRows::missingPeopleText({"甲", "乙"}), expected("甲" + and_ + "乙"));
  EXPECT_EQ(PeoplePickerRows::missingPeopleText({"甲", "乙", "丙"}), expected("甲，乙" + and_ + "丙"));
  EXPECT_EQ(PeoplePickerRows::missingPeopleText({"甲"}), expected("甲"));
}

class PeoplePickerRowsTest : public ::testing::Test {
 protected:
  // Brings the store to its version before a test inserts people. The environment is a member, so
  // it is already in place at this point.
  void SetUp() override { dao::getInstance()->DBVersionUpdateTo("2"); }

  // Stores the signed-in user, then makes it the current one; the row must exist first. Rows built
  // from User::getInstance() therefore start from what was stored here.
  void addUser(const std::string& tizhi, const std::string& birthday, const std::string& beloved) {
    ASSERT_GT(dao::getInstance()->insertInto("user", {{"uid", "42"}, {"name", "我"}, {"tizhi", tizhi},
                                                      {"birthday", birthday}, {"beloved", beloved}}),
              0);
    ASSERT_TRUE(User::setCurrentUserID("42", false, "me@example.com"));
  }
  // Each section's row kinds, person rows as their index.
  static std::vector<std::vector<std::string>> layout(const PeoplePickerRows& rows) {
    static const std::map<Kind, const char*> names{{Kind::Summary, "summary"}, {Kind::TestTips, "tips"},
                                                   {Kind::CloseGuide, "close"}, {Kind::Person, "person"},
                                                   {Kind::Missing, "missing"},  {Kind::Confirm, "confirm"}};
    std::vector<std::vector<std::string>> sections;
    // Goes one section past kSections on purpose: a section that does not exist must report no
    // rows, which is the empty last entry in the expected layouts.
    for (int section = 0; section < PeoplePickerRows::kSections + 1; ++section) {
      sections.emplace_back();
      for (int i = 0; i < rows.rowCount(section); ++i) {
        auto row = rows.rowAt(section, i);
        // The map's at throws for a kind without a name here, so a new kind of row needs an entry
        // in the table above.
        std::string text = names.at(row->kind);
        if (row->kind == Kind::Person) text += std::to_string(row->person);
        sections.back().push_back(text);
      }
      // Asking for the index just after the last row must give an empty result, also in sections
      // without rows.
      EXPECT_FALSE(rows.rowAt(section, rows.rowCount(section))) << "no row past the last";
    }
    return sections;
  }

  TestEnvironment env;
};

TEST_F(PeoplePickerRowsTest, WhoAppearsInWhichOrderWithLabelsAndTicks) {
  addUser("B", "19800101", "1");
  addMember("7", "妈妈", "A", "0", "1");
  addMember("8", "爸爸", "C", "1,6", "0");
  // N with no diseases leaves nothing to base advice on, so this person ends up among the missing.
  // The next one is N as well but has disease 6, and is therefore offered as a row.
  addMember("9", "小明", "N", "", "0");
  addMember("10", "奶奶", "N", "6", "1");
  PeoplePickerRows rows(User::getInstance());
  EXPECT_FALSE(rows.showsGuide());

  // The user first, then the members by name; a disease alone is enough to be chosen.
  struct Expected {
    const char* name;
    std::string detail;
    int tag;
    bool chosen;
  } expected[] = {
      {"我", "气虚质", 0, true},  // the user has no member id
      {"奶奶", "还未测试，糖尿病", 10, true},
      {"妈妈", "平和质", 7, true},
      {"爸爸", "阳虚质，高血压，糖尿病", 8, false},
  };
  // The sizes must agree before the loop asks for a row for each expected entry.
  ASSERT_EQ(rows.available().size(), std::size(expected));
  for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
    auto row = rows.personRow(i);
    EXPECT_EQ(row.name, expected[i].name) << i;
    EXPECT_EQ(row.detail, expected[i].detail) << i;
    EXPECT_EQ(row.tag, expected[i].tag) << i;
    EXPECT_EQ(row.chosen, expected[i].chosen) << i;
  }
  ASSERT_EQ(rows.notAvailable().size(), 1u);
  EXPECT_EQ(rows.missingText(), PeoplePickerRows::missingPeopleText({"小明"}));

  using Sections = std::vector<std::vector<std::string>>;
  EXPECT_EQ(layout(rows), (Sections{{"summary"}, {}, {}, {}}));
  rows.setOpen(true);
  // The people and the row naming the missing ones share a section, with the missing row after the
  // last person. The confirmation has a section to itself, and both are there only while the
  // picker is open.
  EXPECT_EQ(layout(rows), (Sections{{"summary"}, {"person0", "person1", "person2", "person3", "missing"}, {"confirm"}, {}}));
}

TEST_F(PeoplePickerRowsTest, SavingTheTicksStoresThemAndRenewsSummaryAndUserInfo) {
  addUser("B", "19800101", "0");
  addMember("7", "妈妈", "A", "", "1");
  addMember("8", "爸爸", "C", "1,6", "0");
  PeoplePickerRows rows(User::getInstance());
  // Only 妈妈 is ticked in the store, and she has no diseases, so the text is a single entry.
  EXPECT_EQ(rows.userInfo(), "1,A");
  EXPECT_TRUE(rows.hasSavedChoice());
  EXPECT_EQ(rows.summary(), "为妈妈" + platform::localizedString("PeoplePickerDataSource.beLovedForWhat"));
  rows.setOpen(true);
  EXPECT_EQ(rows.summary(), platform::localizedString("PeoplePickerDataSource.msg2")) << "open: the invitation";
  using Sections = std::vector<std::vector<std::string>>;
  EXPECT_EQ(layout(rows), (Sections{{"summary"}, {"person0", "person1", "person2"}, {"confirm"}, {}}))
      << "everybody can be chosen: no missing-people row";

  // 我, 妈妈, 爸爸: the ticks change, the store only once saved.
  rows.setChosen(0, true);
  // Unticks the one person who was chosen while the other two are ticked, so saving has to write
  // both kinds of change.
  rows.setChosen(1, false);
  rows.setChosen(2, true);
  EXPECT_TRUE(rows.personRow(2).chosen);
  EXPECT_FALSE(rows.personRow(1).chosen);
  EXPECT_EQ(belovedOf("7"), "1");
  // Still the text of the saved choice: ticks that are not confirmed must not reach a request.
  EXPECT_EQ(rows.userInfo(), "1,A");
  rows.save();
  EXPECT_EQ(belovedOf("7"), "0");
  EXPECT_EQ(belovedOf("8"), "1");
  // The user's own tick is kept in the user table, apart from those of the members, so it is
  // checked there.
  EXPECT_EQ(dao::getInstance()->selectFrom("user", {{"uid", "42"}}).front()["beloved"], "1");
  // The entries follow the order of the rows: "1,B" for the user, a dot, then "1,C,1,6" for 爸爸
  // with his two diseases.
  EXPECT_EQ(rows.userInfo(), "1,B.1,C,1,6");
  // An open picker shows the invitation as its summary, so it has to be closed before the names
  // can be checked.
  rows.setOpen(false);
  rows.setForWhat("查查吃什么好");
  EXPECT_EQ(rows.summary(), "为我和爸爸查查吃什么好");
}

TEST_F(PeoplePickerRowsTest, ANewUserGetsTheTestInvitationAndThePlaceholderPerson) {
  using Sections = std::vector<std::vector<std::string>>;
  addUser("N", "0", "0");
  // A member who could be chosen but is not: her presence must not replace the guide with person
  // rows.
  addMember("7", "妈妈", "A", "", "0");
  // The guide has to appear whether or not a birthday is stored, as long as the user's tizhi is N
  // and nobody is chosen.
  for (const char* birthday : {"0", "19800101"}) {
    SCOPED_TRACE(birthday);
    // Written before the rows are built, so each round starts from a new model on the changed
    // store.
    dao::getInstance()->update("user", {{"birthday", birthday}}, {{"uid", "42"}});
    PeoplePickerRows rows(User::getInstance());
    EXPECT_TRUE(rows.showsGuide());
    EXPECT_FALSE(rows.hasSavedChoice());
    EXPECT_EQ(rows.summary(), platform::localizedString("PeoplePickerDataSource.msg2"));
    // With no saved choice the text is not empty but that of the placeholder person. It does not
    // stand for 妈妈, who has no diseases and would give just "1,A".
    EXPECT_EQ(rows.userInfo(), "1,A,11");
    EXPECT_EQ(layout(rows), (Sections{{"summary"}, {}, {}, {}}));
    rows.setOpen(true);
    // Opened in this state, the picker replaces the summary with the tips and the people with the
    // row that closes the guide, and there is nothing to confirm.
    EXPECT_EQ(layout(rows), (Sections{{"tips"}, {"close"}, {}, {}}));
  }
}

}  // namespace
}  // namespace tavemo::test
