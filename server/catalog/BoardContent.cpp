/*
 * Turns the board's JSON into a flat list of items, each carrying every condition that limits when
 * it may be shown. A group's conditions are read once into a base item, and each entry of the
 * group copies that base and adds its own title, text, tags and exclusions. Reader does the
 * checking and writes the first problem into the caller's error string, and load then gives up on
 * the whole content rather than keeping part of it. The rules must be loaded beforehand, because
 * the tags are checked against their vocabulary.
 */
#include "server/catalog/BoardContent.h"

#include "common/Json.h"
#include "server/catalog/ContentFile.h"

namespace tavemo::server {

namespace {

// BoardPicker::suits compares these words as plain text, so the tags put into BoardMoment::weather
// have to come from the same set to match anything.
const std::set<std::string> kWeatherTags = {"sunny", "cloudy", "rain", "snow", "haze", "wind", "hot", "cold"};

// Checks one group or item. It holds a reference to the caller's error string, so it must not
// outlive it, and `where` is the prefix that tells the editor of the content which entry is wrong.
struct Reader {
  std::string& error;
  std::string where;

  // Returns false so that a check can record its message and leave in one statement.
  bool fail(const std::string& what) {
    error = where + ": " + what;
    return false;
  }

  // Adds a list of whole numbers from low to high to `out`. A key the lookup does not find
  // succeeds and leaves `out` as it was, which the picker reads as no restriction.
  bool ints(const Json& group, const char* key, int low, int high, std::set<int>& out) {
    const Json* list = objectForKeyNotNull(group, key);
    if (!list) return true;
    if (!list->is_array()) return fail(std::string(key) + " is not a list");
    for (const Json& v : *list) {
      // The type test comes first because get<int> throws on a value such as a string.
      if (!v.is_number_integer() || v.get<int>() < low || v.get<int>() > high)
        return fail(std::string(key) + " holds " + jsonText(v));
      out.insert(v.get<int>());
    }
    return true;
  }

  // Reads a pair whose two ends are both inclusive. Each end is checked against the limits but not
  // against the other, so hours [22, 5] pass and BoardPicker takes them as running past midnight.
  bool range(const Json& group, const char* key, int low, int high, std::optional<std::pair<int, int>>& out) {
    const Json* pair = objectForKeyNotNull(group, key);
    if (!pair) return true;
    if (!pair->is_array() || pair->size() != 2 || !(*pair)[0].is_number_integer() || !(*pair)[1].is_number_integer())
      return fail(std::string(key) + " is not [from, to]");
    int a = (*pair)[0].get<int>(), b = (*pair)[1].get<int>();
    if (a < low || a > high || b < low || b > high) return fail(std::string(key) + " out of range");
    out = std::make_pair(a, b);
    return true;
  }

  // Like ints, for words out of a fixed set; one word outside `allowed` rejects the list, so a
  // misspelt condition cannot load as one that never matches.
  bool texts(const Json& group, const char* key, const std::set<std::string>& allowed, std::set<std::string>& out) {
    const Json* list = objectForKeyNotNull(group, key);
    if (!list) return true;
    if (!list->is_array()) return fail(std::string(key) + " is not a list");
    for (const Json& v : *list) {
      if (!v.is_string() || !allowed.count(v.get<std::string>())) return fail(std::string(key) + " holds " + jsonText(v));
      out.insert(v.get<std::string>());
    }
    return true;
  }

  // The group's conditions into `item`.
  bool conditions(const Json& group, BoardItem& item) {
    std::string kind = stringForKey(group, "kind");
    if (kind != "yi" && kind != "ji") return fail("kind must be \"yi\" or \"ji\"");
    // Only the two words get this far, so anything but "yi" is "ji".
    item.yi = kind == "yi";
    item.topic = stringForKey(group, "topic");
    if (item.topic.empty()) return fail("no topic");
    std::set<std::string> codes;
    if (!texts(group, "tizhi", {"A", "B", "C", "D", "E", "F", "G", "H", "I"}, codes)) return false;
    // Taking the first character loses nothing, as texts let through one-letter codes only.
    for (const auto& c : codes) item.tizhi.insert(c[0]);
    std::set<std::string> seasons;
    if (!texts(group, "seasons", {"spring", "summer", "autumn", "winter"}, seasons)) return false;
    // Winter can be the fallback because texts has already refused any word but the four seasons.
    for (const auto& s : seasons)
      item.seasons.insert(s == "spring" ? BoardSeason::Spring : s == "summer" ? BoardSeason::Summer
                          : s == "autumn" ? BoardSeason::Autumn : BoardSeason::Winter);
    if (!ints(group, "jieqi", 1, 24, item.jieqi)) return false;
    item.gender = stringForKey(group, "gender");
    if (!item.gender.empty() && item.gender != "1" && item.gender != "2") return fail("gender must be \"1\" or \"2\"");
    if (!range(group, "age", 0, 150, item.age) || !range(group, "hours", 0, 23, item.hours)) return false;
    if (!texts(group, "weather", kWeatherTags, item.weather)) return false;
    if (const Json* every = objectForKeyNotNull(group, "everyDays")) {
      if (!every->is_number_integer() || *every < 1 || *every > 366) return fail("everyDays must be 1 to 366");
      item.everyDays = every->get<int>();
    }
    // These land in the base item, so every item of the group inherits them; exclusions may add
    // more later.
    return ints(group, "for", 1, 9999, item.forDiseases) && ints(group, "unsuitable", 1, 9999, item.unsuitable);
  }

