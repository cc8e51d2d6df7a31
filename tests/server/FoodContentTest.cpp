// The food content as the server loads it: every type finds advice in every list, and the lists
// offer nothing the rule table forbids for a person's type or chronic diseases.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "common/Json.h"
#include "server/LocalServer.h"
#include "server/catalog/FoodCatalog.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;
using server::ContentRules;
using server::FoodCatalog;
using People = std::vector<FoodCatalog::Person>;

// N, which parsePeople accepts further down, is not among these nine, so the loops over them say
// nothing about it.
const char* const kTypes[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
// The tests treat 18, 20 and 21 as lists that offer food and 19 as the list to eat less of. Only
// 20 changes with the month.
const int kCategories[] = {18, 19, 20, 21};
// Diseases are numbered from 1 up to and including this value; the loop turns each number into
// text because a person holds diseases as strings.
constexpr int kDiseaseCount = 33;

// A file that is missing or does not parse is reported as a failed expectation and comes back as
// an empty array, so the callers' loops simply do nothing. ASSERT cannot be used here, since it
// returns without a value.
Json readJsonFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  auto json = parseJson(text.str());
  EXPECT_TRUE(json) << file;
  return json ? *json : Json::array();
}

// The rules, the catalogue and the tag maps are loaded once and shared by the whole suite, so a
// test must not change them. The spoiled content further down goes into folders of its own for
// that reason.
class FoodContentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    rules = ContentRules::forContent(server::LocalServer::defaultContentDir(), error);
    ASSERT_TRUE(rules) << error;
    // The raw static pointer takes over ownership from load's result, and TearDownTestSuite
    // deletes it. The catalogue gets the same rules object that harms() asks, so both judge by one
    // table.
    catalog = FoodCatalog::load(server::LocalServer::defaultContentDir() / "foods", rules, error).release();
    ASSERT_TRUE(catalog) << error;
    // Each food's tags, read from the content rather than through the catalogue.
    for (const auto& food : readJsonFile(server::LocalServer::defaultContentDir() / "foods/foods.json"))
      for (const auto& t : food.at("tags")) tagsOf[food.at("foodid").get<std::string>()].insert(t.get<std::string>());
    for (const auto& recipe : readJsonFile(server::LocalServer::defaultContentDir() / "foods/recipes.json"))
      for (const auto& t : recipe.at("ruleTags")) recipeTags[recipe.at("title").get<std::string>()].insert(t.get<std::string>());
  }
  static void TearDownTestSuite() { delete catalog; }

  // Every food item of a list's sections.
  static std::vector<Json> itemsOf(const Json& sections) {
    // The items are copied, because callers pass a temporary page that is gone once the call's
    // statement ends.
    std::vector<Json> items;
    for (const auto& s : sections)
      for (const auto& item : s.at("items")) items.push_back(item);
    return items;
  }

  // Whether the rule table forbids offering the item to one of the people.
  static bool harms(const Json& item, const People& people) {
    // The tags come from foods.json and not from the item, so a mistake in the catalogue's own
    // tagging cannot hide itself. An id without an entry gets an empty set, since operator[]
    // inserts one.
    const auto& tags = tagsOf[item.at("foodid").get<std::string>()];
    // One person for whom the food is forbidden is enough; with no people the answer is false.
    for (const auto& p : people)
      if (!rules->mayOffer(FoodCatalog::rulePerson(p), tags)) return true;
    return false;
  }

  static inline std::shared_ptr<const ContentRules> rules;
  static inline FoodCatalog* catalog = nullptr;
  // tagsOf is keyed by food id, recipeTags by recipe title, because the recipe checks look their
  // tags up by title.
  static inline std::map<std::string, std::set<std::string>> tagsOf, recipeTags;
};

// These are lower bounds, so content can grow without touching the test.
TEST_F(FoodContentTest, HoldsSeveralHundredFoodsAndDozensOfRecipes) {
  EXPECT_GE(catalog->foodCount(), 300u);
  EXPECT_GE(catalog->recipeCount(), 30u);
}

