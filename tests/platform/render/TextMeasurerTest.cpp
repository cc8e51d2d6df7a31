/*
 * Tests text measuring: font choice, line height, wrapping, truncation, caching and use from
 * several threads. Most checks compare a measured size with a range derived from the font size,
 * because a Chinese character is about as wide as the font size, while exact widths depend on the
 * installed font. TextEngine::shared() and its cache live for the whole process, so tests that
 * depend on the cache's state clear it or overfill it themselves. The last test needs a process
 * without fonts and runs its checks in a child.
 */
#include "platform/render/TextMeasurer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/TextEngine.h"
#include "tests/platform/render/PixelSurface.h"

namespace platform::render {
namespace {

// 59 characters, punctuation included, each taking 3 bytes in UTF-8. The concurrency test relies
// on this when it cuts the text at multiples of 3.
const std::string kParagraph =
    "体质是人体生命过程中，在先天禀赋和后天获得的基础上所形成的形态结构、生理功能和心理状态方面综合的、"
    "相对稳定的固有特质。";

TEST(TextMeasurerTest, ScreenFontNamesResolveToTheCjkFamily) {
  for (const char* name : {"Helvetica Neue", "Arial-BoldMT", "STHeitiSC-Medium", "System", "System-Bold", "Unknown"}) {
    EXPECT_EQ(TextEngine::shared().resolvedFamily(Font::named(name, 15)), "Noto Sans CJK SC") << name;
  }
}

TEST(TextMeasurerTest, BoldNamesMeasureBoldAndRegularNamesRegular) {
  const std::string text = "Tavemo 2012 Health";
  // The empty size sets no limits, so this is the natural width on one line.
  auto width = [&](const char* name) { return TextMeasurer::sizeWithFont(text, Font::named(name, 16), {}).width; };
  // The margin of 3 points is more than rounding to whole points could produce, so the bold face
  // must really be in use.
  EXPECT_GT(width("Arial-BoldMT"), width("Helvetica Neue") + 3);
  EXPECT_EQ(width("System-Bold"), width("Arial-BoldMT"));
  EXPECT_EQ(width("System"), width("Helvetica Neue"));
  EXPECT_EQ(width("STHeitiSC-Medium"), width("Helvetica Neue"));  // no Medium face installed
}

TEST(TextMeasurerTest, OneLineIsOneLineHighInWholePoints) {
  for (double size : {11.0, 13.0, 16.0, 18.0, 20.0}) {
    Font font = Font::systemFontOfSize(size);
    double line = TextMeasurer::lineHeight(font);
    EXPECT_GT(line, 1.2 * size);
    EXPECT_LT(line, 1.6 * size);
    geometry::Size s = TextMeasurer::sizeWithFont("农历三月初八 ABC", font, {320, 480});
    EXPECT_EQ(s.height, line);
    EXPECT_EQ(s.width, std::floor(s.width));
    // The six Chinese characters take about six times the font size, and the space with ABC adds
    // more than one.
    EXPECT_GT(s.width, 7 * size);
  }
}

TEST(TextMeasurerTest, WrapsWithinTheWidth) {
  Font font = Font::named("Helvetica Neue", 16);
  double line = TextMeasurer::lineHeight(font);
  geometry::Size s = TextMeasurer::sizeWithFont(kParagraph, font, {100, 1000});
  EXPECT_LE(s.width, 100);
  // Six characters take 96 points and a seventh would need 112, so a full line lies between 80 and
  // 100.
  EXPECT_GT(s.width, 80);  // six characters of 16 points fill a line
  int lines = static_cast<int>(std::lround(s.height / line));
  EXPECT_GE(lines, 9);
  // One point of slack per line, since the height of several lines need not be an exact multiple
  // of the rounded single line height.
  EXPECT_NEAR(s.height, lines * line, lines);

  // A long Latin word is broken where it does not fit.
  geometry::Size word = TextMeasurer::sizeWithFont("Supercalifragilisticexpialidocious", font, {100, 1000});
  EXPECT_LE(word.width, 100);
  EXPECT_GT(word.height, line);
}

TEST(TextMeasurerTest, ZeroWidthIsUnboundedAndNewlinesBreak) {
  Font font = Font::systemFontOfSize(14);
  double line = TextMeasurer::lineHeight(font);
  geometry::Size one = TextMeasurer::sizeWithFont(kParagraph, font, {0, 0});
  EXPECT_EQ(one.height, line);
  // 59 characters at 14 points come to roughly 826, so a line above 600 shows that no wrapping
  // took place.
  EXPECT_GT(one.width, 600);
  geometry::Size two = TextMeasurer::sizeWithFont("宜\n忌", font, {0, 0});
  EXPECT_NEAR(two.height, 2 * line, 2);
  EXPECT_EQ(TextMeasurer::sizeWithFont("", font, {100, 100}), (geometry::Size{0, 0}));
  // Broken UTF-8 still measures, as one line with replacement marks.
  geometry::Size broken = TextMeasurer::sizeWithFont(std::string("ab\xff\xfe\xc3(体质"), font, {300, 100});
  // The bytes FF and FE never occur in UTF-8, and C3 lacks its second byte. The text being wider
  // than the same text without them shows that they are drawn as marks and not dropped.
  EXPECT_EQ(broken.height, line);
  EXPECT_GT(broken.width, TextMeasurer::sizeWithFont("ab(体质", font, {300, 100}).width);
}

// How many lines each mode keeps of a paragraph that needs many more.
struct CutCase {
  LineBreakMode mode;
  // 0 sets no limit of its own, so the height alone decides how many lines remain.
  int numberOfLines;
  double height;
  int expectedLines;
};

TEST(TextMeasurerTest, HeightAndLineLimitsCutTheParagraph) {
  Font font = Font::named("Helvetica Neue", 15);
  const double line = TextMeasurer::lineHeight(font);
  const CutCase cases[] = {
      {LineBreakMode::WordWrap, 2, 1000, 2},
      {LineBreakMode::WordWrap, 0, 2.5 * line, 2},
      {LineBreakMode::CharacterWrap, 3, 1000, 3},
      {LineBreakMode::Clip, 0, 1.5 * line, 1},
      {LineBreakMode::TruncateTail, 1, 1000, 1},
      {LineBreakMode::TruncateTail, 0, 3.2 * line, 3},
      {LineBreakMode::TruncateHead, 2, 1000, 2},
      {LineBreakMode::TruncateMiddle, 4, 2 * line + 1, 2},
      {LineBreakMode::TruncateTail, 0, 5, 1},  // less than a line still shows one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " lines " << c.numberOfLines
                                    << " height " << c.height);
    // At 15 points about ten characters fit into 150, so the 59 characters need at least six lines
    // and each case really cuts. Only whole lines are kept: a height of 2.5 lines gives 2.
    geometry::Size s = TextMeasurer::sizeWithFont(kParagraph, font, {150, c.height}, c.mode, c.numberOfLines);
    EXPECT_LE(s.width, 150);
    EXPECT_GT(s.width, 120);
    EXPECT_LE(s.height, c.expectedLines * line);
    // Allows one point of rounding per line and half a point more. With a line height of 22, two
    // lines must measure above 41.5 and at most 44.
    EXPECT_GT(s.height, c.expectedLines * line - c.expectedLines - 0.5);
  }
}

TEST(TextMeasurerTest, TailTruncationFitsOneLineOfAButtonTitle) {
  // A navigation button title: bold 13 within 100 × 30, tail truncation.
  Font font = Font::boldSystemFontOfSize(13);
  geometry::Size shortTitle = TextMeasurer::sizeWithFont("返回", font, {100, 30}, LineBreakMode::TruncateTail);
  geometry::Size longTitle =
      TextMeasurer::sizeWithFont("家人朋友管理和更多设置选项", font, {100, 30}, LineBreakMode::TruncateTail);
  // Two characters of 13 points make 26. The long title has 13 characters, about 169 points, and
  // so has to be cut to fit 100.
  EXPECT_NEAR(shortTitle.width, 26, 2);
  EXPECT_LE(longTitle.width, 100);
  EXPECT_GT(longTitle.width, 85);
  EXPECT_EQ(longTitle.height, TextMeasurer::lineHeight(font));
}

TEST(TextMeasurerTest, ConcurrentMeasuringAgreesWithSequential) {
  Font font = Font::named("Helvetica Neue", 15);
  std::vector<std::string> texts;
  // Takes 1 to 40 whole characters at 3 bytes each, so no character is split. The appended number
  // keeps texts of equal length different.
  for (int i = 0; i < 60; ++i) texts.push_back(kParagraph.substr(0, 3 * (i % 40 + 1)) + std::to_string(i));
  std::vector<geometry::Size> expected;
  TextEngine::shared().clearCache();
  for (const auto& t : texts) expected.push_back(TextMeasurer::sizeWithFont(t, font, {200, 1000}));
  // Cleared again so that the threads must fill the cache at the same time instead of merely
  // reading finished entries.
  TextEngine::shared().clearCache();

  // Sized before the threads start. Each thread appends only to its own entry, so the results need
  // no lock.
  std::vector<std::vector<geometry::Size>> results(4);
  std::vector<std::thread> threads;
  for (int k = 0; k < 4; ++k)
    threads.emplace_back([&, k] {
      for (std::size_t i = 0; i < texts.size(); ++i) {
        // The threads start at texts 0, 13, 26 and 39 and wrap around, so they work on different
        // texts at once while each still covers all 60.
        std::size_t j = (i + k * 13) % texts.size();
        results[k].push_back(TextMeasurer::sizeWithFont(texts[j], font, {200, 1000}));
        // Stopping early leaves this thread's list short or, on its last text, full; the length
        // check after the join reports a short list from the main thread.
        if (results[k].back() != expected[j]) return;
      }
    });
  for (auto& t : threads) t.join();
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(results[k].size(), texts.size()) << "thread " << k << " measured a different size";
  }
}

