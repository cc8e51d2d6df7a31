#pragma once
// Bounds how deeply a page's elements nest before the page engine sees it. The parser and
// the layout take time and memory that grow with the square of the depth (ten thousand
// unclosed <div>: seconds and most of a gigabyte), so a malformed page could freeze the app.
//
// Two passes. A scan that follows the tokenizer (comments, quoted attribute values, raw
// text, foreign content) leaves out tags that would nest deeper than the limit, with their
// end tags; their text stays, as a browser flattens such trees. The scan cannot know every
// tree-building rule, so the result is then parsed by the same parser the page engine uses:
// should its tree still be too deep, elements below the limit are replaced by their text and
// the tree is written out again. The page engine therefore never builds a deeper tree.

#include <string>
#include <string_view>

namespace platform::render {

inline constexpr int kMaxHtmlNesting = 512;

std::string limitHtmlNesting(std::string_view html, int maxDepth = kMaxHtmlNesting);

// How deeply the elements of this page nest as the page engine's parser builds them (the
// implied <html> counts 1, its <body> 2).
int parsedHtmlDepth(std::string_view html);

}  // namespace platform::render