  // An item's own exclusions: {"unsuitable": [disease ids], "unsuitableTypes": [codes]}.
  bool exclusions(const Json& extra, BoardItem& item) {
    if (!extra.is_object()) return fail("the fourth element is not an object");
    // An unknown key is an error because a misspelt exclusion would otherwise be ignored, and the
    // item shown to the very people it should be kept from.
    for (const auto& [key, value] : extra.items())
      if (key != "unsuitable" && key != "unsuitableTypes") return fail("unknown key " + key);
    std::set<std::string> codes;
    if (!texts(extra, "unsuitableTypes", {"A", "B", "C", "D", "E", "F", "G", "H", "I"}, codes)) return false;
    for (const auto& c : codes) item.unsuitableTypes.insert(c[0]);
    // Inserts into the set copied from the group, so the two lists add up: a group's [1] and an
    // item's [6] exclude both 1 and 6.
    return ints(extra, "unsuitable", 1, 9999, item.unsuitable);
  }

  // An unknown tag is refused here because no rule could ever match it, and the item would pass
  // the rule check unnoticed.
  bool tags(const Json& list, const ContentRules& rules, BoardItem& item) {
    for (const Json& v : list) {
      if (!v.is_string() || !rules.tag(v.get<std::string>())) return fail("unknown tag " + jsonText(v));
      item.tags.insert(v.get<std::string>());
    }
    return true;
  }
};

}  // namespace

const std::set<std::string>& BoardContent::weatherTags() { return kWeatherTags; }

// `rules` must not be null, as it is dereferenced for each item's tags. The content shares
// ownership of it, so the rules live at least as long as the content.
std::optional<BoardContent> BoardContent::load(const std::filesystem::path& file,
                                               std::shared_ptr<const ContentRules> rules, std::string& error) {
  auto text = readContentFile(file);
  auto json = text ? parseJson(*text) : std::nullopt;
  // Points into `json`, which therefore has to stay alive until the loop below is done. A failed
  // read, a failed parse and a missing list all end in the same error.
  const Json* groups = json ? objectForKeyNotNull(*json, "groups") : nullptr;
  if (!groups || !groups->is_array()) {
    error = file.string() + ": no \"groups\" list";
    return std::nullopt;
  }
  BoardContent content;
  // Set before the loop, which checks tags through content.rules_; the parameter is empty after
  // the move.
  content.rules_ = std::move(rules);
  // Without "picks" the defaults of 4 and 3 in the class stay; with it, both counts are required.
  if (const Json* counts = objectForKeyNotNull(*json, "picks")) {
    const Json* yi = objectForKeyNotNull(*counts, "yi");
    const Json* ji = objectForKeyNotNull(*counts, "ji");
    if (!yi || !ji || !yi->is_number_integer() || !ji->is_number_integer() || *yi < 1 || *ji < 1 || *yi > 10 ||
        *ji > 10) {
      error = file.string() + ": \"picks\" must give \"yi\" and \"ji\" counts from 1 to 10";
      return std::nullopt;
    }
    content.yiCount_ = yi->get<int>();
    content.jiCount_ = ji->get<int>();
  }
  for (std::size_t g = 0; g < groups->size(); ++g) {
    const Json& group = (*groups)[g];
    // Groups are counted from 1 in messages, so the first one is "group 1".
    Reader reader{error, file.string() + ", group " + std::to_string(g + 1)};
    BoardItem base;
    if (!group.is_object() || !reader.conditions(group, base)) {
      // conditions has already written its own error, so only the case where it was not called
      // needs one here.
      if (!group.is_object()) error = reader.where + ": not an object";
      return std::nullopt;
    }
    const Json* items = objectForKeyNotNull(group, "items");
    if (!items || !items->is_array() || items->empty()) {
      error = reader.where + ": no items";
      return std::nullopt;
    }
    for (const Json& entry : *items) {
      // [title, desc, [tags]] or [title, desc, [tags], {exclusions}]: the tags are never left out.
      bool shaped = entry.is_array() && (entry.size() == 3 || entry.size() == 4) && entry[0].is_string() &&
                    entry[1].is_string() && entry[2].is_array();
      // A fresh copy for each entry keeps one item's tags and exclusions from reaching the next.
      BoardItem item = base;
      if (shaped) {
        item.title = entry[0].get<std::string>();
        item.desc = entry[1].get<std::string>();
        Reader at{error, reader.where + ", item " + jsonText(entry[0])};
        if (!at.tags(entry[2], *content.rules_, item) || (entry.size() == 4 && !at.exclusions(entry[3], item)))
          return std::nullopt;
      }
      // Tested after the block above because the title and text are only filled for an entry of
      // the right shape.
      if (!shaped || item.title.empty() || item.desc.empty()) {
        error = reader.where + ": an item is not [title, desc, [tags]] or [title, desc, [tags], {…}]: " + jsonText(entry);
        return std::nullopt;
      }
      // The count before the push, so ids run 0, 1, 2 across all groups and equal the index in
      // items(). The picker hashes them to break ties, so inserting an item in the middle changes
      // the ties of those after it.
      item.id = static_cast<int>(content.items_.size());
      content.items_.push_back(std::move(item));
    }
  }
  return content;
}

}  // namespace tavemo::server
