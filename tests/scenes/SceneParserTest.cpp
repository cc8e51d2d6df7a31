/*
 * Feeds JSON guides to SceneParser and checks the scene, pages and rows that come out. Some tests
 * parse a whole document, while others hand one already parsed page or row to the lower-level
 * calls; rows come back as base pointers, so the tests downcast them to reach text, catalogue or
 * image fields. Problems with rows are read back from the shared Analytics log, under "-2001" for
 * content types and "-2003" for symbols. Because exact report counts are asserted, a test relies
 * on no reports being left over from an earlier one.
 */
#include "scenes/SceneParser.h"

#include <gtest/gtest.h>

#include "platform/foundation/Analytics.h"
#include "scenes/ScenePageIndex.h"
#include "scenes/ScenePageText.h"
#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

using platform::Analytics;

// A guide with a catalogue page (every content kind) and a goods-list page.
const char* const kGuide = R"({
  "sceneId": "s42", "sceneTitle": "春季养生", "rootGroupNum": "1",
  "groups": {"1": ["p1", "p2"], "2": ["p2"]},
  "needPageBounces": "YES", "needPageController": 1, "needPaging": true,
  "pages": {
    "p1": {
      "pageID": "801", "pageType": "1", "isNavigationBarHidden": false, "needScrollBar": "t",
      "headerImages": {"imgs": ["http://img.example/s42/head.jpg", "head2.png"], "height": 180,
                       "footerStyle": 2, "borderStyle": 1, "animationSpan": "3", "mask": "mask.png"},
      "contents": [
        {"contentType": 1, "content": "春生"},
        {"contentType": 101, "content": "早睡早起。"},
        {"contentType": 102, "content": "少酸多甘。"},
        {"contentType": 201, "content": "缩进的说明"},
        {"contentType": 301, "content": "饮食", "subContent": "春季宜食", "image": "http://img.example/s42/i.png",
         "targetGroupNum": "2", "targetGroupTitle": "饮食篇"},
        {"contentType": 10000, "content": "line"},
        {"contentType": 10001, "image": "pic.png", "imageWidth": "160", "imageHeight": 90},
        {"contentType": "10000", "content": "eof"}
      ],
      "ilike": {"isShow": true, "x": 12.5, "y": "40", "title": "赞"}
    },
    "p2": {"pageID": "802", "goodslist": [{"section": {"title": "蔬菜", "color": "g"},
                                           "items": [{"foodid": "7", "foodname": "菠菜", "tags": []}]}]}
  }
})";

// GoogleTest builds a new fixture for each test, so folder_ is constructed before the test body
// runs and destroyed after it.
class SceneParserTest : public ::testing::Test {
 protected:
  test::TestEnvironment folder_;
};