TEST(TextMeasurerTest, MeasuringStaysRightPastTheCacheCapacity) {
  Font font = Font::systemFontOfSize(12);
  geometry::Size first = TextMeasurer::sizeWithFont("第0行 宜出行", font, {300, 100});
  // Together with the first text this makes 4200 different strings, 104 more than the 4096 entries
  // allowed. The first text must give the same size again whether or not it is still cached.
  for (int i = 1; i < 4200; ++i) TextMeasurer::sizeWithFont("第" + std::to_string(i) + "行 宜出行", font, {300, 100});
  EXPECT_LE(TextEngine::shared().cachedCount(), 4096u);
  EXPECT_EQ(TextMeasurer::sizeWithFont("第0行 宜出行", font, {300, 100}), first);
}

// With no font installed at all, text still measures to sane sizes and draws without crashing.
// Fontconfig reads its configuration once per process, so this runs in a fresh child process.
TEST(TextMeasurerWithoutFontsTest, SizesStaySaneAndNothingCrashes) {
  // In this style the child starts the test program afresh and runs this test from the top, so
  // fontconfig has not yet read any configuration there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::filesystem::path conf = std::filesystem::temp_directory_path() / "tavemo-no-fonts.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  const char* saved = std::getenv("FONTCONFIG_FILE");
  // Copied into a string because the pointer from getenv may become invalid once setenv changes
  // the variable.
  const std::string previous = saved ? saved : "";
  ::setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  // Failed expectations in the child do not reach the parent, so the result travels as the exit
  // code: 0 only if each mode gave a height above 0 and up to 60 and a width of at most 150. A
  // crash while drawing would end the child by a signal and fail the check too.
  EXPECT_EXIT(
      {
        bool sane = true;
        const Font font = Font::systemFontOfSize(15);
        for (int mode = 0; mode <= static_cast<int>(LineBreakMode::TruncateMiddle); ++mode) {
          geometry::Size s = TextMeasurer::sizeWithFont(kParagraph, font, {150, 60}, static_cast<LineBreakMode>(mode));
          sane = sane && s.height > 0 && s.height <= 60 && s.width <= 150;
        }
        test::PixelSurface surface(320, 100, 2);
        surface.canvas().drawText(kParagraph, {0, 0, 320, 100}, font, geometry::Color::black());
        std::exit(sane ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  // Puts the variable back for later tests. One that was not set is removed, because an empty
  // value is not the same as none.
  if (saved) ::setenv("FONTCONFIG_FILE", previous.c_str(), 1);
  else ::unsetenv("FONTCONFIG_FILE");
  std::filesystem::remove(conf);
}

}  // namespace
}  // namespace platform::render
