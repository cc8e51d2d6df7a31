/*
 * Loads small HTML pages into an HtmlContainer and checks what comes out of layout, painting, text
 * extraction and form listing. Each page is laid out at a width of 320 before its height, text,
 * fields or pixels are read, since those are results of the layout. Painted results go to a
 * PixelSurface and are sampled by colour at points worked out by hand from the CSS lengths, so
 * changing a length in the markup means recomputing the points below it.
 */
#include "platform/render/HtmlContainer.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include "tests/platform/render/PixelSurface.h"

namespace platform::render {
namespace {

// Gives back a one-colour picture at scale 1. The cairo context goes before the surface is
// wrapped, and the local surface reference is dropped once the image exists, so callers have only
// the returned pointer to manage.
std::shared_ptr<Image> solid(int width, int height, double r, double g, double b) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, r, g, b);
  cairo_paint(cr);
  cairo_destroy(cr);
  auto image = Image::fromSurface(surface, 1);
  cairo_surface_destroy(surface);
  return image;
}

// Dark pixels (text ink) inside the rectangle, in points.
int inkIn(test::PixelSurface& pixels, const geometry::Rect& r) {
  // Samples are taken every half point, so the result is a number of samples, not an area: 60 × 30
  // points give 120 × 60 = 7200 of them. The right and bottom edges are left out.
  int count = 0;
  for (double y = r.y; y < r.maxY(); y += 0.5)
    for (double x = r.x; x < r.maxX(); x += 0.5)
      if (pixels.at(x, y).near(0, 0, 0, 100)) ++count;
  return count;
}

TEST(HtmlContainerTest, PaintsBackgroundsRoundedBordersPicturesAndText) {
  HtmlContainer page(R"(<body style="margin: 0">
      <div style="width: 100px; height: 40px; background-color: #ff0000; border: 4px solid #0000ff; border-radius: 20px"></div>
      <img src="p.png" style="display: block; width: 20px; height: 10px">
      <p style="margin: 0; font-size: 20px; line-height: 30px; color: #000">字字字</p>
      <p style="margin: 0; font-size: 20px; line-height: 30px; color: #000; display: none">隐藏</p>
      </body>)",
                     "http://pictures.example/page/");
  // The relative source is resolved against the page's address, and the picture is later handed in
  // under that same absolute address.
  EXPECT_EQ(page.takeImageRequests(), std::vector<std::string>{"http://pictures.example/page/p.png"});
  page.setImage("http://pictures.example/page/p.png", solid(2, 1, 0, 1, 0));
  page.layout(320, 480);
  // The box is 40 plus two 4-pixel borders, then come the 10-pixel picture and one 30-pixel line;
  // the undisplayed paragraph adds nothing. So the picture spans y 48 to 58 and the text 58 to 88.
  EXPECT_EQ(page.height(), 48 + 10 + 30);

  test::PixelSurface pixels(320, 120, 2);
  page.draw(pixels.canvas(), {0, 0, 320, 120});
  EXPECT_TRUE(pixels.at(54, 24).near(255, 0, 0)) << "background";
  EXPECT_TRUE(pixels.at(1.5, 24).near(0, 0, 255)) << "left border";
  EXPECT_TRUE(pixels.at(54, 46).near(0, 0, 255)) << "bottom border";
  // The corner's circle has its centre at (20, 20) and radius 20; (1, 1) is about 26.9 away from
  // it, so the page shows through.
  EXPECT_TRUE(pixels.at(1, 1).near(255, 255, 255)) << "outside the rounded corner";
  EXPECT_TRUE(pixels.at(10, 53).near(0, 255, 0)) << "picture scaled to its box";
  EXPECT_TRUE(pixels.at(25, 53).near(255, 255, 255)) << "right of the picture";
  // Three characters of 20 points: ink in their box, none right of them or below the page.
  EXPECT_GT(inkIn(pixels, {0, 58, 60, 30}), 50);
  EXPECT_EQ(inkIn(pixels, {62, 58, 100, 30}), 0);
  EXPECT_EQ(inkIn(pixels, {0, 90, 320, 30}), 0);
}

TEST(HtmlContainerTest, BrokenMarkupAndBytesStillMakeAPage) {
  // Unclosed tags, a stray end tag, bytes that are not UTF-8 and an unknown element.
  HtmlContainer page("<div><p>未闭合<b>粗体</i>\xff\xfe<blink>闪</blink></div></span>", "");
  page.layout(320, 480);
  EXPECT_GT(page.height(), 0);
  const std::string text = page.textIn({0, 0, 320, 480});
  // The match runs across the start of the bold element, so no space or break may be put between
  // the two pieces.
  EXPECT_NE(text.find("未闭合粗体"), std::string::npos) << text;
  EXPECT_NE(text.find("闪"), std::string::npos) << text;
  test::PixelSurface pixels(320, 100, 1);
  page.draw(pixels.canvas(), {0, 0, 320, 100});

  HtmlContainer empty("", "");
  empty.layout(320, 0);
  EXPECT_EQ(empty.textIn({0, 0, 320, 480}), "");
  EXPECT_EQ(empty.bodyScrollHeight(480), 480);  // no doctype: at least the viewport
}