TEST_F(SceneParserTest, AGuideParsesIntoGroupsPagesAndEveryKindOfRow) {
  const auto scene = SceneParser::getSceneFromJsonString(kGuide);
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->sceneID, "s42");
  EXPECT_EQ(scene->sceneTitle, "春季养生");
  // Groups hold page keys such as "p1", not the pageID inside the page ("801"), and the order in
  // the document is kept.
  EXPECT_EQ(scene->pageKeysOfGroup(scene->rootGroupNum), (std::vector<std::string>{"p1", "p2"}));
  // The three flags are written as "YES", 1 and true, and each must read as true.
  EXPECT_TRUE(scene->needPageBounces && scene->needPageController && scene->needPaging);
  ASSERT_EQ(scene->pages.size(), 2u);

  const ScenePage& page = scene->pages.at("p1");
  EXPECT_EQ(page.sceneID, "s42");
  EXPECT_EQ(page.pageID, "801");
  // pageType arrives as the string "1" and still counts as a number. Page p2 has no pageType and
  // is not a content page, as checked further down.
  EXPECT_TRUE(page.isContentPage());
  EXPECT_FALSE(page.isNavigationBarHidden);
  EXPECT_TRUE(page.needScrollBar);
  ASSERT_EQ(page.headerImages.size(), 2u);
  // Header pictures become ordinary image rows of type 10001. Their height is the header's 180,
  // while the width of 320 appears nowhere in the document and comes from the code.
  for (const auto& header : page.headerImages) {
    EXPECT_EQ(header->getContentType(), 10001);
    EXPECT_EQ(header->sceneID, "s42");
    EXPECT_EQ(header->getSize(), (platform::geometry::Size{320, 180}));
  }
  EXPECT_EQ(page.headerImages[0]->imageName, "http://img.example/s42/head.jpg");
  EXPECT_EQ(page.headerHeight, 180);
  EXPECT_EQ(page.footerStyle, 2);
  EXPECT_EQ(page.borderStyle, 1);
  EXPECT_EQ(page.animationSpan, 3);
  EXPECT_EQ(page.mask, "mask.png");
  EXPECT_TRUE(page.iLikeIsShow);
  // Coordinates may be numbers or numeric strings: x is 12.5 and y is "40".
  EXPECT_EQ(page.iLikePosition, (platform::geometry::Point{12.5, 40}));
  EXPECT_EQ(page.iLikeTitle, "赞");

  std::vector<int> types;
  for (const auto& content : page.contents) types.push_back(content->getContentType());
  // Order matters here, because the checks below pick rows by index. The last row gives its type
  // as the string "10000" and must still be recognised.
  EXPECT_EQ(types, (std::vector<int>{1, 101, 102, 201, 301, 10000, 10001, 10000}));

  // Fonts and default paddings follow the kind of text.
  struct Style {
    const char* font;
    double size, top, bottom, left, right;
  };
  // One entry for each of the first four rows, in the order of types 1, 101, 102 and 201. The
  // values follow the field order of Style: font, size, top, bottom, left, right.
  const Style styles[] = {{"Helvetica Neue", 18, 0, 0, 0, 0},
                          {"Helvetica Neue", 15, 15, 15, 20, 20},
                          {"Arial-BoldMT", 15, 15, 15, 20, 20},
                          {"Helvetica Neue", 13, 0, 0, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    // The cast gives null if the row is of another class, and the ASSERT then ends the test before
    // the pointer is used.
    const auto* text = dynamic_cast<const ScenePageText*>(page.contents[i].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->sceneID, "s42");
    EXPECT_EQ(text->font, platform::render::Font::named(styles[i].font, styles[i].size)) << i;
    EXPECT_EQ(text->paddingTop, styles[i].top) << i;
    EXPECT_EQ(text->paddingBottom, styles[i].bottom) << i;
    EXPECT_EQ(text->paddingLeft, styles[i].left) << i;
    EXPECT_EQ(text->paddingRight, styles[i].right) << i;
  }
  EXPECT_EQ(page.contents[0]->description(), "type:<1>\tcontent:春生");

  const auto* index = dynamic_cast<const ScenePageIndex*>(page.contents[4].get());
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->font, platform::render::Font::named("Arial-BoldMT", 18));
  EXPECT_EQ(index->subContentFont, platform::render::Font::named("Helvetica Neue", 14));
  EXPECT_EQ(index->targetGroupNumber(), "2");
  EXPECT_EQ(index->description(), "type:<301>,content:饮食,subContent:春季宜食,target:2,饮食篇");
  // The target is optional: a plain text row has none, whereas the catalogue row above returns
  // "2".
  EXPECT_EQ(page.contents[0]->targetGroupNumber(), std::nullopt);

  const auto* line = dynamic_cast<const ScenePageImage*>(page.contents[5].get());
  const auto* picture = dynamic_cast<const ScenePageImage*>(page.contents[6].get());
  const auto* end = dynamic_cast<const ScenePageImage*>(page.contents[7].get());
  ASSERT_TRUE(line && picture && end);
  // Both symbol rows have type 10000, so it is the content that picks the picture: "line" gives
  // the separator and "eof" the end mark. The getImage checks then show that these names resolve
  // to real images.
  EXPECT_EQ(line->imageName, "separa_line.png");
  EXPECT_EQ(end->imageName, "sence_contents_EOF.png");
  EXPECT_NE(line->getImage(), nullptr);
  EXPECT_NE(end->getImage(), nullptr);
  EXPECT_EQ(picture->getSize(), (platform::geometry::Size{160, 90}));
  EXPECT_EQ(picture->description(), "type:<10001>\timageName:pic.png");

  const ScenePage& goods = scene->pages.at("p2");
  EXPECT_FALSE(goods.isContentPage());
  ASSERT_EQ(goods.goodsList.size(), 1u);
  // Goods entries stay as JSON values, so they are read by key and index rather than through typed
  // fields.
  EXPECT_EQ(goods.goodsList[0]["items"][0]["foodname"], "菠菜");
  EXPECT_TRUE(Analytics::shared().errors("-2001").empty());
  EXPECT_TRUE(Analytics::shared().errors("-2003").empty());
}

