#pragma once
// The daily board's 宜 and 忌 items (content/board/items.json), each with the conditions
// under which it may be shown; content/board/README.md gives the format and the rule that
// picks among them (BoardPicker).

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "server/catalog/ContentRules.h"

namespace tavemo::server {

enum class BoardSeason { Spring, Summer, Autumn, Winter };

struct BoardItem {
  int id = 0;         // position in the file, stable for tie-breaks
  bool yi = true;     // 宜 or 忌
  std::string topic;  // at most one item per topic is picked while others are left
  std::string title;
  std::string desc;
  // Conditions; an empty set or nothing means "any".
  std::set<char> tizhi;  // constitution codes A–I
  std::set<BoardSeason> seasons;
  std::set<int> jieqi;                           // solar-term ids 1–24
  std::string gender;                            // "1" or "2"
  std::optional<std::pair<int, int>> age;        // inclusive years
  std::set<std::string> weather;                 // tags of today's weather
  std::optional<std::pair<int, int>> hours;      // inclusive, may wrap past midnight
  std::set<int> forDiseases;                     // only for people who have one of these
  std::set<int> unsuitable;                      // never for people who have one of these
  std::set<char> unsuitableTypes;                // never for people of one of these types
  int everyDays = 1;                             // a candidate on one day in this many
  // Facts of the vocabulary (rules/tags.tsv): a 宜 item is offered only where the rule table
  // allows every one of them; a 忌 item's tags name what it warns against.
  std::set<std::string> tags;
};

class BoardContent {
 public:
  // Nothing, with `error` naming the group or item, when the file is not in the format or an
  // item names a tag the rules' vocabulary does not hold.
  static std::optional<BoardContent> load(const std::filesystem::path& file,
                                          std::shared_ptr<const ContentRules> rules, std::string& error);

  const std::vector<BoardItem>& items() const { return items_; }
  int yiCount() const { return yiCount_; }  // items per board
  int jiCount() const { return jiCount_; }
  const ContentRules& rules() const { return *rules_; }

  static const std::set<std::string>& weatherTags();

 private:
  std::vector<BoardItem> items_;
  std::shared_ptr<const ContentRules> rules_;
  int yiCount_ = 4;
  int jiCount_ = 3;
};

}  // namespace tavemo::server
