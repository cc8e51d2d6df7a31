// The result screen on a navigation stack: sentence, picture strip, sections, information.

#include "constitution/TizhiResult.h"

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "tests/support/ScreenTest.h"

namespace tavemo {
namespace {

using namespace platform::ui;

// Builds a result by hand, so the screen can be tested without scoring any answers. The one letter
// goes into both tizhi and youxian, and detail stays unset. The two vectors are taken by value and
// moved in, so a caller can pass brace lists or leave them out.
TizhiAnalyzeResult resultOf(const std::string& tizhi, const std::string& gender,
                            std::vector<std::string> jianyou = {}, std::vector<std::string> qingxiang = {}) {
  TizhiAnalyzeResult result;
  result.tizhi = tizhi;
  result.youxian = tizhi;
  result.gender = gender;
  result.jianyou = std::move(jianyou);
  result.qingxiang = std::move(qingxiang);
  // The text is the same for every letter, so a test of type A or D shows it too. Tests look it up
  // whole; change it here and in their expectations together.
  result.description = "郁就是郁结，滞结不通的意思，百病都生于郁结。所以先疏肝、行气、活血。";
  return result;
}

// Call push() first: table(), sectionLabel() and stripPictures() go straight through screen_,
// which is null until then.
class TizhiResultScreenTest : public test::ScreenTest {
 protected:
  TizhiResultScreenTest() : ScreenTest(Store::Migrated) {}
  void push(std::shared_ptr<TizhiResult> screen) {
    screen_ = std::move(screen);
    // An empty controller sits at the bottom of the stack, so the result screen arrives by a push
    // and is not the root itself.
    navigation_ = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    show(navigation_);
    navigation_->pushViewController(screen_, false);
    driver.settle();
  }
  TableView& table() const { return *screen_->tableView(); }
  // The label of an advice section's row, scrolled on screen.
  std::shared_ptr<Label> sectionLabel(int section) {
    table().scrollToRowAtIndexPath({section, 0}, TableViewScrollPosition::Top, false);
    driver.settle();
    // The cell is asked for only after the scroll has settled. A null cell gives a null label,
    // which callers must assert on before using it.
    auto cell = table().cellForRowAtIndexPath({section, 0});
    if (!cell) return nullptr;
    return driver.find<Label>([&](const Label& l) { return l.isDescendantOf(cell.get()); });
  }
  std::vector<std::shared_ptr<ImageView>> stripPictures() {
    auto strip = screen_->pictureStrip();
    if (!strip) return {};
    std::vector<std::shared_ptr<ImageView>> pictures;
    // Only image views are kept, in subview order, and the tests read that order as the picture
    // order. A missing strip gives an empty list as well.
    for (const auto& view : strip->subviews())
      if (auto picture = std::dynamic_pointer_cast<ImageView>(view)) pictures.push_back(picture);
    return pictures;
  }

  std::shared_ptr<NavigationController> navigation_;
  std::shared_ptr<TizhiResult> screen_;
};

TEST_F(TizhiResultScreenTest, SentenceTagAndElevenPicturesForFemaleH) {
  push(std::make_shared<TizhiResult>(resultOf("H", "2", {"B", "C"}, {"E"})));
  EXPECT_EQ(driver.visibleViewController(), screen_);
  EXPECT_TRUE(driver.hasText("测试结果"));
  EXPECT_TRUE(driver.hasText("tizhiHTag.png"));
  EXPECT_TRUE(driver.hasText("testResultTitle.png"));
  // B and C become the two names after 兼有, joined by 、, and E becomes the one after 倾向. Each half
  // ends in its own full stop.
  EXPECT_TRUE(driver.hasText("兼有气虚质、阳虚质。倾向痰湿质。"));
  EXPECT_TRUE(driver.hasText("郁就是郁结，滞结不通的意思，百病都生于郁结。所以先疏肝、行气、活血。"));

  auto pictures = stripPictures();
  // This has to be fatal, because pictures.front() is dereferenced further down.
  ASSERT_EQ(pictures.size(), 11u);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    ASSERT_TRUE(pictures[i]->image()) << i;
    // A name is the type letter, the gender digit and a number counted from one: i = 0 gives
    // H21.jpg and i = 10 gives H211.jpg.
    EXPECT_EQ(pictures[i]->image()->name(), "H2" + std::to_string(i + 1) + ".jpg");
    // The step of 165 is a 150 wide picture plus a gap of 15, so the eleventh picture runs from
    // 1650 to 1800.
    EXPECT_EQ(pictures[i]->frame(), (Rect{i * 165.0, 0, 150, 150}));
  }
  auto strip = screen_->pictureStrip();
  // 11 * 165 - 15 = 1800, as no gap follows the last picture. The side insets of 20 are not part
  // of this width.
  EXPECT_EQ(strip->contentSize().width, 1800);
  EXPECT_EQ(strip->frame(), (Rect{0, 15, 320, 165}));
  EXPECT_EQ(strip->contentInset(), (EdgeInsets{0, 20, 0, 20}));
  EXPECT_FALSE(strip->isPagingEnabled());
  EXPECT_TRUE(driver.isVisible(*pictures.front()));

