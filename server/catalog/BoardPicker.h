#pragma once
// Chooses one person's 宜 and 忌 items for one day from the board content: only items whose
// conditions all hold, never one that is unsuitable for a disease or type the person has (by
// the item's own lists or by the rule table for its tags), the most
// specific first, ties broken by a hash of the person and day (see content/board/README.md).

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "server/catalog/BoardContent.h"

namespace tavemo::server {

struct BoardPerson {
  std::string types;  // constitution codes A–I, the main one first; empty when untested
  std::string gender;  // "1", "2" or anything else for not chosen
  std::optional<int> age;
  std::set<int> diseases;
  std::uint64_t key = 0;  // who the person is (uid, rid): spreads occasional tips over the days

  // From the request's texts: "tizhi" ("B", "BC", "B,C"; "N" or other text → none), "gender",
  // "birthday" ("yyyyMMdd", counted to `dayText`, also "yyyyMMdd"), "disease" ("1,6").
  static BoardPerson fromRequest(const std::string& tizhi, const std::string& gender, const std::string& birthday,
                                 const std::string& disease, const std::string& dayText);
};

struct BoardMoment {
  BoardSeason season = BoardSeason::Spring;
  int jieqi = 0;  // 1–24, 0 when unknown
  int day = 0;    // Julian day number of the board's day
  std::optional<int> hour;
  std::set<std::string> weather;  // tags of today's weather; empty when there is none
};

// The board's two columns: 宜 (what suits the day) and 忌 (what to avoid).
enum class BoardColumn { Yi, Ji };

class BoardPicker {
 public:
  explicit BoardPicker(const BoardContent& content) : content_(content) {}

  // Whether every condition of the item holds for the person at the moment, and a 宜 item's
  // tags meet no rule of the person's diseases and types.
  bool suits(const BoardItem& item, const BoardPerson& person, const BoardMoment& moment) const;

  // Up to the content's count of the column's items, in the order they are shown.
  std::vector<const BoardItem*> pick(BoardColumn column, const BoardPerson& person, const BoardMoment& moment,
                                     std::uint64_t seed) const;

  static BoardSeason seasonOfJieqi(int jieqi);

 private:
  const BoardContent& content_;
};

}  // namespace tavemo::server
