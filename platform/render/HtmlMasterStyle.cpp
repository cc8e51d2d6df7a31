/*
 * Hands out one constant piece of CSS text that sets display modes, margins, fonts, lists, tables
 * and form boxes for plain HTML elements. The text is a string literal, so the pointer stays valid
 * as long as the program runs, the caller frees nothing, and a call does no work. Nothing here
 * parses the rules, and the C++ compiler sees them as plain text, so a slip in the CSS does not
 * stop the build.
 */
#include "platform/render/HtmlMasterStyle.h"

namespace platform::render {

// Close to a browser's defaults for the elements pages use, so a page measures about as it
// does in a browser: body margin 8px, headings and paragraphs with their em margins.
const char* htmlMasterStyleSheet() {
  // Order matters between rules of equal weight, where the later one wins: figure first gets "1em
  // 0" and then its 40px sides, and swapped, the sides would fall back to 0. Nested lists rely on
  // weight instead: "ul ul ul" outweighs "ul ul", so a third level gets squares. Margins in em
  // count from the element's own font size: under a 16px parent an h1 is 32px high with margins of
  // about 21px. The raw string needs no escapes for quotes or brackets, and ends at the delimiter
  // word css after a closing bracket.
  return R"css(
html { display: block; position: relative; }
head, script, style, title, meta, link, base, noscript, template, area, param { display: none; }
body { display: block; margin: 8px; }

address, article, aside, blockquote, center, dd, details, dialog, dir, div, dl, dt, fieldset,
figcaption, figure, footer, form, header, hgroup, legend, main, menu, nav, ol, p, pre, section,
summary, ul, h1, h2, h3, h4, h5, h6, hr { display: block; }

h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { font-size: 1em; margin: 1.33em 0; font-weight: bold; }
h5 { font-size: 0.83em; margin: 1.67em 0; font-weight: bold; }
h6 { font-size: 0.67em; margin: 2.33em 0; font-weight: bold; }
p, dl, figure { margin: 1em 0; }
figure { margin-left: 40px; margin-right: 40px; }
blockquote { margin: 1em 40px; }
center { text-align: center; }
address, cite, dfn, em, i, var { font-style: italic; }
b, strong, th, dt { font-weight: bold; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: 0.83em; }
big { font-size: 1.2em; }
sub { vertical-align: sub; font-size: 0.83em; }
sup { vertical-align: super; font-size: 0.83em; }
pre, xmp, plaintext, listing { white-space: pre; margin: 1em 0; }
nobr { white-space: nowrap; }
br { display: block; }

ul, ol, menu, dir { margin: 1em 0; padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul, ul menu, ol menu { list-style-type: circle; }
ul ul ul, ol ul ul, ul ol ul, ol ol ul { list-style-type: square; }
ul ul, ul ol, ol ul, ol ol { margin-top: 0; margin-bottom: 0; }
li { display: list-item; }
dd { margin-left: 40px; }

a[href] { color: #0000ee; text-decoration: underline; cursor: pointer; }
mark { background-color: #ffff00; color: #000000; }
img { border: 0; }
hr { height: 0; margin: 0.5em 0; border-top: 1px solid #9a9a9a; border-bottom: 1px solid #eeeeee; }

table { display: table; border-collapse: separate; border-spacing: 2px; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
col { display: table-column; }
colgroup { display: table-column-group; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
table[border] td, table[border] th { border: 1px solid #808080; }
table[border] { border: 1px solid #808080; }

input, textarea, select, button { display: inline-block; font-size: 14px; }
input, textarea { border: 1px solid #a0a0a0; padding: 2px 3px; background-color: #ffffff; color: #000000; }
button, input[type="submit"] { border: 1px solid #a0a0a0; border-radius: 3px; padding: 3px 10px;
                               background-color: #efefef; color: #000000; text-align: center; }
)css";
}

}  // namespace platform::render
