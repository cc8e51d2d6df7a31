/*
 * Renders a grouped table under a navigation bar with an alert on top into PNG files, at scale 1
 * and 2. The test reads the dimensions back from each file's header and checks that the file has
 * some weight, without comparing pixels.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TableViewController.h"
#include "tests/support/ScreenTest.h"

namespace platform::ui {
namespace {

// Width and height from a PNG's header.
std::pair<std::uint32_t, std::uint32_t> pngSize(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Zeroed first, so a missing or short file gives sizes of 0 and not random ones.
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  auto word = [&](int at) {
    // PNG stores numbers with the highest byte first: 0, 0, 1, 64 is 256 + 64 = 320. The casts
    // come before the shifts because a plain byte would be promoted to a signed int.
    return std::uint32_t(header[at]) << 24 | std::uint32_t(header[at + 1]) << 16 | std::uint32_t(header[at + 2]) << 8 |
           header[at + 3];
  };
  // The width follows the 8-byte signature and the 4-byte length and type of the first chunk,
  // hence offset 16.
  return {word(16), word(20)};
}

class Settings : public TableViewController {
 public:
  Settings() : TableViewController(TableViewStyle::Grouped) { setTitle("设置"); }
  int numberOfSectionsInTableView(TableView&) override { return 2; }
  int numberOfRowsInSection(TableView&, int s) override { return s == 0 ? 3 : 2; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath ip) override {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1);
    cell->textLabel()->setText("第" + std::to_string(ip.row + 1) + "项");
    cell->detailTextLabel()->setText("已选");
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
  }
  std::optional<std::string> titleForHeaderInSection(TableView&, int s) override {
    return s == 0 ? "账号" : "其他";
  }
};

using SnapshotTest = tavemo::test::ScreenTest;

TEST_F(SnapshotTest, AScreenWithBarTableAndAlertRendersAtBothScales) {
  show(std::make_shared<NavigationController>(std::make_shared<Settings>()));
  // The empty weak pointer means that the alert has no delegate, and the empty list that it has no
  // button besides the one given.
  auto alert = std::make_shared<AlertView>("提示", "《中医体质分类与判定》是中华中医药学会于2009年4月9日颁布的国家标准。",
                                           std::weak_ptr<AlertViewDelegate>(), "知道了", std::vector<std::string>{});
  alert->show();
  for (double scale : {1.0, 2.0}) {
    auto file = env.root() / ("screen@" + std::to_string(int(scale)) + ".png");
    ASSERT_TRUE(driver.snapshot(file, scale));
    // The screen is 320 by 480 points, so scale 2 must give 640 by 960 pixels.
    EXPECT_EQ(pngSize(file), (std::pair<std::uint32_t, std::uint32_t>(320 * scale, 480 * scale)));
    EXPECT_GT(std::filesystem::file_size(file), 5000u);
  }
}

}  // namespace
}  // namespace platform::ui
