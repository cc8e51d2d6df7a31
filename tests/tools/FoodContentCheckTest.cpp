// The build's check of the server's food content, run as the build runs it: the shipped content
// passes, and a copy broken in one place fails, saying where.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "common/Json.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = TAVEMO_SERVER_CONTENT_SOURCE;

std::string readText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The tool's exit status and what it printed.
std::pair<int, std::string> check(const fs::path& content) {
  std::string line = std::string(TAVEMO_CONTENT_CHECK) + " --server " + content.string() + " " + TAVEMO_DISEASES_SQL + " 2>&1";
  FILE* pipe = popen(line.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  return {pclose(pipe), out};
}

// A copy of the content's foods and rules with foods.json and rules.json changed.
fs::path brokenCopy(const fs::path& root, const std::string& name, const std::function<void(Json& foods, Json& rules)>& spoil) {
  std::string folder = name;
  std::replace(folder.begin(), folder.end(), ' ', '-');  // the path goes through a shell
  fs::path dir = root / folder;
  fs::create_directories(dir / "foods");
  fs::copy(kContent / "rules", dir / "rules");
  for (const char* file : {"catalog.json", "recipes.json"}) fs::copy_file(kContent / "foods" / file, dir / "foods" / file);
  Json foods = *parseJson(readText(kContent / "foods/foods.json"));
  Json rules = *parseJson(readText(kContent / "rules/rules.json"));
  spoil(foods, rules);
  std::ofstream(dir / "foods/foods.json") << foods.dump();
  std::ofstream(dir / "rules/rules.json") << rules.dump();
  return dir;
}

Json& food(Json& foods, const std::string& name) {
  for (auto& f : foods)
    if (f.at("foodname") == name) return f;
  ADD_FAILURE() << name;
  return foods[0];
}

void removeTag(Json& entry, const std::string& tag) {
  Json kept = Json::array();
  for (const auto& t : entry.at("tags"))
    if (t != tag) kept.push_back(t);
  entry["tags"] = kept;
}

TEST(FoodContentCheckTest, TheShippedContentPasses) {
  auto [status, out] = check(kContent);
  EXPECT_EQ(status, 0) << out;
}

TEST(FoodContentCheckTest, ACopyBrokenInOnePlaceFails) {
  TestEnvironment env;
  struct Case {
    const char* name;
    std::function<void(Json&, Json&)> spoil;
    std::vector<const char*> says;
  };
  const Case cases[] = {
      // The tag alone removed: the lists then offer the wine, and the sweep, judging it by
      // its name, finds it.
      {"wine without alcohol", [](Json& f, Json&) { removeTag(food(f, "黄酒"), "alcohol"); },
       {"sweep: 黄酒 offered in list", "against the rule table (alcohol)", "tags: 黄酒 is called \"黄酒\" but has no tag alcohol"}},
      {"tofu without soy", [](Json& f, Json&) { removeTag(food(f, "豆腐"), "soy"); },
       {"tags: 豆腐 is called \"豆腐\" but has no tag soy"}},
      {"sausage without cured meat", [](Json& f, Json&) { removeTag(food(f, "香肠"), "cured-meat"); },
       {"sweep: 香肠 ", "(cured-meat)", "tags: 香肠 is called \"香肠\" but has no tag cured-meat"}},
      {"a herb called harmless", [](Json& f, Json&) { food(f, "人参")["taboo"] = "人参没有特别的禁忌。"; },
       {"texts: 人参 is called harmless", "texts: the herb 人参 does not point to a doctor"}},
      {"a dose", [](Json& f, Json&) { food(f, "黄芪")["taboo"] = "黄芪每天十克，请先问医生。"; }, {"texts: 黄芪 gives a dose"}},
      {"a disease without rules",
       [](Json&, Json& r) {
         Json kept = Json::array();
         for (const auto& d : r.at("diseases"))
           if (d.at("id") != 7) kept.push_back(d);
         r["diseases"] = kept;
       },
       {"rules: no rules for disease 7 痛风"}},
  };
  for (const auto& c : cases) {
    auto [status, out] = check(brokenCopy(env.root(), c.name, c.spoil));
    EXPECT_NE(status, 0) << c.name;
    for (const char* words : c.says) EXPECT_NE(out.find(words), std::string::npos) << c.name << ": " << words << "\n" << out;
  }
}

}  // namespace
}  // namespace tavemo::test