TEST(HtmlContainerTest, LengthsNearTheIntLimitAreMeasuredWithoutOverflow) {
  // A border and padding near 2^31 px used to wrap the height measured from them (under the
  // sanitizers: a signed overflow).
  for (const char* style : {"border-bottom:2147483000px solid", "padding-bottom:2147483000px;border-bottom:2147483000px solid",
                            "margin-top:-2147483000px;border-top:2147483000px solid"}) {
    // 2147483000 is only 647 below the largest 32-bit int. In the second style padding and border
    // add up to 4294966000, well past it, while in the third a negative margin offsets the border.
    HtmlContainer page(std::string("<body style='margin:0'><div style='") + style + "'>x</div><a href=/b>b</a>", "");
    page.layout(320, 480);
    EXPECT_GE(page.height(), 0) << style;
    EXPECT_LE(page.height(), 1e8) << style;
    EXPECT_GE(page.bodyOffsetHeight(), 0) << style;
    // The results of these three calls are ignored; they run so that their own arithmetic on the
    // huge lengths is exercised too.
    page.textIn({0, 0, 320, 480});
    page.links();
    page.anchorTop("x");
  }
  HtmlContainer tall("<div style='border-bottom:2147483000px solid'>x</div>", "");
  tall.layout(320, 480);
  // With the upper bound above, this checks that a huge border is cut down but still leaves a very
  // tall page.
  EXPECT_GE(tall.height(), 1e6);
}


TEST(HtmlContainerTest, FormControlsAreBoxesOfTheirOwnSizeListedInDocumentOrder) {
  HtmlContainer page(R"(<body style="margin: 0; font-size: 16px">
      <form method="Post" action="/send"><input type="HIDDEN" name="sig" value="a&amp;b">
      <input type="text" name="who" size="10" placeholder="名字" style="font-size: 14px"><br>
      <textarea name="text" rows="3" cols="30" style="display: block; width: 100%; box-sizing: border-box"><b>原样</b> 文字</textarea>
      <input type="checkbox" name="tick"><input type="submit" value="发送" disabled><button type="button">不提交</button>
      </form><input name="loose"><form><button name="b" value="2"> 好 的 </button></form></body>)",
                     "");
  page.layout(320, 480);
  const auto forms = page.forms();
  ASSERT_EQ(forms.size(), 2u);
  // The method is lowercased from "Post"; the second form shows the defaults, "get" and an empty
  // action.
  EXPECT_EQ(forms[0].method, "post");
  EXPECT_EQ(forms[0].action, "/send");
  EXPECT_EQ(forms[1].method, "get");
  EXPECT_EQ(forms[1].action, "");

  const auto fields = page.formFields();
  struct Expected {
    // Index into the list of forms, or -1 for a control outside any form.
    int form;
    HtmlFieldKind kind;
    std::string name, value, label;
    bool disabled;
  };
  // The checkbox and the plain button are absent. Entities are decoded in attribute values, text
  // area content keeps its markup, and a button without a type counts as a submit button with its
  // label trimmed.
  const Expected expected[] = {
      {0, HtmlFieldKind::Hidden, "sig", "a&b", "", false},
      {0, HtmlFieldKind::Text, "who", "", "", false},
      {0, HtmlFieldKind::TextArea, "text", "<b>原样</b> 文字", "", false},
      {0, HtmlFieldKind::Submit, "", "发送", "发送", true},
      {-1, HtmlFieldKind::Text, "loose", "", "", false},
      {1, HtmlFieldKind::Submit, "b", "2", "好 的", false},
  };
  // Must stop the test on a mismatch, because the loop indexes the expected array by the number of
  // fields found.
  ASSERT_EQ(fields.size(), std::size(expected));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto& f = fields[i];
    const auto& e = expected[i];
    EXPECT_EQ(f.form, e.form) << i;
    EXPECT_EQ(f.kind, e.kind) << i;
    EXPECT_EQ(f.name, e.name) << i;
    EXPECT_EQ(f.value, e.value) << i;
    EXPECT_EQ(f.label, e.label) << i;
    EXPECT_EQ(f.disabled, e.disabled) << i;
  }
  EXPECT_EQ(fields[1].placeholder, "名字");
  EXPECT_EQ(fields[1].fontSize, 14);

  // Hidden: no box. The input: "size" characters of half an em, inside its border and padding.
  EXPECT_EQ(fields[0].frame.width, 0);
  const geometry::Rect input = fields[1].frame;
  // Half of the 14-pixel font size for each of 10 characters: 70. The frame is the content box, so
  // it starts after 1 of border and 3 of padding.
  EXPECT_EQ(input.width, 10 * 7);
  EXPECT_EQ(input.x, 1 + 3);
  // The text area spans the line, border and padding inside its width; three rows high.
  const geometry::Rect area = fields[2].frame;
  EXPECT_EQ(area.x, 4);
  EXPECT_EQ(area.width, 320 - 8);
  EXPECT_GT(area.y, input.maxY());
  EXPECT_NEAR(area.height, 3 * fields[1].frame.height, 3);

  // Borders are drawn, a text area's markup is not, a button's label is.
  const std::string text = page.textIn({0, 0, 320, 480});
  EXPECT_EQ(text.find("原样"), std::string::npos) << text;
  EXPECT_NE(text.find("发送"), std::string::npos) << text;
  test::PixelSurface pixels(320, 200, 1);
  page.draw(pixels.canvas(), {0, 0, 320, 200});
  // The content starts at x = 4, so this samples x = 0.5, within the one-pixel border.
  EXPECT_FALSE(pixels.at(input.x - 3.5, input.y + input.height / 2).near(255, 255, 255)) << "the input's left border";
  EXPECT_TRUE(pixels.at(input.x + 5, input.y + input.height / 2).near(255, 255, 255)) << "inside the input";
  const geometry::Rect send = fields[3].frame;
  EXPECT_GT(inkIn(pixels, send), 10) << "the button's label";
}

}  // namespace
}  // namespace platform::render
