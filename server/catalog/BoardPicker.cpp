/*
 * Filters, scores and orders the board's items for one person and moment. BoardPerson::fromRequest
 * turns raw request texts into checked values, dropping what it cannot read, and leaves `key` at 0
 * for the caller to set. pick then runs each item of the column through suits, ranks the survivors
 * by specificity with a seeded hash for ties, and takes them with a limit per topic. Nothing here
 * keeps state or reads a clock, so the same person, moment and seed give the same board.
 */
#include "server/catalog/BoardPicker.h"

#include <algorithm>
#include <map>

#include "common/TextConventions.h"

namespace tavemo::server {

namespace {

bool intersects(const std::set<int>& a, const std::set<int>& b) {
  for (int x : a)
    if (b.count(x)) return true;
  return false;
}

// Hours 22 to 5 take the second branch: 23 passes as at least 22, 3 passes as at most 5, and 12
// fails both.
bool inHours(const std::pair<int, int>& hours, int hour) {
  return hours.first <= hours.second ? hour >= hours.first && hour <= hours.second
                                     : hour >= hours.first || hour <= hours.second;
}

// Reads a fixed-width field, so digits("19900512", 4, 2) is 5. Text that is too short, or a sign
// or space in the field, gives nothing.
std::optional<int> digits(const std::string& text, std::size_t from, std::size_t count) {
  if (text.size() < from + count) return std::nullopt;
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Specific advice wins over general advice: a constitution or disease of the person counts
// most, then the day's weather and solar term, then the hour, then season, sex and age.
int specificity(const BoardItem& item, const BoardPerson& person) {
  // Called only for items that passed suits, so a condition being present means it was met. An
  // item for type B with weather and hours scores 1+5+3+2 = 11 for types "BC", but 10 for "CB",
  // where B is not the main type.
  int score = 1;
  if (!item.tizhi.empty()) score += !person.types.empty() && item.tizhi.count(person.types[0]) ? 5 : 4;
  if (!item.forDiseases.empty()) score += 4;
  if (!item.weather.empty()) score += 3;
  if (!item.jieqi.empty()) score += 3;
  if (item.hours) score += 2;
  if (!item.seasons.empty()) score += 1;
  if (!item.gender.empty()) score += 1;
  if (item.age) score += 1;
  return score;
}

// Depends on nothing but its arguments, and unsigned overflow wraps by definition. For one seed
// each step maps different values to different values, so two items never get the same result.
std::uint64_t mixed(std::uint64_t seed, int id) {
  std::uint64_t z = seed + 0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(id + 1);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

BoardPerson BoardPerson::fromRequest(const std::string& tizhi, const std::string& gender, const std::string& birthday,
                                     const std::string& disease, const std::string& dayText) {
  BoardPerson person;
  // Codes and separators only ("B", "BC", "B,C"); any other text is not a type.
  bool codes = tizhi.find_first_not_of("ABCDEFGHI ,;|/") == std::string::npos;
  // Keeps the order of the text, since the first letter counts as the main type, and drops
  // repeats. One foreign character voids it all: "B,X" gives no types.
  for (char c : tizhi)
    if (codes && c >= 'A' && c <= 'I' && person.types.find(c) == std::string::npos) person.types += c;
  person.gender = gender;
  auto by = digits(birthday, 0, 4), bm = digits(birthday, 4, 2), bd = digits(birthday, 6, 2);
  auto ty = digits(dayText, 0, 4), tm = digits(dayText, 4, 2), td = digits(dayText, 6, 2);
  if (birthday.size() == 8 && by && bm && bd && ty && tm && td && *bm >= 1 && *bm <= 12 && *bd >= 1 && *bd <= 31) {
    // One year less until the birthday is reached: born 19900512, the age on 20240511 is 34 - 1 =
    // 33, because 511 < 512, and 34 a day later.
    int age = *ty - *by - ((*tm * 100 + *td) < (*bm * 100 + *bd) ? 1 : 0);
    if (age >= 0 && age <= 130) person.age = age;
  }
  for (const std::string& piece : split(disease, ",")) {
    auto id = parseInteger(trim(piece));
    // The upper bound keeps the cast to int exact; pieces that are not positive numbers are
    // skipped and the rest still count.
    if (id && *id > 0 && *id < 100000) person.diseases.insert(static_cast<int>(*id));
  }
  return person;
}

// Six terms to a season; 1 to 6 are spring, and so is any other number, including 0 for unknown.
BoardSeason BoardPicker::seasonOfJieqi(int jieqi) {
  if (jieqi >= 7 && jieqi <= 12) return BoardSeason::Summer;
  if (jieqi >= 13 && jieqi <= 18) return BoardSeason::Autumn;
  if (jieqi >= 19 && jieqi <= 24) return BoardSeason::Winter;
  return BoardSeason::Spring;
}

// Exclusions are tested first, then the conditions, and the first miss decides. For everyDays 7
// and key 10, the person's offset is 3, so the item is possible on day 2460000, as 2460003 divides
// by 7, and next on 2460007.
bool BoardPicker::suits(const BoardItem& item, const BoardPerson& person, const BoardMoment& moment) const {
  if (intersects(item.unsuitable, person.diseases)) return false;
  // A board has no room for a caution line, so a caution rule keeps a 宜 item off it as well.
  if (item.yi && !content_.rules().cautions({person.types, person.diseases}, item.tags).empty()) return false;
  if (std::any_of(person.types.begin(), person.types.end(), [&](char c) { return item.unsuitableTypes.count(c) > 0; }))
    return false;
  // An occasional tip comes on one day in `everyDays`, each person on their own days.
  if (item.everyDays > 1 &&
      (static_cast<std::uint64_t>(moment.day) + person.key % static_cast<std::uint64_t>(item.everyDays)) %
              static_cast<std::uint64_t>(item.everyDays) != 0)
    return false;
  if (!item.forDiseases.empty() && !intersects(item.forDiseases, person.diseases)) return false;
  // none_of is true for an empty string, so an untested person gets no item meant for certain
  // types.
  if (!item.tizhi.empty() &&
      std::none_of(person.types.begin(), person.types.end(), [&](char c) { return item.tizhi.count(c) > 0; }))
    return false;
  if (!item.seasons.empty() && !item.seasons.count(moment.season)) return false;
  if (!item.jieqi.empty() && !item.jieqi.count(moment.jieqi)) return false;
  if (!item.gender.empty() && item.gender != person.gender) return false;
  // A condition on something unknown fails; the same goes for the weather and the hour below.
  if (item.age && (!person.age || *person.age < item.age->first || *person.age > item.age->second)) return false;
  if (!item.weather.empty() &&
      std::none_of(moment.weather.begin(), moment.weather.end(), [&](const std::string& t) { return item.weather.count(t) > 0; }))
    return false;
  if (item.hours && (!moment.hour || !inHours(*item.hours, *moment.hour))) return false;
  return true;
}

// Returns pointers into the content's items, valid while the content lives, and may return fewer
// than the count or none.
std::vector<const BoardItem*> BoardPicker::pick(BoardColumn column, const BoardPerson& person,
                                                const BoardMoment& moment, std::uint64_t seed) const {
  const bool yi = column == BoardColumn::Yi;
  struct Candidate {
    const BoardItem* item;
    int score;
    std::uint64_t order;
  };
  std::vector<Candidate> candidates;
  for (const BoardItem& item : content_.items())
    if (item.yi == yi && suits(item, person, moment))
      candidates.push_back({&item, specificity(item, person), mixed(seed, item.id)});
  // Highest score first, then the smaller hash. Hashes differ between items, so the order is
  // complete and does not depend on the sort being stable.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.score != b.score ? a.score > b.score : a.order < b.order;
  });
  std::size_t wanted = static_cast<std::size_t>(yi ? content_.yiCount() : content_.jiCount());
  std::vector<const BoardItem*> chosen;
  std::map<std::string, int> perTopic;
  std::set<std::string> titles;
  // First one item per topic, so a board is not four ways of saying "eat less salt"; then,
  // if the person's items are few, a second per topic.
  for (int allowed = 1; allowed <= 2 && chosen.size() < wanted; ++allowed) {
    // With three wanted and candidates salt, salt, sleep, the first round takes one salt and
    // sleep, the second the other salt, in that order. The title check also stops the second round
    // from taking an item again.
    for (const Candidate& c : candidates) {
      if (chosen.size() == wanted) break;
      if (perTopic[c.item->topic] >= allowed || titles.count(c.item->title)) continue;
      ++perTopic[c.item->topic];
      titles.insert(c.item->title);
      chosen.push_back(c.item);
    }
  }
  return chosen;
}

}  // namespace tavemo::server
