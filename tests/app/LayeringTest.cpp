// Every quoted include of every source file, checked against the layer table of
// docs/architecture.md: a folder may include itself, the layers its row names and whatever
// those may use in turn. The headless driver is reached only from itself, the tour's host
// and the tests.
#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

namespace fs = std::filesystem;

struct Row {
  std::string folder;             // relative to the source root
  std::vector<std::string> uses;  // each listed above this row
};

// The layers, each after every layer it uses, so the table cannot hold a cycle.
const std::vector<Row> kLayers = {
    {"platform/foundation", {}},
    {"platform/geometry", {}},
    {"platform/http", {"platform/foundation"}},
    {"platform/render", {"platform/foundation", "platform/geometry"}},
    {"platform/device", {"platform/foundation"}},
    {"platform/ui", {"platform/render", "platform/http", "platform/device"}},
    {"platform/ui/testing", {"platform/ui"}},
    {"platform/shell", {"platform/ui"}},
    {"common", {"platform/foundation"}},
    {"protocol", {"common"}},
    {"calendar", {"common"}},
    {"pictures", {"platform/render", "calendar"}},
    {"store", {"platform/foundation", "common"}},
    {"net", {"protocol", "platform/http", "platform/foundation"}},
    {"kit", {"platform/ui", "common"}},
    {"account", {"kit", "store", "net"}},
    {"more", {"account"}},
    {"constitution", {"account"}},
    {"shopping", {"account"}},
    {"board", {"account", "calendar"}},
    {"family", {"constitution", "board"}},
    {"foods", {"constitution"}},
    {"scenes", {"board", "foods", "shopping", "more"}},
    {"app", {"family", "scenes", "platform/shell"}},
    // The server: nothing of the app, its own folders lowest first.
    {"server/storage", {"platform/foundation"}},
    {"server/catalog", {"common", "protocol", "calendar", "platform/foundation"}},
    {"server/rules", {"server/storage", "common", "protocol", "platform/foundation"}},
    {"server/http", {"common", "protocol", "platform/foundation"}},
    {"server/methods", {"server/http", "server/rules", "server/storage", "server/catalog"}},
    {"server", {"server/methods"}},
    // Every layer but the driver.
    {"tools", {"app", "server", "pictures"}},
    {"bench", {"app", "server", "pictures"}},
    // The fuzzing harnesses lay screens out through the driver.
    {"fuzz", {"app", "server", "platform/ui/testing"}},
    {"tests", {"tools", "bench", "platform/ui/testing"}},
};

// A file (path prefix) that may include one path beyond its layer's reach.
struct Allowance {
  std::string file;
  std::string include;
};

// The headless tour's host drives the app through the driver; the HTTP benchmark serves
// through the tests' loopback server; the database check's benchmark damages its file as the
// tests do.
const std::vector<Allowance> kAllowances = {{"app/AppHost.", "platform/ui/testing/"},
                                            {"bench/bench_http.", "tests/support/LoopbackServer."},
                                            {"bench/bench_database_health.", "tests/support/DamagedDatabase."}};

// The layer a path belongs to; empty when it is in none.
std::string layerOf(const std::string& path) {
  std::string layer;
  for (const auto& row : kLayers)
    if (path.starts_with(row.folder + "/") && row.folder.size() > layer.size()) layer = row.folder;
  return layer;
}

// Each layer → itself and every layer it may use, directly or through another.
std::map<std::string, std::set<std::string>> reachOfEachLayer(std::vector<std::string>* problems = nullptr) {
  std::map<std::string, std::set<std::string>> reach;
  for (const auto& row : kLayers) {
    std::set<std::string> mine = {row.folder};
    for (const auto& used : row.uses) {
      auto below = reach.find(used);
      if (below != reach.end()) mine.insert(below->second.begin(), below->second.end());
      else if (problems) problems->push_back(row.folder + " uses " + used + ", which is not listed above it");
    }
    if (!reach.emplace(row.folder, std::move(mine)).second && problems)
      problems->push_back(row.folder + " is listed twice");
  }
  return reach;
}

bool isAllowed(const std::vector<Allowance>& allowances, const std::string& file, const std::string& include) {
  return std::any_of(allowances.begin(), allowances.end(), [&](const Allowance& a) {
    return file.starts_with(a.file) && include.starts_with(a.include);
  });
}

bool isSkippedFolder(const fs::path& folder) {
  return folder.filename().string().starts_with(".") || fs::exists(folder / "CMakeCache.txt");
}