TEST_F(SceneParserTest, MissingValuesTakeTheirDefaults) {
  // Page "a" leaves every key out and page "b" gives an explicit null, which must act like a
  // missing key.
  const auto scene = SceneParser::getSceneFromJsonString(R"({"sceneId":"s1","pages":{"a":{},"b":{"isNavigationBarHidden":null}}})");
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->rootGroupNum, "");
  EXPECT_TRUE(scene->pageKeysOfGroup(scene->rootGroupNum).empty());
  EXPECT_FALSE(scene->needPageBounces || scene->needPageController || scene->needPaging);
  // A page built directly starts with this title, but a parsed page without "ilike" ends up with
  // an empty one, as the loop checks.
  EXPECT_EQ(ScenePage().iLikeTitle, "喜欢");
  for (const auto& key : {"a", "b"}) {
    const ScenePage& page = scene->pages.at(key);
    EXPECT_EQ(page.pageType, 0);
    EXPECT_FALSE(page.isContentPage());
    // This flag defaults to true, unlike the other page flags, so a null must not be read as
    // false.
    EXPECT_TRUE(page.isNavigationBarHidden) << key;
    EXPECT_FALSE(page.needScrollBar);
    EXPECT_FALSE(page.iLikeIsShow);
    EXPECT_EQ(page.iLikeTitle, "");  // the parser always takes the title from the document
    EXPECT_TRUE(page.headerImages.empty());
    EXPECT_TRUE(page.contents.empty());
    EXPECT_TRUE(page.goodsList.empty());
  }
}

TEST_F(SceneParserTest, GroupKeysAreStringsSoANumericRootOpensNothing) {
  const auto scene = SceneParser::getSceneFromJsonString(
      R"({"sceneId":"s","rootGroupNum":2,"groups":{"2":["a", 5, "b"],"3":"x"}})");
  ASSERT_TRUE(scene);
  // The number 2 is not turned into the key "2", although that group exists and the next check
  // finds it.
  EXPECT_TRUE(scene->pageKeysOfGroup(scene->rootGroupNum).empty());
  // The 5 is not a string, so it is dropped and its neighbours keep their order. Group "3" holds a
  // string instead of an array and therefore yields no pages.
  EXPECT_EQ(scene->pageKeysOfGroup("2"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(scene->pageKeysOfGroup("3").empty());
  // A root naming a group that does not exist still gives a scene, just with no pages to open. The
  // missing sceneId does not prevent parsing either.
  const auto unknownRoot = SceneParser::getSceneFromJsonString(R"({"rootGroupNum":"9","groups":{"1":["a"]}})");
  ASSERT_TRUE(unknownRoot);
  EXPECT_TRUE(unknownRoot->pageKeysOfGroup(unknownRoot->rootGroupNum).empty());
}

TEST_F(SceneParserTest, AnUnknownContentTypeIsReportedAndLeftOut) {
  const auto page = SceneParser::getScenePageFromDic(
      *parseJson(R"({"contents":[{"contentType":1,"content":"t"},{"contentType":999},"junk",
                                 {"contentType":101,"content":"p"}]})"),
      "s");
  // Four entries go in and two come out: type 999 and the bare string are dropped, and the valid
  // row after them is still parsed.
  ASSERT_EQ(page.contents.size(), 2u);
  EXPECT_EQ(page.contents[0]->getContentType(), 1);
  EXPECT_EQ(page.contents[1]->getContentType(), 101);
  const auto reports = Analytics::shared().errors("-2001");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].message, "Unkown Content Type:<999>!");
  // "junk" is not an object and so has no contentType, which is why it is reported as type 0.
  EXPECT_EQ(reports[1].message, "Unkown Content Type:<0>!");
}

