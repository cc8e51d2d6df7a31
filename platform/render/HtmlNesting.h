#pragma once
// Bounds how deeply a page's elements nest before the page engine sees it. The parser and
// the layout take time and memory that grow with the square of the depth (ten thousand
// unclosed <div>: seconds and most of a gigabyte), so a malformed page could freeze the app.
// Tags that would nest deeper than the limit are left out, with their end tags; their text
// stays, as a browser flattens such trees.

#include <string>
#include <string_view>

namespace platform::render {

inline constexpr int kMaxHtmlNesting = 512;

std::string limitHtmlNesting(std::string_view html, int maxDepth = kMaxHtmlNesting);

}  // namespace platform::render
