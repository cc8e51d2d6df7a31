#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/testing/DriverScript.h"
#include "server/LocalServer.h"
#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

namespace fs = std::filesystem;

std::pair<std::uint32_t, std::uint32_t> pngSize(const fs::path& file) {
  std::string bytes = test::readFile(file);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto word = [&](int at) {
    auto b = [&](int i) { return std::uint32_t(static_cast<unsigned char>(bytes[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
  };
  return {word(16), word(20)};
}

TEST(HeadlessTourTest, WithoutADisplayTheAppWalksItsScriptAndPrintsEachPicture) {
  test::TestEnvironment env;
  // The walk registers a new account: the local server answers it, as under ./run.sh, on the
  // real time the app's signed requests carry.
  env.environment().setClock(nullptr);
  server::LocalServer::Options options;
  options.dataDir = env.root() / "server";
  options.passwordIterations = 1000;
  server::LocalServer server(options);
  std::string startError;
  ASSERT_TRUE(server.start(startError)) << startError;
  fs::path tour = env.root() / "tour";
  fs::path printed = env.root() / "printed.txt";
  fs::path errors = env.root() / "errors.txt";
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY TAVEMO_HOME='" + (env.root() / "home").string() +
                        "' TAVEMO_SETTINGS='" + (options.dataDir / "client-settings.json").string() + "' '" +
                        std::string(TAVEMO_APP_BINARY) + "' --tour-folder '" + tour.string() + "' > '" +
                        printed.string() + "' 2> '" + errors.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << test::readFile(errors);

  std::istringstream lines(test::readFile(printed));
  std::vector<fs::path> pictures;
  for (std::string line; std::getline(lines, line);) pictures.emplace_back(line);

  // One picture per "shoot" step of the shipped script, in its order.
  std::string error;
  auto script = platform::ui::DriverScript::load(fs::path(TAVEMO_SOURCE_DIR) / "resources/tour/tour.json", &error);
  ASSERT_TRUE(script) << error;
  std::vector<std::string> expected, shot;
  for (const auto& step : script->steps())
    if (step.verb == "shoot") expected.push_back(step.name + ".png");
  for (const auto& p : pictures) shot.push_back(p.filename().string());
  EXPECT_EQ(shot, expected);
  EXPECT_EQ(shot.at(2), "03-welcome.png");  // the splash has gone by then
  auto has = [&](const std::string& part) {
    return std::any_of(shot.begin(), shot.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(has("login"));
  EXPECT_TRUE(has("iforget"));
  EXPECT_TRUE(has("register"));
  EXPECT_TRUE(has("questionnaire"));
  EXPECT_TRUE(has("result"));
  EXPECT_TRUE(has("more"));
  EXPECT_TRUE(has("about-page"));
  // The walk ends signed out, on the welcome screen.
  EXPECT_EQ(shot.back(), "57-signed-out-welcome.png");
  for (const auto& p : pictures) {
    EXPECT_TRUE(p.is_absolute()) << p;
    EXPECT_EQ(p.parent_path(), fs::absolute(tour));
    EXPECT_EQ(pngSize(p), (std::pair<std::uint32_t, std::uint32_t>(640, 960))) << p;
    // A flat picture of one colour compresses to about 3 KB; a painted screen is larger.
    EXPECT_GT(fs::file_size(p), 6000u) << p;
  }
  // Each step moved the screen on: no picture repeats the one before.
  for (std::size_t i = 1; i < pictures.size(); ++i)
    EXPECT_NE(test::readFile(pictures[i]), test::readFile(pictures[i - 1])) << pictures[i];
  EXPECT_NE(test::readFile(pictures.front()), test::readFile(pictures.back()));
  // The walk's account is the server's; the walk's own folders went with it.
  auto accounts = server.database().query("SELECT email FROM accounts", {});
  ASSERT_TRUE(accounts);
  EXPECT_EQ(accounts->size(), 1u);
  // The about page and the last upload were taken as signed by the account, after the walk's day jump.
  std::string log = test::readFile(options.dataDir / "server.log");
  EXPECT_NE(log.find("GET /kx/about2 method=tavemo.page.about uid=1 200 page"), std::string::npos) << log;
  EXPECT_NE(log.find("method=tavemo.userinfo.upload uid=1 200 success"), std::string::npos) << log;
  // A guide on the real shelf was downloaded from the server, then opened.
  const auto get = log.find("method=tavemo.scene.get ");
  ASSERT_NE(get, std::string::npos) << log;
  const std::string getLine = log.substr(get, log.find('\n', get) - get);
  EXPECT_NE(getLine.find(" 200 success"), std::string::npos) << getLine;
  EXPECT_TRUE(has("35d-shelf-guide-opened"));
  EXPECT_FALSE(fs::exists(env.root() / "home" / "documents" / "tavemo.db"));
}

}  // namespace
}  // namespace tavemo
