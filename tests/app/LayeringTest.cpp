// Lower layers never include higher ones; the headless driver is reached only from tests and the tour.
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

namespace fs = std::filesystem;

struct Rule {
  std::vector<std::string> folders;  // relative to the source root
  std::vector<std::string> forbidden;  // include prefixes
  std::vector<std::string> allowed;    // files that may include them
};

// Every "#include \"prefix…\"" of a source under `folders` that is not allowed.
std::vector<std::string> violations(const fs::path& root, const Rule& rule) {
  std::vector<std::string> found;
  const std::regex include("#include\\s+\"([^\"]+)\"");
  for (const auto& folder : rule.folders) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec)) {
      const auto ext = it->path().extension();
      if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string relative = fs::relative(it->path(), root).generic_string();
      bool allowed = false;
      for (const auto& prefix : rule.allowed) allowed = allowed || relative.starts_with(prefix);
      if (allowed) continue;
      const std::string text = test::readFile(it->path());
      for (std::sregex_iterator m(text.begin(), text.end(), include), stop; m != stop; ++m)
        for (const auto& prefix : rule.forbidden)
          if ((*m)[1].str().starts_with(prefix)) found.push_back(relative + " includes " + (*m)[1].str());
    }
  }
  return found;
}

const std::vector<Rule>& rules() {
  static const std::vector<Rule> table = {
      {{"platform/geometry"}, {"platform/foundation/", "platform/http/", "platform/render/", "platform/ui/"}, {}},
      {{"platform/render"}, {"platform/ui/", "platform/shell/"}, {}},
      {{"platform/foundation", "platform/http"}, {"platform/render/", "platform/ui/", "platform/shell/"}, {}},
      // The account keeps plain exam rows; what is done with exams lives above it.
      {{"account"}, {"constitution/"}, {}},
      // Scenes open the food screens; what both need lives below them (the header picture in more/).
      {{"foods"}, {"scenes/"}, {}},
      {{"platform", "app", "common", "store", "net", "account", "constitution", "family", "board", "foods",
        "scenes", "shopping", "more", "server", "tools"},
       {"platform/ui/testing/"},
       {"platform/ui/testing/", "app/AppHost."}},
  };
  return table;
}

TEST(LayeringTest, TheRuleFindsAForbiddenInclude) {
  test::TestEnvironment env;
  test::writeFile(env.root() / "platform" / "render" / "Canvas.cpp",
                  "#include \"platform/geometry/Geometry.h\"\n#include \"platform/ui/views/View.h\"\n");
  test::writeFile(env.root() / "app" / "AppHost.cpp", "#include \"platform/ui/testing/UIDriver.h\"\n");
  test::writeFile(env.root() / "app" / "Screen.cpp", "#include  \"platform/ui/testing/UIDriver.h\"\n");
  EXPECT_EQ(violations(env.root(), rules()[1]),
            std::vector<std::string>{"platform/render/Canvas.cpp includes platform/ui/views/View.h"});
  EXPECT_EQ(violations(env.root(), rules().back()),
            std::vector<std::string>{"app/Screen.cpp includes platform/ui/testing/UIDriver.h"});
}

TEST(LayeringTest, NoLayerIncludesAHigherOne) {
  const fs::path root = TAVEMO_SOURCE_DIR;
  ASSERT_TRUE(fs::is_directory(root / "platform" / "render"));
  for (const auto& rule : rules())
    for (const auto& violation : violations(root, rule)) ADD_FAILURE() << violation;
}

}  // namespace
}  // namespace tavemo