  // A person swipes the strip along to the last pictures.
  EXPECT_TRUE(driver.drag(*strip, {-400, 0}));
  driver.advance(1);
  // The resting place is left open. With 1800 of content in a frame 320 wide there is plenty to
  // scroll, so staying at zero means the drag did nothing.
  EXPECT_GT(strip->contentOffset().x, 0);
}

TEST_F(TizhiResultScreenTest, WithoutCompanionsOrTendenciesOnlyTheDescriptionShows) {
  push(std::make_shared<TizhiResult>(resultOf("H", "1")));
  EXPECT_EQ(screen_->jyqxText(), "");
  auto description = std::dynamic_pointer_cast<Label>(
      driver.viewWithText("郁就是郁结，滞结不通的意思，百病都生于郁结。所以先疏肝、行气、活血。"));
  ASSERT_TRUE(description);
  // With no companion sentence above it, the description moves up to the top margin of 13.
  EXPECT_EQ(description->frame().y, 13);
  // The height is read from the laid-out label, since it depends on how the text wraps. A label 60
  // high would make the row 20 + 60 + 3 = 83.
  const double descriptionHeight = description->frame().height;
  EXPECT_GT(descriptionHeight, 0);
  EXPECT_EQ(table().rectForRowAtIndexPath({0, 1}).height, 20 + descriptionHeight + 3);
  // The male strip of H has one picture fewer than the female one, so the count depends on gender
  // as well as type.
  EXPECT_EQ(stripPictures().size(), 10u);
  // Male H keeps its stored title.
  table().scrollToRowAtIndexPath({1, 0}, TableViewScrollPosition::Top, false);
  driver.settle();
  EXPECT_TRUE(driver.hasText("气郁，究竟是什意思？"));
}

TEST_F(TizhiResultScreenTest, LastSectionSetsSubHeadingsApart) {
  push(std::make_shared<TizhiResult>(resultOf("A", "1")));
  auto label = sectionLabel(5);
  ASSERT_TRUE(label);
  // The section heading is looked up after sectionLabel(5) has scrolled that section into place.
  EXPECT_TRUE(driver.hasText("想改善，这么办！"));
  const std::string text = label->text();
  EXPECT_TRUE(text.starts_with("饮食有原则：\n- 忌食生冷")) << text;
  // One line break follows a sub-heading, while an empty line comes before the next one; that
  // empty line is what sets them apart.
  EXPECT_NE(text.find("。\n\n避寒就温：\n- 空调要远离"), std::string::npos) << text;
  EXPECT_EQ(label->frame().x, 20);
  EXPECT_EQ(label->frame().y, 13);
  // The 28 is the 13 above the label, checked just before, plus 15 below it.
  EXPECT_EQ(table().rectForRowAtIndexPath({5, 0}).height, label->frame().height + 28);

  auto first = sectionLabel(1);
  ASSERT_TRUE(first);
  // This section has no sub-heading, so its text starts with a list item at once.
  EXPECT_TRUE(first->text().starts_with("- 令人羡慕"));
  EXPECT_TRUE(driver.hasText("平和质，是什么意思？"));
}

TEST_F(TizhiResultScreenTest, StoredScoresShowTheirType) {
  push(std::make_shared<TizhiResult>("A:75,B:0,C:0,D:0,E:0,F:0,G:0,H:0,I:0", 1));
  EXPECT_EQ(screen_->result().tizhi, "A");
  EXPECT_TRUE(driver.hasText("tizhiATag.png"));
  EXPECT_TRUE(driver.hasText("平和体质是一种身心和谐的表现，努力保持吧"));
  EXPECT_EQ(stripPictures().size(), 6u);
  EXPECT_EQ(screen_->pictureStrip()->contentSize().width, 6 * 165 - 15);
}

TEST_F(TizhiResultScreenTest, MalformedScoresShowAnEmptyResult) {
  // The x is not a number, and it spoils the whole string: the well-formed A:75 before it does not
  // count either.
  push(std::make_shared<TizhiResult>("A:75,B:x", 1));
  EXPECT_EQ(screen_->result().tizhi, "");
  EXPECT_TRUE(stripPictures().empty());
  // An empty strip must come out as 0, not as the -15 that 0 * 165 - 15 would give.
  EXPECT_EQ(screen_->pictureStrip()->contentSize().width, 0);
  for (int section = 1; section <= 5; ++section) EXPECT_EQ(table().numberOfRowsInSection(section), 0) << section;
  EXPECT_TRUE(driver.hasText("testResultTitle.png"));
  // Tag picture names end this way, as in tizhiHTag.png and tizhiATag.png, so no letter has to be
  // named.
  EXPECT_FALSE(driver.showsText("Tag.png"));
}

TEST_F(TizhiResultScreenTest, InformationButtonExplainsTheStandard) {
  push(std::make_shared<TizhiResult>(resultOf("D", "2")));
  auto info = driver.find<Button>([](const Button& b) { return b.buttonType() == ButtonType::InfoDark; });
  ASSERT_TRUE(info);
  EXPECT_EQ(info->center(), (Point{285, 30}));
  ASSERT_TRUE(driver.tap(*info));
  auto alert = driver.currentAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->message(), "《中医体质分类与判定》是中华中医药学会于2009年4月9日颁布的国家标准。");
  ASSERT_TRUE(driver.tapAlertButton("知道了"));
  EXPECT_EQ(driver.currentAlert(), nullptr);
}

