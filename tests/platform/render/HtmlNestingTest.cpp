#include "platform/render/HtmlNesting.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/render/HtmlContainer.h"

namespace platform::render {
namespace {

TEST(HtmlNestingTest, TagsBeyondTheDepthAreLeftOutWithTheirEndTagsAndTheirTextStays) {
  struct Case {
    std::string html, limited;
  };
  const Case cases[] = {
      {"<div><div><div>x</div></div></div>y", "<div><div>x</div></div>y"},
      {"<b><i><u>x", "<b><i>x"},
      // Elements without content or closed by their next sibling do not nest.
      {"<div><div><br><img src=a.png><p>a<p>b<li>c</div></div>", "<div><div><br><img src=a.png><p>a<p>b<li>c</div></div>"},
      // An end tag closes what was opened inside it; stray end tags stay for the parser.
      {"<div><span>a</div><div>b</div></span>", "<div><span>a</div><div>b</div></span>"},
      // Scripts, comments, doctypes and quoted ">" are not tags.
      {"<!DOCTYPE html><!-- <div><div> --><div><script>if (a<b) s = '<div><div>';</script></div>",
       "<!DOCTYPE html><!-- <div><div> --><div><script>if (a<b) s = '<div><div>';</script></div>"},
      {"<div title='a>b'><div><div>x</div></div></div>", "<div title='a>b'><div>x</div></div>"},
      {"a < b <3 <", "a < b <3 <"},
  };
  for (const auto& c : cases) EXPECT_EQ(limitHtmlNesting(c.html, 2), c.limited) << c.html;
}

TEST(HtmlNestingTest, AVeryDeepPageStillLaysOutWithItsText) {
  // Unbounded, twenty thousand unclosed elements take the parser minutes and gigabytes.
  std::string html;
  for (int i = 0; i < 20000; ++i) html += i % 2 ? "<div>" : "<span>";
  html += "底部";
  HtmlContainer page(html, "");
  page.layout(320, 480);
  EXPECT_NE(page.textIn({0, 0, 320, page.height() + 1}).find("底部"), std::string::npos);
}

}  // namespace
}  // namespace platform::render