TEST_F(FoodContentTest, EveryTypeFindsAdviceInEveryCategoryAndEveryMonth) {
  for (const char* type : kTypes) {
    // A single person without diseases, which is why each item must carry exactly one advice
    // below.
    People people{{type, {}}};
    for (int cid : kCategories)
      for (int month = 1; month <= 12; ++month) {
        auto items = itemsOf(catalog->advicePage(cid, people, 0, month));
        ASSERT_FALSE(items.empty()) << "type " << type << " category " << cid << " month " << month;
        for (const auto& item : items) {
          ASSERT_EQ(item.at("advices").size(), 1u) << item.dump();
          const Json& advice = item.at("advices")[0];
          for (const char* key : {"color", "tag", "title", "description", "msgtag"})
            EXPECT_FALSE(advice.at(key).get<std::string>().empty()) << key;
          // The advice lists only suggest what fits; the list to eat less of only warns.
          if (cid == 19) {
            // Colour 3 is the warning: required on every item of list 19 and ruled out on the
            // others. List 18 is stricter still and takes colour 1 only.
            EXPECT_EQ(advice.at("color"), "3") << item.at("foodname");
          } else {
            EXPECT_NE(advice.at("color"), "3") << item.at("foodname");
          }
          if (cid == 18) {
            EXPECT_EQ(advice.at("color"), "1") << item.at("foodname");
          }
        }
        // The three other lists are read for month 1 only, so each type reads 12 + 3 = 15 pages,
        // or 135 for the nine types.
        if (cid != 20) break;  // only the seasonal list depends on the month
      }
  }
}

TEST_F(FoodContentTest, NothingIsOfferedAgainstTheRuleTable) {
  // Nine types with 33 diseases each give 297 pairs. The first person is always type A without a
  // disease, so a food forbidden only by the second person's disease shows up if the catalogue
  // looks at the first person alone.
  for (const char* type : kTypes)
    for (int d = 1; d <= kDiseaseCount; ++d) {
      // The second person's disease must count as much as the first's.
      People people{{"A", {}}, {type, {std::to_string(d)}}};
      // List 19 is left out here because it may show forbidden foods; it is checked on its own
      // below, for the second person only.
      for (int cid : {18, 20, 21})
        for (const auto& item : itemsOf(catalog->advicePage(cid, people, 0, 1)))
          EXPECT_FALSE(harms(item, people)) << item.at("foodname") << " offered in " << cid << " with disease " << d;
      // Where such a food does show (the list to eat less of, search), its advice for that person warns.
      for (const auto& item : itemsOf(catalog->advicePage(19, {people[1]}, 0, 1)))
        if (harms(item, {people[1]})) {
          // Any colour but 1 passes here, whereas the search check further down insists on 3.
          for (const auto& advice : item.at("advices")) EXPECT_NE(advice.at("color"), "1") << item.at("foodname");
        }
      // A recipe is judged by its ruleTags, and it must suit both people, not just one of them.
      for (const char* collection : {"1", "2", "3", "4"})
        for (const auto& recipe : catalog->recipes(collection, people, "http://host"))
          for (const auto& p : people)
            EXPECT_TRUE(rules->mayOffer(FoodCatalog::rulePerson(p), recipeTags[recipe.at("title").get<std::string>()]))
                << recipe.at("title") << " with disease " << d;
    }
  People diabetic{{"B", {"6"}}};
  auto found = catalog->search("枣", diabetic);
  ASSERT_FALSE(found.empty());
  for (const auto& section : found)
    for (const auto& item : section.at("items"))
      if (harms(item, diabetic)) {
        // In search results the section holding a forbidden food must be coloured as a warning as
        // well, not only the advice on the item.
        EXPECT_EQ(section.at("section").at("color"), "3") << item.at("foodname");
        for (const auto& advice : item.at("advices")) EXPECT_EQ(advice.at("color"), "3");
      }
}

