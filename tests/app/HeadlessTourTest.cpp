#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

TEST(HeadlessTourTest, WithoutADisplayTheAppWritesAPictureOfEachScreenAndPrintsWhere) {
  test::TestEnvironment env;
  fs::path tour = env.root() / "tour";
  fs::path printed = env.root() / "printed.txt";
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY TAVEMO_HOME='" + (env.root() / "home").string() + "' '" +
                        std::string(TAVEMO_APP_BINARY) + "' --tour-folder '" + tour.string() + "' > '" +
                        printed.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);

  std::istringstream lines(test::readFile(printed));
  std::vector<fs::path> pictures;
  for (std::string line; std::getline(lines, line);) pictures.emplace_back(line);
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_EQ(pictures.front().filename(), "01-launch.png");
  EXPECT_EQ(pictures.back().filename(), "03-welcome.png");  // the splash has gone
  for (const auto& p : pictures) {
    EXPECT_TRUE(p.is_absolute()) << p;
    EXPECT_EQ(p.parent_path(), fs::absolute(tour));
    EXPECT_EQ(pngSize(p), (std::pair<std::uint32_t, std::uint32_t>(640, 960))) << p;
    EXPECT_GT(fs::file_size(p), 10000u) << p;
  }
  EXPECT_NE(test::readFile(pictures.front()), test::readFile(pictures.back()));
}

}  // namespace
}  // namespace tavemo