// "FILE includes PATH" for every include the table does not allow, and "FILE is in no layer"
// for a source outside every layer; build trees and hidden folders are not looked at.
std::vector<std::string> violations(const fs::path& root) {
  const auto reach = reachOfEachLayer();
  const std::regex include("#include\\s+\"([^\"]+)\"");
  std::vector<std::string> found;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory()) {
      if (isSkippedFolder(it->path())) it.disable_recursion_pending();
      continue;
    }
    const auto ext = it->path().extension();
    if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    const std::string file = fs::relative(it->path(), root).generic_string();
    const std::string layer = layerOf(file);
    if (layer.empty()) {
      found.push_back(file + " is in no layer");
      continue;
    }
    const std::string text = test::readFile(it->path());
    for (std::sregex_iterator m(text.begin(), text.end(), include), stop; m != stop; ++m) {
      const std::string target = (*m)[1].str();
      if (isAllowed(kAllowances, file, target)) continue;
      const std::string used = layerOf(target);
      if (used.empty() || reach.at(layer).count(used) == 0) found.push_back(file + " includes " + target);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(LayeringTest, TheCheckFindsEveryIncludeTheTableForbids) {
  test::TestEnvironment env;
  const fs::path root = env.root() / "source";
  // Sideways, upwards, into the driver, outside every layer: each is found, nothing else.
  test::writeFile(root / "platform" / "render" / "Canvas.cpp",
                  "#include \"platform/geometry/Geometry.h\"\n#include \"platform/ui/views/View.h\"\n");
  test::writeFile(root / "account" / "Upload.cpp", "#include \"store/dao.h\"\n#include \"shopping/Todo.h\"\n");
  test::writeFile(root / "scenes" / "Shelf.cpp",
                  "#include \"store/dao.h\"\n#include \"more/GifView.h\"\n#include \"family/Relations.h\"\n");
  test::writeFile(root / "app" / "AppHost.cpp", "#include \"platform/ui/testing/UIDriver.h\"\n");
  test::writeFile(root / "app" / "Screen.cpp", "#include  \"platform/ui/testing/UIDriver.h\"\n");
  test::writeFile(root / "server" / "rules" / "Quota.cpp",
                  "#include \"server/storage/ServerDatabase.h\"\n#include \"server/methods/Packet.h\"\n"
                  "#include \"net/HiRequest.h\"\n#include <openssl/evp.h>\n");
  test::writeFile(root / "server" / "Extra.cpp", "#include \"server/methods/MethodTable.h\"\n#include \"board/Date.h\"\n");
  test::writeFile(root / "tools" / "Tool.cpp", "#include \"app/AppDelegate.h\"\n#include \"server/LocalServer.h\"\n");
  test::writeFile(root / "tests" / "app" / "AppTest.cpp", "#include \"platform/ui/testing/UIDriver.h\"\n");
  test::writeFile(root / "widgets" / "Dial.h", "#include \"common/Json.h\"\n");
  test::writeFile(root / "common" / "Text.cpp", "#include \"vendor/Text.h\"\n");
  // A build tree inside the source folder is not looked at.
  test::writeFile(root / "build" / "CMakeCache.txt", "");
  test::writeFile(root / "build" / "Generated.cpp", "#include \"app/AppDelegate.h\"\n");

  EXPECT_EQ(violations(root), (std::vector<std::string>{
                                  "account/Upload.cpp includes shopping/Todo.h",
                                  "app/Screen.cpp includes platform/ui/testing/UIDriver.h",
                                  "common/Text.cpp includes vendor/Text.h",
                                  "platform/render/Canvas.cpp includes platform/ui/views/View.h",
                                  "scenes/Shelf.cpp includes family/Relations.h",
                                  "server/Extra.cpp includes board/Date.h",
                                  "server/rules/Quota.cpp includes net/HiRequest.h",
                                  "server/rules/Quota.cpp includes server/methods/Packet.h",
                                  "widgets/Dial.h is in no layer",
                              }));
}

TEST(LayeringTest, EveryIncludeOfTheTreeStaysWithinItsLayersReach) {
  std::vector<std::string> problems;
  reachOfEachLayer(&problems);
  EXPECT_EQ(problems, std::vector<std::string>{});

  const fs::path root = TAVEMO_SOURCE_DIR;
  ASSERT_TRUE(fs::is_directory(root / "platform" / "render"));
  for (const auto& violation : violations(root)) ADD_FAILURE() << violation;
}

}  // namespace
}  // namespace tavemo