TEST_F(TizhiResultScreenTest, EveryPictureTheScreensNameIsDrawn) {
  std::vector<std::string> names = {"testTitle.png", "testHeaderBg.png", "testExitButton.png", "submitTestButton.png",
                                    "submitTestButton_active.png", "tizhiTestNormalCellBg.png", "bottomLine.png",
                                    "testResultTitle.png", "32040_2.png", "tizhiTestTip.png"};
  for (char code : std::string("ABCDEFGHI")) {
    for (const char* gender : {"1", "2"}) {
      TizhiResultContent content(resultOf(std::string(1, code), gender));
      // The name is dereferenced unchecked, which relies on each of the nine letters having a tag
      // picture.
      names.push_back(*content.tagPictureName());
      for (const std::string& name : content.pictureNames()) names.push_back(name);
    }
  }
  // A plain EXPECT lets the loop run on, so one run lists every picture that is missing.
  for (const std::string& name : names) EXPECT_TRUE(platform::render::Image::named(name)) << name;
  // The counter-check: named() must come back empty for a picture that does not exist, or the loop
  // above would prove nothing. The female strip of H ends at H211.jpg.
  EXPECT_FALSE(platform::render::Image::named("H212.jpg"));
}

TEST_F(TizhiResultScreenTest, Renders) {
  push(std::make_shared<TizhiResult>(resultOf("F", "1", {"B"}, {})));
  EXPECT_TRUE(driver.snapshot(env.root() / "result.png"));
  // Only a non-empty file is asked for; the drawing is not compared with a stored picture.
  EXPECT_TRUE(std::filesystem::file_size(env.root() / "result.png") > 0);
}

}  // namespace
}  // namespace tavemo
