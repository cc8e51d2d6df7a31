#include "platform/render/HtmlNesting.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/render/HtmlContainer.h"

namespace platform::render {
namespace {

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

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
      // As the tokenizer reads them: "/>" closes nothing in HTML, "<!-->" is a whole comment,
      // a quote inside a name opens no string, and in SVG a title holds elements and "/>" closes.
      {"<div/><div/><div/>x", "<div/><div/>x"},
      {"<!--><div><div><div>x", "<!--><div><div>x"},
      {"<div'><div'><div'>x", "<div'><div'>x"},
      {"<svg><title><g><g>x", "<svg><title>x"},
      {"<svg><g/><g/><rect/></svg><div><div>x", "<svg><g/><g/><rect/></svg><div><div>x"},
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

// Each of these once reached the page engine ten thousand levels deep.
TEST(HtmlNestingTest, HostilePagesAreLaidOutWithinTheDepth) {
  const struct {
    std::string html;
    bool textAfterShows;  // text inside an SVG title is not shown
  } pages[] = {
      {repeated("<div/>", 10000), true},
      {"<!-->" + repeated("<div>", 10000), true},
      {repeated("<div'>", 10000), true},
      {"<svg><title>" + repeated("<g>", 10000), false},
      // The scan takes "</span>" to close the <div> in it; the parser leaves both open, so
      // only the tree's own limit holds this one.
      {repeated("<span><div></span>", 3000), true},
  };
  for (const auto& p : pages) {
    HtmlContainer page("开头" + p.html + "底部", "");
    page.layout(320, 480);
    // <html>, <body>, the limit's room for what the scan cannot see, and the text.
    EXPECT_LE(page.depth(), 2 * kMaxHtmlNesting + 3) << p.html.substr(0, 40);
    const std::string text = page.textIn({0, 0, 320, page.height() + 1});
    EXPECT_TRUE(text.starts_with("开头")) << p.html.substr(0, 40);
    EXPECT_EQ(text.find("底部") != std::string::npos, p.textAfterShows) << p.html.substr(0, 40);
  }
}

TEST(HtmlNestingTest, ATreeWrittenOutAgainShowsWhatItShowedWithinTheDepth) {
  // Deep enough for a limit of 8 to cut the parsed tree and write it out again, not for the
  // usual limit.
  const std::string page =
      "<!DOCTYPE html><body><p>前</p><pre>\n\n缩进</pre><a href=\"/a?b=1&amp;c=&quot;2&quot;\">链接</a>"
      "<script>if (a < b) {}</script><p title='x\"y'>段落 &lt;b&gt; &amp;</p><svg><rect width=\"1\"/></svg>"
      "<textarea>\n<b>不是标签</b></textarea>" +
      repeated("<span><div></span>", 300) + "底部";
  const std::string limited = limitHtmlNesting(page, 8);
  EXPECT_GT(parsedHtmlDepth(page), 300);
  EXPECT_LE(parsedHtmlDepth(limited), 2 * 8 + 2);
  HtmlContainer original(page, ""), rewritten(limited, "");
  for (HtmlContainer* c : {&original, &rewritten}) c->layout(320, 480);
  const std::string text = rewritten.textIn({0, 0, 320, rewritten.height() + 1});
  EXPECT_EQ(text, original.textIn({0, 0, 320, original.height() + 1}));
  EXPECT_NE(text.find("段落 <b> &"), std::string::npos) << text;
  EXPECT_NE(text.find("底部"), std::string::npos) << text;
  EXPECT_EQ(text.find("if (a"), std::string::npos) << text;
  ASSERT_EQ(rewritten.links().size(), 1u);
  EXPECT_EQ(rewritten.links()[0].href, "/a?b=1&c=\"2\"");
  ASSERT_EQ(rewritten.formFields().size(), 1u);
  EXPECT_EQ(rewritten.formFields()[0].value, original.formFields()[0].value);
  EXPECT_TRUE(limited.starts_with("<!DOCTYPE html>"));
}

}  // namespace
}  // namespace platform::render