TEST_F(FoodContentTest, PeopleDescriptionsParseOrAreRefused) {
  // The people count is compared only when the text parses, so the 0 in the refused cases is just
  // a filler.
  struct Case {
    const char* text;
    bool valid;
    std::size_t people;
  };
  // People are separated by full stops and their fields by commas: a number, one capital type
  // letter, then any disease numbers. "18,A.18,B,3,5" is thus two people, the second with diseases
  // 3 and 5. An empty text is valid and means nobody, but an empty person, as in "18,B." or ".",
  // refuses the whole text.
  const Case cases[] = {
      {"18,A.18,B,3,5", true, 2}, {"0,B", true, 1},   {"1,C,2,4.1,A", true, 2}, {"", true, 0},
      {"18,N,6", true, 1},        {"18,B,0", true, 1}, {"18", false, 0},         {"18,X", false, 0},
      {"a,B", false, 0},          {"18,B,x", false, 0}, {"18,B.", false, 0},     {".", false, 0},
      {"18,B,3;DROP TABLE", false, 0}, {"18,b", false, 0}, {"18,AB", false, 0},
  };
  for (const auto& c : cases) {
    auto people = FoodCatalog::parsePeople(c.text);
    EXPECT_EQ(people.has_value(), c.valid) << c.text;
    if (people) {
      EXPECT_EQ(people->size(), c.people) << c.text;
    }
  }
  auto parsed = FoodCatalog::parsePeople("18,A.18,B,3,5");
  EXPECT_EQ((*parsed)[1].tizhi, "B");
  EXPECT_EQ((*parsed)[1].diseases, (std::set<std::string>{"3", "5"}));
  // A disease of 0 is accepted and stands for none, so it must not end up in the set.
  EXPECT_TRUE(FoodCatalog::parsePeople("18,B,0")->front().diseases.empty());
  EXPECT_FALSE(FoodCatalog::parsePeople(std::string(5000, '1')));
}

// A content folder that does not hold together is refused as it loads, saying where.
TEST_F(FoodContentTest, InconsistentContentIsRefused) {
  TestEnvironment env;
  const fs::path source = server::LocalServer::defaultContentDir() / "foods";
  // Each case spoils one thing in content that otherwise loads. The message is a fragment the
  // error must contain, which shows that the load failed for the intended reason and not for some
  // other.
  struct Case {
    const char* name;
    std::function<void(Json& foods, Json& recipes)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"favour against the lists",
       [](Json& f, Json&) {
         for (auto& food : f)
           if (!food["avoid"].empty()) {
             // The first type on the food's avoid list gets the favourable colour 1, so the food
             // contradicts itself. Returning at once keeps it to one food.
             food["advices"][food["avoid"][0].get<std::string>()]["color"] = "1";
             return;
           }
       },
       "disagrees"},
      {"unsafe id", [](Json& f, Json&) { f[0]["foodid"] = "../x"; }, "bad id"},
      {"unknown ingredient", [](Json&, Json& r) { r[0]["ingredients"].push_back("999999"); }, "unknown ingredient"},
      {"recipe hides a tag of its foods",
       [](Json&, Json& r) {
         for (auto& recipe : r)
           if (recipe["title"] == "冬瓜虾仁") {
             // The tags are rebuilt without shellfish while the ingredient 虾 still carries it, so
             // the recipe claims less than its foods do.
             Json kept = Json::array();
             for (const auto& tag : recipe["ruleTags"])
               if (tag != "shellfish") kept.push_back(tag);
             recipe["ruleTags"] = kept;
           }
       },
       "misses tag shellfish of 虾"},
      {"unknown tag", [](Json& f, Json&) { f[0]["tags"].push_back("tasty"); }, "unknown tag tasty"},
      {"no nature tag",
       [](Json& f, Json&) {
         for (auto& food : f)
           if (food["foodname"] == "黄酒") food["tags"] = Json::array({"alcohol"});
       },
       "黄酒: its nature tag must be warm"},
      {"no tags", [](Json& f, Json&) { f[0].erase("tags"); }, "foods.json"},
      {"advice against the table",
       [](Json& f, Json&) {
         for (auto& food : f)
           if (food["foodname"] == "豆腐") {
             // An empty avoid list cannot contradict the colour, which leaves the rule table as
             // the thing that type I's advice disagrees with.
             food["avoid"] = Json::array();
             food["advices"]["I"]["color"] = "2";
           }
       },
       "豆腐: advice for I disagrees with the rule table"},
      {"wrong type", [](Json& f, Json&) { f[0]["suits"] = 5; }, "foods.json"},
  };
  for (const auto& c : cases) {
    fs::path dir = env.root() / c.name;
    fs::create_directories(dir);
    // Both files are read afresh for each case, so one case's damage does not carry over into the
    // next.
    Json foods = readJsonFile(source / "foods.json"), recipes = readJsonFile(source / "recipes.json");
    c.spoil(foods, recipes);
    fs::copy_file(source / "catalog.json", dir / "catalog.json");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // load reads it.
    std::ofstream(dir / "foods.json") << foods.dump();
    std::ofstream(dir / "recipes.json") << recipes.dump();
    std::string error;
    EXPECT_FALSE(FoodCatalog::load(dir, rules, error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(FoodCatalog::load(env.root() / "missing", rules, error));
  EXPECT_NE(error.find("catalog.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace tavemo::test
