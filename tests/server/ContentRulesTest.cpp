// The rule table as the server reads it: complete for the disease catalogue and the nine
// types, the offers it refuses and the lines it gives, and broken tables refused.

#include <gtest/gtest.h>

#include <fstream>

#include "server/LocalServer.h"
#include "server/catalog/ContentRules.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;
using server::ContentRules;
using server::RulePerson;

// Looked up once, on first use, and shared by the tests, which only read from it; the broken
// tables are written elsewhere.
const fs::path& contentDir() {
  static const fs::path dir = server::LocalServer::defaultContentDir();
  return dir;
}

// Coverage is checked in both id and name. The real catalogue must give an empty error; then two
// altered copies must each give an error that points at the altered entry.
TEST(ContentRulesTest, CoversEveryDiseaseOfTheCatalogueAndEveryType) {
  std::string error;
  auto rules = ContentRules::load(contentDir() / "rules", error);
  ASSERT_TRUE(rules) << error;
  auto names = ContentRules::diseaseNames(contentDir() / "diseases.sql");
  ASSERT_EQ(names.size(), 33u);
  EXPECT_EQ(rules->coverageError(names), "");
  EXPECT_EQ(rules->types().size(), 9u);
  for (const auto& [id, group] : rules->diseases())
    EXPECT_FALSE(group.never.empty()) << group.name << " has at least the common rules";
  auto fewer = names;
  // Despite the variable's name this sets an extra entry: id 34 gets a name the rule table does
  // not have, and the error must mention the id.
  fewer[34] = "新病";
  EXPECT_NE(rules->coverageError(fewer).find("34"), std::string::npos);
  fewer = names;
  // The id stays known and only its name changes, so a check of ids alone would miss it.
  fewer[7] = "别的名字";
  EXPECT_NE(rules->coverageError(fewer).find("别的名字"), std::string::npos);
}

// A person is a string of type codes, possibly empty or with several letters, and a set of disease
// ids. One "never" rule from any of them is enough to refuse an offer; a caution is not.
TEST(ContentRulesTest, RefusesOffersTheTableForbidsAndGivesTheirLines) {
  std::string error;
  auto rules = ContentRules::forContent(contentDir(), error);
  ASSERT_TRUE(rules) << error;
  struct Case {
    const char* what;
    RulePerson person;
    std::set<std::string> tags;
    bool offered;
  };
  const Case cases[] = {
      {"wine to a heart patient", {"A", {2}}, {"alcohol", "warm"}, false},
      {"wine to a healthy type", {"C", {}}, {"alcohol", "warm"}, false},
      {"sausage to a stroke patient", {"", {4}}, {"cured-meat", "salt", "fat", "warm"}, false},
      {"tofu to the allergic type", {"I", {}}, {"soy", "cool"}, false},
      {"tofu to the balanced type", {"A", {}}, {"soy", "cool"}, true},
      {"a herb to a hypertensive", {"B", {1}}, {"herb", "warm"}, false},
      {"a cold food to 阳虚 as a second type", {"BC", {}}, {"cold"}, false},
      {"purine to gout", {"A", {7}}, {"purine", "neutral"}, false},
      {"purine to diabetes", {"A", {6}}, {"purine", "neutral"}, true},
      {"soy to asthma is a caution only", {"A", {18}}, {"soy", "neutral"}, true},
      {"untested, no disease", {"N", {}}, {"sugar", "neutral"}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(rules->mayOffer(c.person, c.tags), c.offered) << c.what;

  auto lines = rules->cautions({"I", {1, 18}}, {"salt", "soy", "neutral"});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].tag, "salt");
  EXPECT_TRUE(lines[0].never && lines[0].fromDisease);
  EXPECT_NE(lines[0].text.find("高血压"), std::string::npos) << lines[0].text;
  EXPECT_EQ(lines[1].tag, "soy");
  EXPECT_FALSE(lines[1].never);
  EXPECT_NE(lines[1].text.find("支气管哮喘患者"), std::string::npos) << lines[1].text;
  EXPECT_TRUE(lines[2].never && !lines[2].fromDisease);
  EXPECT_NE(lines[2].text.find("特禀质的人"), std::string::npos) << lines[2].text;
  EXPECT_TRUE(rules->cautions({"A", {}}, {"neutral"}).empty());
}

// Each case spoils one spot of the real tables and leaves the rest whole, so the message can only
// come from that spot. The quoted fragments must match the shipped JSON to the letter; editing
// those files may mean editing these cases.
TEST(ContentRulesTest, BrokenTablesAreRefusedSayingWhere) {
  TestEnvironment env;
  // A file that cannot be opened reads as an empty string, which then shows up as a missing
  // fragment in `replaced`.
  auto read = [](const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string tags = read(contentDir() / "rules/tags.json"), table = read(contentDir() / "rules/rules.json");
  // Changes the first occurrence only. A missing fragment fails the test but returns the text
  // unchanged, so the remaining cases still run.
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  struct Case {
    const char* name;
    std::string tags, table, message;
  };
  const Case cases[] = {
      {"unknown tag", tags, replaced(table, "\"cholesterol\", \"sugar\"", "\"cholesterol\", \"sugars\""),
       "高脂血症患者: unknown tag sugars"},
      {"missing type", tags, replaced(table, "{\"code\": \"I\"", "{\"code\": \"H\""), "type H twice"},
      {"no nature", replaced(tags, "\"id\": \"cool\"", "\"id\": \"chilly\""), table, "no nature tag cool"},
      {"never and caution", tags, replaced(table, "\"caution\": [\"starch\"]}", "\"caution\": [\"fat\"]}"),
       "both never and caution"},
  };
  for (const auto& c : cases) {
    fs::path dir = env.root() / c.name;
    fs::create_directories(dir);
    // Both streams are temporaries, closed at the end of their statements, so the files are
    // complete on disk before load() reads them.
    std::ofstream(dir / "tags.json") << c.tags;
    std::ofstream(dir / "rules.json") << c.table;
    std::string error;
    EXPECT_FALSE(ContentRules::load(dir, error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
}  // namespace tavemo::test
