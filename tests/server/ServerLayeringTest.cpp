// The server's folders include only the layers beneath them and nothing of the app: each
// folder's row names every include prefix its sources may use, as its CMake target links.
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;

struct Layer {
  const char* folder;  // its own sources only, not those of its sub-folders
  std::vector<std::string> allowed;
};

const std::vector<Layer>& layers() {
  static const std::vector<Layer> table = {
      {"server/storage", {"server/storage/", "platform/foundation/"}},
      {"server/catalog", {"server/catalog/", "common/", "protocol/", "calendar/", "platform/foundation/"}},
      {"server/rules", {"server/rules/", "server/storage/", "common/", "protocol/", "platform/foundation/"}},
      {"server/http", {"server/http/", "common/", "protocol/", "platform/foundation/"}},
      {"server/methods",
       {"server/methods/", "server/http/", "server/rules/", "server/storage/", "server/catalog/", "common/",
        "protocol/", "calendar/", "platform/foundation/"}},
      {"server", {"server/", "common/", "protocol/", "platform/foundation/"}},
  };
  return table;
}

// Every quoted include of the layer's sources that no allowed prefix covers.
std::vector<std::string> violations(const fs::path& root, const Layer& layer) {
  std::vector<std::string> found;
  const std::regex include("#include\\s+\"([^\"]+)\"");
  std::error_code ec;
  for (fs::directory_iterator it(root / layer.folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto ext = it->path().extension();
    if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    const std::string text = readFile(it->path());
    for (std::sregex_iterator m(text.begin(), text.end(), include), stop; m != stop; ++m) {
      const std::string target = (*m)[1].str();
      bool allowed = false;
      for (const auto& prefix : layer.allowed) allowed = allowed || target.rfind(prefix, 0) == 0;
      if (!allowed) found.push_back(fs::relative(it->path(), root).generic_string() + " includes " + target);
    }
  }
  return found;
}

TEST(ServerLayeringTest, AnIncludeOfAHigherLayerOrOfTheAppIsFound) {
  TestEnvironment env;
  writeFile(env.root() / "server" / "rules" / "Quota.cpp",
            "#include \"server/storage/ServerDatabase.h\"\n#include \"server/methods/Packet.h\"\n"
            "#include \"net/HiRequest.h\"\n#include <openssl/evp.h>\n");
  writeFile(env.root() / "server" / "Extra.cpp", "#include \"server/methods/MethodTable.h\"\n#include \"board/Date.h\"\n");
  EXPECT_EQ(violations(env.root(), layers()[2]),
            (std::vector<std::string>{"server/rules/Quota.cpp includes server/methods/Packet.h",
                                      "server/rules/Quota.cpp includes net/HiRequest.h"}));
  EXPECT_EQ(violations(env.root(), layers().back()),
            std::vector<std::string>{"server/Extra.cpp includes board/Date.h"});
}

TEST(ServerLayeringTest, EveryFolderOfTheServerKeepsToItsLayers) {
  const fs::path root = TAVEMO_SOURCE_DIR;
  for (const Layer& layer : layers()) {
    ASSERT_TRUE(fs::is_directory(root / layer.folder)) << layer.folder;
    for (const auto& violation : violations(root, layer)) ADD_FAILURE() << violation;
  }
}

}  // namespace
}  // namespace tavemo::test
