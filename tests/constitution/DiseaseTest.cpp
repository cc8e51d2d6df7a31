/*
 * Exercises the disease catalogue, which is read from the disease_list table once and then shared
 * by later lookups. The tests change the table under a loaded list to show when the old list stays
 * in use and when the new rows are seen: after an explicit reload, or after a downloaded answer
 * has been merged. They also cover turning stored id lists into names or display text, where
 * unknown ids are dropped, and several threads asking for the list at once.
 */
#include "constitution/Disease.h"

#include <gtest/gtest.h>

#include <thread>

#include "account/DataTransmitter.h"
#include "common/Json.h"
#include "store/dao.h"
#include "tests/support/TestSupport.h"

using namespace tavemo;

namespace {

using Names = std::vector<std::string>;

class DiseaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The catalogue rows come with this update: the first test reads a filled disease_list without
    // inserting anything.
    dao::getInstance()->DBVersionUpdateTo("2");
  }

  // A small catalogue of our own, in a row order that is not the id order.
  static void useCatalogue() {
    // Replaces the catalogue with ids 5, 2, 12 and 8, the last without a name. A list that is
    // already loaded doesn't notice this, so a test that may have one must reload.
    auto db = dao::getInstance();
    db->deleteFrom("disease_list");
    for (auto [id, name] : {std::pair{"5", "心律失常"}, std::pair{"2", "冠心病"}, std::pair{"12", "消化性溃疡"},
                            std::pair{"8", ""}})
      ASSERT_GT(db->insertInto("disease_list", {{"id", id}, {"pid", "1"}, {"name", name}}), 0);
  }

  test::TestEnvironment env;
};

TEST_F(DiseaseTest, ShippedCatalogueLoadsInRowOrder) {
  auto list = Disease::getDiseaseList();
  Rows rows = dao::getInstance()->selectFrom("disease_list");
  ASSERT_FALSE(rows.empty());
  ASSERT_EQ(list->count(), rows.size());
  // Position i in the list must be row i of the table, so neither side may sort by id.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(list->keyAtIndex(i), rows[i]["id"]);
    EXPECT_EQ(*list->objectForKey(rows[i]["id"]), rows[i]["name"]);
  }
  EXPECT_EQ(Disease::getDiseaseNameByID("1"), "高血压");
  EXPECT_EQ(Disease("6").getDiseaseName(), "糖尿病");
  EXPECT_EQ(Disease::getDiseaseNameByID("9999"), std::nullopt);
}

TEST_F(DiseaseTest, IdListsBecomeNamesInListOrder) {
  useCatalogue();
  Disease::reloadDiseaseList();
  EXPECT_EQ(Disease::getDiseaseList()->allKeys(), (Names{"5", "2", "12", "8"}));

  struct Case {
    std::optional<std::string> ids;
    // No names and no text are separate answers. Missing, empty and "0" ids give neither, while a
    // list with nothing known in it, such as "98,99", gives no names but an empty text.
    std::optional<Names> names;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"0", std::nullopt, std::nullopt},
      {",", std::nullopt, ""},
      {"98,99", std::nullopt, ""},
      {"8", std::nullopt, ""},  // a known id without a name counts as unknown
      {"2", Names{"冠心病"}, "冠心病 "},
      {"12,5", Names{"消化性溃疡", "心律失常"}, "消化性溃疡 心律失常 "},
      {"5,99,2", Names{"心律失常", "冠心病"}, "心律失常 冠心病 "},
  };
  // Each name in the text is followed by a space, the last one too: "5,99,2" skips 99 and gives
  // two names and two spaces.
  for (const Case& c : cases) {
    std::string label = c.ids.value_or("(nothing)");
    EXPECT_EQ(Disease::convertDiseaseIDstoNames(c.ids), c.names) << label;
    EXPECT_EQ(Disease::convertDiseaseIDstoNameString(c.ids), c.text) << label;
  }
}

TEST_F(DiseaseTest, EmptyTableGivesNoNamesAndReloadKeepsAnEarlierList) {
  dao::getInstance()->deleteFrom("disease_list");
  // An empty table gives an empty list, not a null one, so count() can be called on it.
  EXPECT_EQ(Disease::getDiseaseList()->count(), 0u);
  EXPECT_EQ(Disease::getDiseaseNameByID("1"), std::nullopt);
  EXPECT_EQ(Disease::convertDiseaseIDstoNames("1,2"), std::nullopt);
  EXPECT_EQ(Disease::convertDiseaseIDstoNameString("1,2"), "");

  // Missing list: the next use loads what the table now holds.
  useCatalogue();
  EXPECT_EQ(Disease::getDiseaseNameByID("5"), "心律失常");

  // Reloading from an empty table must not wipe the names already loaded.
  dao::getInstance()->deleteFrom("disease_list");
  Disease::reloadDiseaseList();
  EXPECT_EQ(Disease::getDiseaseNameByID("5"), "心律失常");

  dao::getInstance()->insertInto("disease_list", {{"id", "5"}, {"name", "早搏"}});
  EXPECT_EQ(Disease::getDiseaseNameByID("5"), "心律失常");  // loaded once
  // The reload replaces the list instead of adding to it: the table holds one row now, so the
  // count falls to 1.
  Disease::reloadDiseaseList();
  EXPECT_EQ(Disease::getDiseaseNameByID("5"), "早搏");
  EXPECT_EQ(Disease::getDiseaseList()->count(), 1u);
}

TEST_F(DiseaseTest, ACatalogueADownloadReplacesIsTheOneReadAfterIt) {
  useCatalogue();
  EXPECT_EQ(Disease::getDiseaseNameByID("5"), "心律失常");
  // The account row has the same uid and secret as the user part of the answer merged below.
  ASSERT_GT(dao::getInstance()->insertInto("user", {{"uid", "7"}, {"password", "S"}, {"has_local_change", "0"}}), 0);
  const Json answer{{"status", "success"},
                    {"data",
                     {{"user", {{"uid", "7"}, {"usecret", "S"}}},
                      {"diseaselist", Json::array({{{"disease_id", "5"}, {"disease_parent_id", "1"}, {"disease_name", "早搏"}},
                                                   {{"disease_id", "30"}, {"disease_parent_id", "1"}, {"disease_name", "痛风"}}})}}}};
  // No reload is called here, so the merge itself has to make the next lookup read the new rows.
  // Id 2 is missing from the answer and must be gone afterwards.
  auto result = DataTransmitter::initWithUserID("7")->mergeAnswer(DataTransmitter::kMyData, jsonText(answer));
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(Disease::getDiseaseNameByID("5"), "早搏");
  EXPECT_EQ(Disease::getDiseaseNameByID("30"), "痛风");
  EXPECT_EQ(Disease::getDiseaseNameByID("2"), std::nullopt);
}

TEST_F(DiseaseTest, ConcurrentFirstUsesShareOneList) {
  // Each thread writes to its own slot, and the slots are read only after all threads are joined,
  // so the test needs no lock. Comparing the shared pointers checks that it is one object, not
  // four equal copies.
  std::shared_ptr<const DiseaseDictionary> seen[4];
  std::vector<std::thread> threads;
  for (auto& slot : seen) threads.emplace_back([&slot] { slot = Disease::getDiseaseList(); });
  for (auto& t : threads) t.join();
  for (const auto& list : seen) {
    EXPECT_EQ(list, seen[0]);
    EXPECT_GT(list->count(), 0u);
  }
}

}  // namespace
