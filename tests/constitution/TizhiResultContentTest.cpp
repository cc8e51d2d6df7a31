// What the result screen shows: the sentence, the section texts and the picture strip.

#include "constitution/TizhiResultContent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavemo {
namespace {

using Codes = std::vector<std::string>;

// Builds a result by hand without the analyzer, so a test can combine any type with any lists,
// even unknown codes. Scores and description keep their defaults, and youxian simply repeats the
// type.
TizhiAnalyzeResult resultOf(const std::string& tizhi, const std::string& gender, Codes jianyou = {},
                            Codes qingxiang = {}) {
  TizhiAnalyzeResult result;
  result.tizhi = tizhi;
  result.youxian = tizhi;
  result.gender = gender;
  result.jianyou = std::move(jianyou);
  result.qingxiang = std::move(qingxiang);
  return result;
}

TEST(TizhiResultContentTest, SentenceNamesCompanionsThenTendencies) {
  struct Case {
    Codes jianyou, qingxiang;
    const char* sentence;
  };
  // Each name gets 质, names are joined with 、 and each part ends in 。; an empty list drops its
  // whole part, lead word included.
  const Case cases[] = {
      {{"B", "C"}, {"E"}, "兼有气虚质、阳虚质。倾向痰湿质。"},
      {{}, {}, ""},
      {{"I"}, {}, "兼有特禀质。"},
      {{}, {"D", "H"}, "倾向阴虚质、气郁质。"},
      // Codes without a name are left out; nothing known leaves the part empty.
      {{"X"}, {"N", "F"}, "倾向湿热质。"},
  };
  for (const Case& c : cases) {
    TizhiResultContent content(resultOf("G", "1", c.jianyou, c.qingxiang));
    EXPECT_EQ(content.jyqxText(), c.sentence);
  }
}

TEST(TizhiResultContentTest, StripHoldsThePicturesOfTypeAndGender) {
  TizhiResultContent content(resultOf("H", "2"));
  std::vector<std::string> names = content.pictureNames();
  // A picture name is the type, the gender and a number counted from 1, so "H210.jpg" is picture
  // 10 of H for gender 2.
  ASSERT_EQ(names.size(), 11u);
  EXPECT_EQ(names.front(), "H21.jpg");
  EXPECT_EQ(names[9], "H210.jpg");
  EXPECT_EQ(names.back(), "H211.jpg");
  // Each picture takes 165 with its gap, and the gap of 15 after the last is dropped: 11 * 165 -
  // 15 = 1800.
  EXPECT_EQ(content.stripContentWidth(), 1800);
  EXPECT_EQ(content.tagPictureName(), "tizhiHTag.png");

  TizhiResultContent male(resultOf("A", "1"));
  EXPECT_EQ(male.pictureNames(), (std::vector<std::string>{"A11.jpg", "A12.jpg", "A13.jpg", "A14.jpg", "A15.jpg",
                                                           "A16.jpg"}));
  EXPECT_EQ(male.stripContentWidth(), 6 * 165 - 15);
}

TEST(TizhiResultContentTest, PictureCountsPerTypeAndGender) {
  struct Case {
    const char* key;
    int count;
  };
  // The key is exactly one type letter and one gender digit. Shorter or longer keys such as "A" or
  // "A12", and unknown ones, count 0 pictures.
  for (const Case& c : {Case{"A1", 6}, Case{"A2", 7}, Case{"C1", 8}, Case{"C2", 7}, Case{"H1", 10}, Case{"H2", 11},
                        Case{"I2", 8}, Case{"N1", 0}, Case{"A0", 0}, Case{"A", 0}, Case{"", 0}, Case{"A12", 0}})
    EXPECT_EQ(TizhiResultContent::imgNums(c.key), c.count) << c.key;

  // An unknown type yields empty content throughout. The width must be 0, not the -15 that the
  // formula would give for no pictures.
  TizhiResultContent unknown(resultOf("N", "1"));
  EXPECT_TRUE(unknown.pictureNames().empty());
  EXPECT_EQ(unknown.stripContentWidth(), 0);
  EXPECT_EQ(unknown.tagPictureName(), std::nullopt);
  EXPECT_TRUE(unknown.tizhiDesc().empty());
  EXPECT_EQ(unknown.sectionText(0), "");
}

TEST(TizhiResultContentTest, LastSectionSetsSubHeadingsApart) {
  TizhiResultContent content(resultOf("A", "1"));
  ASSERT_EQ(content.tizhiDesc().size(), 5u);
  EXPECT_EQ(content.tizhiDesc()[4].title, "想改善，这么办！");
  // Headings carry no dash and, except for the first, have an empty line before them. Other
  // paragraphs get "- ", and no line break follows the last one.
  EXPECT_EQ(content.sectionText(4),
            "饮食有原则：\n"
            "- 忌食生冷，多吃温热：冷饮尽量不吃，冰箱里刚拿出来的食物，要放到室温再吃。\n"
            "- 五味调和，荤素搭配，选择当地、当季出产的食物为主。\n"
            "\n避寒就温：\n"
            "- 空调要远离，尤其在出汗的时候。每晚温热的水泡脚。\n"
            "\n保持有规律的适度运动：\n"
            "- 每天 30—45 分钟的适度运动，避免大汗淋漓和过长时间的运动。\n"
            "\n不熬夜：\n"
            "- 23点前睡觉是底线。子夜是养阳的最佳时机。");
  EXPECT_TRUE(content.sectionText(2).starts_with("- 出生于长寿家庭。\n- 父母善于养生。"));
  // Five sections have the indexes 0 to 4, so 5 is just past the end and gives the empty text.
  EXPECT_EQ(content.sectionText(5), "");
}

TEST(TizhiResultContentTest, SubHeadingRuleHoldsOnlyInTheLastSection) {
  // A section other than the last keeps the dash even on a paragraph ending in "：".
  for (const char* gender : {"1", "2"}) {
    for (char code : std::string("ABCDEFGHI")) {
      TizhiResultContent content(resultOf(std::string(1, code), gender));
      ASSERT_EQ(content.tizhiDesc().size(), 5u) << code << gender;
      // Covers the four sections before the last, for every type and both genders. An empty line
      // there would mean that the heading rule had been applied to them.
      for (std::size_t section = 0; section < 4; ++section) {
        const std::string text = content.sectionText(section);
        EXPECT_TRUE(text.starts_with("- ")) << code << gender << section;
        EXPECT_EQ(text.find("\n\n"), std::string::npos) << code << gender << section;
      }
    }
  }
}

TEST(TizhiResultContentTest, StoredScoresAreReclassified) {
  // Only the score text and the gender go in; type, description and sections are worked out again
  // from them.
  TizhiResultContent content = TizhiResultContent::fromStringScores("A:75,B:0,C:0,D:0,E:0,F:0,G:0,H:0,I:0", 1);
  EXPECT_EQ(content.result().tizhi, "A");
  EXPECT_EQ(content.result().description, "平和体质是一种身心和谐的表现，努力保持吧");
  EXPECT_EQ(content.jyqxText(), "");
  ASSERT_EQ(content.tizhiDesc().size(), 5u);
  EXPECT_EQ(content.tizhiDesc()[0].title, "平和质，是什么意思？");
  EXPECT_EQ(content.pictureNames().size(), 6u);

  // H stands before A in this text, so the scores must be matched by their letters and not by
  // position.
  TizhiResultContent shuffled = TizhiResultContent::fromStringScores("H:57.14,A:25,B:0,C:0,D:0,E:0,F:0,G:0,I:0", 1);
  EXPECT_EQ(shuffled.result().tizhi, "H");
  // The titles for the two genders differ by one character, which shows whose text was chosen:
  // this one belongs to gender 1, the one below to gender 2.
  EXPECT_EQ(shuffled.tizhiDesc()[0].title, "气郁，究竟是什意思？");
  TizhiResultContent female = TizhiResultContent::fromStringScores("H:57.14,A:25,B:0,C:0,D:0,E:0,F:0,G:0,I:0", 2);
  EXPECT_EQ(female.tizhiDesc()[0].title, "气郁，究竟是什么意思？");
  EXPECT_EQ(female.pictureNames().size(), 11u);
}

TEST(TizhiResultContentTest, MalformedScoresGiveAnEmptyResult) {
  // The third text has nine entries but X in place of I, so counting entries isn't enough to
  // accept it.
  for (const char* bad : {"", "A:75", "A:75,B:0,C:0,D:0,E:0,F:0,G:0,H:0,X:0", "garbage"}) {
    TizhiResultContent content = TizhiResultContent::fromStringScores(bad, 1);
    // A refused text still gives a content object with an empty type, and its sections, pictures,
    // tag and sentence are all empty or absent.
    EXPECT_EQ(content.result().tizhi, "") << bad;
    EXPECT_TRUE(content.tizhiDesc().empty()) << bad;
    EXPECT_TRUE(content.pictureNames().empty()) << bad;
    EXPECT_EQ(content.tagPictureName(), std::nullopt) << bad;
    EXPECT_EQ(content.jyqxText(), "") << bad;
  }
}

}  // namespace
}  // namespace tavemo