TEST_F(SceneParserTest, AnUnknownSymbolStaysAsAnEmptyPictureRow) {
  const auto content = SceneParser::getContentFromDic(*parseJson(R"({"contentType":10000,"content":"star"})"), "s");
  ASSERT_NE(content, nullptr);
  // Type 10000 itself is known, so the row is kept. Only the symbol name fails to match, which
  // leaves the size at 0 by 0 and files the report under "-2003".
  EXPECT_EQ(content->getContentType(), 10000);
  EXPECT_EQ(content->getSize(), (platform::geometry::Size{0, 0}));
  const auto reports = Analytics::shared().errors("-2003");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].message, "Unkown symbol:<star>!");
}

TEST_F(SceneParserTest, CustomParagraphStyleReplacesPaddingsSizeAndWeight) {
  // Turning the custom style on without giving any values yields zeros, not the usual 15 and 20
  // paddings or size 15: the custom values replace the defaults rather than merging with them.
  const auto bare = SceneParser::getContentFromDic(*parseJson(R"({"contentType":101,"isCustomedStyle":true})"), "s");
  const auto* text = dynamic_cast<const ScenePageText*>(bare.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->paddingTop + text->paddingBottom + text->paddingLeft + text->paddingRight, 0);
  EXPECT_EQ(text->fontSize, 0);
  EXPECT_EQ(text->font, platform::render::Font::named("Helvetica Neue", 0));

  const auto styled = SceneParser::getContentFromDic(
      *parseJson(R"({"contentType":101,"isCustomedStyle":"Y","paddingTop":"4","paddingBottom":6,
                     "paddingLeft":8,"paddingRight":10,"fontSize":"16","isBold":1})"),
      "s");
  // text only borrows the row, so styled has to stay alive while it is used.
  text = dynamic_cast<const ScenePageText*>(styled.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->paddingTop, 4);
  EXPECT_EQ(text->paddingBottom, 6);
  EXPECT_EQ(text->paddingLeft, 8);
  EXPECT_EQ(text->paddingRight, 10);
  // The bold flag selects Arial-BoldMT for a type 101 paragraph, which otherwise uses Helvetica
  // Neue, and the size comes from the string "16".
  EXPECT_EQ(text->font, platform::render::Font::named("Arial-BoldMT", 16));

  // Not customised: the custom keys are ignored.
  const auto plain = SceneParser::getContentFromDic(*parseJson(R"({"contentType":102,"paddingTop":1,"fontSize":30})"), "s");
  text = dynamic_cast<const ScenePageText*>(plain.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->paddingTop, 15);
  EXPECT_EQ(text->font, platform::render::Font::named("Arial-BoldMT", 15));
}

TEST_F(SceneParserTest, ATextGivenAnotherTypeIsReportedAndGetsTheFallbackFont) {
  // The constructor itself files the report, so no parsing is needed to trigger it.
  ScenePageText text(7);
  EXPECT_EQ(text.font, platform::render::Font::named("Helvetica Neue", 8));
  EXPECT_EQ(text.getSize(), (platform::geometry::Size{0, 0}));
  ASSERT_EQ(Analytics::shared().errors("-2001").size(), 1u);
  EXPECT_EQ(Analytics::shared().errors("-2001")[0].message, "Unkown Content Type:<7>!");
  ScenePageIndex index;  // a catalogue entry's own type is no error
  EXPECT_EQ(Analytics::shared().errors("-2001").size(), 1u);
}

