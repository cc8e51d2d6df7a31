#pragma once
// The build's check of the daily board (content/board/items.json) against the rule table
// (content/rules/): every item tagged as its words say it must be (a table of name and text
// patterns of its own, not the items' tags), no text that promises a cure or names a dose,
// a sweep over every type × disease × solar term, hour and person finding no 宜 item offered
// against the table, judged by its tags and by what its words imply; and the guides' goods,
// each a known food, a type's own guide listing only what that type may be offered.

#include <filesystem>
#include <string>
#include <vector>

namespace tavemo::tools {

// Every fault found, one line each; empty when the content holds.
std::vector<std::string> checkBoardContent(const std::filesystem::path& contentDir);

}  // namespace tavemo::tools
