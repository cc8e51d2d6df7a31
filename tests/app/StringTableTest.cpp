/*
 * Checks how texts are looked up by key in JSON string tables, how placeholders in a format are
 * filled, and whether the program's sources ask for a key that the shipped table cannot answer.
 * Small tables written under a temporary root show the fallback to the key itself. The last two
 * tests share missingKeys, which scans a source tree with a regular expression: one runs it on a
 * tiny tree with known gaps, so that an empty result from the other, on the real tree, means
 * something.
 */
#include "platform/foundation/StringTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

namespace fs = std::filesystem;

TEST(StringTableTest, AMissingKeyShowsTheKeyItself) {
  test::TestEnvironment env;
  auto file = env.root() / "strings.json";
  test::writeFile(file, R"({"cancelButtonTitle.iSee": "知道了", "notText": 3})");
  platform::StringTable table(file);
  EXPECT_TRUE(table.isLoaded());
  EXPECT_EQ(table.text("cancelButtonTitle.iSee"), "知道了");
  EXPECT_EQ(table.text("LoginViewController.unknown"), "LoginViewController.unknown");
  EXPECT_FALSE(table.contains("notText"));  // only texts count

  // A cut-off object, a top-level array and an empty file all leave the table unloaded, yet
  // lookups still answer with the key.
  for (const char* broken : {"{\"a\": ", "[\"a\"]", ""}) {
    test::writeFile(file, broken);
    platform::StringTable bad(file);
    EXPECT_FALSE(bad.isLoaded()) << broken;
    EXPECT_EQ(bad.text("networkError"), "networkError");
  }
  platform::StringTable none(env.root() / "absent.json");
  EXPECT_FALSE(none.isLoaded());
}

TEST(StringTableTest, TheSharedTableIsTheShippedOneAndFormatsFillTheirPlaceholders) {
  test::TestEnvironment env;
  EXPECT_TRUE(platform::StringTable::shared().isLoaded());
  EXPECT_EQ(platform::localizedString("cancelButtonTitle.cancel"), "取消");
  EXPECT_EQ(platform::formatText(platform::localizedString("MainSceneViewController.calendarDate"), {"三月初八", "4月28日"}),
            "农历三月初八  4月28日");
  EXPECT_EQ(platform::formatText("%@%@.", {"重设密码的邮件已经发送到", "me@example.com"}),
            "重设密码的邮件已经发送到me@example.com.");
  // "%%" gives one percent sign, the first "%@" takes the single value, and the second has none
  // left and becomes empty, which leaves the trailing space.
  EXPECT_EQ(platform::formatText("100%% %@ %@", {"一"}), "100% 一 ");
}

// The keys the code under `root` asks the table for (written as literals at the call) that
// the table has no text for.
std::set<std::string> missingKeys(const fs::path& root, const platform::StringTable& table) {
  // Group 1 is the key. The "re" delimiter is needed because the pattern contains a closing
  // parenthesis followed by a quote, which would end a plain raw string. Keys put together at run
  // time are not seen.
  const std::regex call(R"re((?:localizedString|StringTable::shared\(\)\.text)\(\s*"([^"]+)")re");
  std::set<std::string> missing;
  for (const char* folder : {"app", "account", "constitution", "family", "board", "foods", "scenes", "shopping", "more",
                             "net", "store", "common", "platform"}) {
    // The directory iterator throws on a missing folder, and the tiny tree has only "app".
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      auto ext = entry.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      // The regex iterator points into this string, so it must stay a named variable for the whole
      // loop.
      std::string text = test::readFile(entry.path());
      // A key with an empty text counts as missing too, since contains() alone may accept it.
      for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
        if (!table.contains((*it)[1]) || table.text((*it)[1]).empty()) missing.insert((*it)[1]);
    }
  }
  return missing;
}

TEST(StringTableTest, TheKeyCheckFindsKeysWithoutText) {
  test::TestEnvironment env;
  test::writeFile(env.root() / "strings.json", R"({"updateCheck.go": "去更新", "empty.text": ""})");
  test::writeFile(env.root() / "app" / "Screen.cpp",
                  "auto a = platform::localizedString(\"updateCheck.go\");\n"
                  "auto b = localizedString( \"updateCheck.gone\");\n"
                  "auto c = StringTable::shared().text(\"empty.text\");\n");
  platform::StringTable table(env.root() / "strings.json");
  EXPECT_EQ(missingKeys(env.root(), table), (std::set<std::string>{"updateCheck.gone", "empty.text"}));
}

TEST(StringTableTest, EveryKeyUsedInTheCodeHasAText) {
  const fs::path root = TAVEMO_SOURCE_DIR;
  platform::StringTable shipped(root / "resources" / "strings" / "zh-Hans.json");
  // Stops here because an unloaded table would report each key as missing and hide the real cause.
  ASSERT_TRUE(shipped.isLoaded());
  for (const auto& key : missingKeys(root, shipped))
    ADD_FAILURE() << "no text for \"" << key << "\" in resources/strings/zh-Hans.json";
}

}  // namespace
}  // namespace tavemo