TEST_F(SceneParserTest, BadDocumentsGiveNoSceneAndNoCrash) {
  // Cutting the guide at half its byte length leaves its outer braces open.
  std::string truncated = kGuide;
  truncated.resize(truncated.size() / 2);
  const std::string deep(100000, '[');
  // The closing brace is left off on purpose, so this 10 MiB text first serves as a bad case and
  // is completed further down.
  std::string huge = R"({"sceneId":"big","sceneTitle":")" + std::string(10 * 1024 * 1024, 'x') + "\"";
  // These cover text that is not valid JSON, valid JSON whose top level is not an object, and an
  // empty object, which is refused as well.
  const std::string cases[] = {"", "{", "[]", "null", "\"guide\"", "42", "{}", "\xff\xfe{}", truncated, deep, huge};
  // The failure message shows only the first 20 bytes, since some cases are very long.
  for (const auto& text : cases) EXPECT_FALSE(SceneParser::getSceneFromJsonString(text)) << text.substr(0, 20);
  // With the brace added the same text parses, so size alone is no reason to refuse a document.
  huge += "}";
  const auto big = SceneParser::getSceneFromJsonString(huge);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->sceneTitle.size(), 10u * 1024 * 1024);
}

TEST_F(SceneParserTest, ADeeplyNestedGuideIsRefusedWhole) {
  // 200 KB of closed nesting inside an otherwise good page: copying it would overflow the stack.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The nesting sits under "goodslist", whose content is kept as JSON instead of being read into
  // fields.
  const std::string guide = R"({"sceneId":"s","pages":{"p":{"pageID":"p","goodslist":)" + deep + "}}}";
  EXPECT_FALSE(SceneParser::getSceneFromJsonString(guide));
  // The call that returns the raw dictionary must refuse it too, not just the one that builds a
  // scene.
  EXPECT_FALSE(SceneParser::getSceneDicFromJsonString(guide));
}

TEST_F(SceneParserTest, WrongTypesEverywhereKeepTheDefaults) {
  const auto scene = SceneParser::getSceneFromJsonString(R"({
    "sceneId": 5, "sceneTitle": ["t"], "groups": [1], "needPaging": {},
    "pages": {"bad": "page", "p": {"pageID": 3, "pageType": [1], "headerImages": [1], "contents": {"a": 1},
                                     "goodslist": {"x": 1}, "ilike": "yes", "needScrollBar": []},
              "q": {"headerImages": {"imgs": "a.png", "height": "x"},
                    "contents": [{"contentType": 10001, "image": 7, "imageWidth": "wide"},
                                 {"contentType": 301, "content": 1, "targetGroupNum": 2}]}}})");
  ASSERT_TRUE(scene);
  // Conversion does not go from number to string: sceneId 5 leaves the id empty, whereas numeric
  // strings are accepted for numbers.
  EXPECT_EQ(scene->sceneID, "");
  EXPECT_EQ(scene->sceneTitle, "");
  EXPECT_TRUE(scene->groups.empty());
  EXPECT_FALSE(scene->needPaging);
  // A page that is not an object gets no entry at all, while "p" is kept with its badly typed
  // fields at their defaults.
  EXPECT_EQ(scene->pages.count("bad"), 0u);
  const ScenePage& p = scene->pages.at("p");
  EXPECT_EQ(p.pageID, "");
  EXPECT_EQ(p.pageType, 0);
  EXPECT_TRUE(p.headerImages.empty() && p.contents.empty() && p.goodsList.empty());
  EXPECT_FALSE(p.iLikeIsShow || p.needScrollBar);
  const ScenePage& q = scene->pages.at("q");
  // "imgs" must be an array; a single string is not taken as a list of one.
  EXPECT_TRUE(q.headerImages.empty());
  EXPECT_EQ(q.headerHeight, 0);
  // Both types are known, so the rows survive and only their badly typed fields fall back.
  ASSERT_EQ(q.contents.size(), 2u);
  EXPECT_EQ(q.contents[0]->getSize(), (platform::geometry::Size{0, 0}));
  // A numeric targetGroupNum counts as no target, in line with group keys being strings.
  EXPECT_EQ(q.contents[1]->targetGroupNumber(), std::nullopt);
}

}  // namespace
}  // namespace tavemo
