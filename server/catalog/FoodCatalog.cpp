/*
 * Loads categories, foods and recipes from JSON, cross-checks them against the rule table, and
 * answers lists chosen for a group of people. A request's "userinfo" text becomes people through
 * parsePeople, and verdictFor turns a person and an entry's tags into one verdict that the
 * category, search and recipe lists filter and sort by. foodItem then renders a chosen food with
 * advice for those same people. Loading has a fixed order: rule table, catalog.json, foods.json,
 * then recipes.json, because recipes store positions in foods_ and are checked against the foods'
 * tags. After loading, the catalogue is shared as const, so those positions stay valid and the
 * query methods only read.
 */
#include "server/catalog/FoodCatalog.h"

#include <algorithm>
#include <mutex>

#include "common/TextConventions.h"
#include "server/catalog/ContentFile.h"

namespace tavemo::server {

namespace fs = std::filesystem;

namespace {

// "N", the code of a person before the test, is left out on purpose, so isType is false for it and
// such a person counts as having no type.
constexpr const char* kTypes = "ABCDEFGHI";
// A "userinfo" text names a family, not a crowd.
constexpr std::size_t kMaxPeople = 50;
// Measured in bytes and tested before the text is split, which bounds the work an overlong text
// can cause.
constexpr std::size_t kMaxUserInfo = 4096;
// The longest id taken: nine digits always fit an int.
constexpr std::size_t kIdDigits = 9;

// The size test comes first: "AB" is refused although its first character is a valid code, and an
// empty text is refused before code[0] is looked at.
bool isType(const std::string& code) {
  return code.size() == 1 && std::string_view(kTypes).find(code[0]) != std::string_view::npos;
}

// Duplicates collapse in the set. An item that is not text makes get throw, which load's catch
// turns into an error, so call this inside that try block.
std::set<std::string> textSet(const Json& list) {
  std::set<std::string> out;
  for (const auto& item : list) out.insert(item.get<std::string>());
  return out;
}

// The search resumes behind the inserted text, so a replacement that itself contains the
// placeholder is not expanded again. The placeholder must not be empty, or the loop would find a
// match at every position and keep inserting.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

// One bad part refuses the whole text, so no caller gets a partial group. "18,A.18,B,3,5" gives
// two people: type A without diseases, and type B with diseases "3" and "5". The leading "18" must
// be digits but is not kept.
std::optional<std::vector<FoodCatalog::Person>> FoodCatalog::parsePeople(const std::string& userinfo) {
  std::vector<Person> people;
  if (userinfo.empty()) return people;
  if (userinfo.size() > kMaxUserInfo) return std::nullopt;
  for (const std::string& part : split(userinfo, ".")) {
    std::vector<std::string> fields = split(part, ",");
    // The size test guards the reads of fields[0] and fields[1].
    if (fields.size() < 2 || !isDigits(fields[0], kIdDigits)) return std::nullopt;
    Person person;
    person.tizhi = fields[1];
    if (!isType(person.tizhi) && person.tizhi != "N") return std::nullopt;
    for (std::size_t i = 2; i < fields.size(); ++i) {
      // "0" and empty parts are the list's ways of saying none.
      if (fields[i].empty() || fields[i] == "0") continue;
      if (!isDigits(fields[i], kIdDigits)) return std::nullopt;
      // Being a set, it takes a repeated disease id once, so repeats add no extra warnings later.
      person.diseases.insert(fields[i]);
    }
    people.push_back(std::move(person));
    // Tested after the insertion, so fifty people pass and the fifty-first refuses the text.
    if (people.size() > kMaxPeople) return std::nullopt;
  }
  return people;
}

// The lock is held through the whole load, so threads asking at the same time wait and share one
// catalogue instead of each reading the files. A failed load is not stored: the next call reads
// the folder again, and corrected files are picked up without a restart. A stored catalogue stays
// for the life of the process, so later edits to its files are not seen.
std::shared_ptr<const FoodCatalog> FoodCatalog::forContent(const fs::path& contentDir, std::string& error) {
  static std::mutex mutex;
  static std::map<fs::path, std::shared_ptr<const FoodCatalog>> loaded;
  std::lock_guard<std::mutex> lock(mutex);
  auto found = loaded.find(contentDir);
  if (found != loaded.end()) return found->second;
  auto rules = ContentRules::forContent(contentDir, error);
  if (!rules) return nullptr;
  std::shared_ptr<const FoodCatalog> catalog = load(contentDir / "foods", rules, error);
  if (catalog) loaded.emplace(contentDir, catalog);
  return catalog;
}

std::unique_ptr<FoodCatalog> FoodCatalog::load(const fs::path& foodsDir, std::shared_ptr<const ContentRules> rules,
                                               std::string& error) {
  // Each file is read only if the one before it was, so `error` still describes the first failure,
  // and testing `recipes` alone covers all three.
  auto catalog = readContentJson(foodsDir / "catalog.json", error);
  auto foods = catalog ? readContentJson(foodsDir / "foods.json", error) : std::nullopt;
  auto recipes = foods ? readContentJson(foodsDir / "recipes.json", error) : std::nullopt;
  if (!recipes) return nullptr;
  auto out = std::make_unique<FoodCatalog>();
  out->rules_ = std::move(rules);
  std::string where = "catalog.json";
  // `where` is captured by reference and reassigned before each file's checks, so a message names
  // the file being checked at that moment.
  auto fail = [&](const std::string& what) {
    error = (foodsDir / where).string() + ": " + what;
    return nullptr;
  };
  // Known tags, and the one nature tag a food's nature names.
  auto tagsOf = [&](const Json& list, std::set<std::string>& into) -> std::string {
    for (const auto& tag : list) {
      std::string id = tag.get<std::string>();
      if (!out->rules_->tag(id)) return "unknown tag " + id;
      into.insert(id);
    }
    // Both callers pass a fresh set, so an empty one here means the entry listed no tags. An empty
    // return text means success.
    return into.empty() ? "no tags" : "";
  };
  // at throws on a missing key and get on a wrong type. The catch below turns both into an
  // ordinary load error, so the checks here only need to test values.
  try {
    out->catalog_ = *catalog;
    out->pageSize_ = catalog->at("pageSize").get<int>();
    // advicePage steps through a list by this size; with zero, no page would hold anything and a
    // non-empty list would have no last page.
    if (out->pageSize_ <= 0) return fail("pageSize must be positive");
    for (const char* type : {"A", "B", "C", "D", "E", "F", "G", "H", "I"})
      if (catalog->at("types").at(type).get<std::string>().empty()) return fail(std::string("no name for ") + type);
    for (const auto& [cid, category] : catalog->at("categories").items()) {
      std::string rule = category.at("rule").get<std::string>();
      if (!isDigits(cid, kIdDigits) || (rule != "suits" && rule != "avoid" && rule != "season" && rule != "tonic"))
        return fail("category " + cid + " has no known rule");
      // The results are dropped on purpose: the calls throw if a text is missing or has the wrong
      // type, so advicePage can rely on all three.
      category.at("title").get<std::string>();
      category.at("titleNone").get<std::string>();
      category.at("color").get<std::string>();
    }
    for (const auto& s : catalog->at("searchSections")) {
      std::string verdict = s.at("verdict").get<std::string>();
      if (verdict != "good" && verdict != "neutral" && verdict != "bad") return fail("unknown search verdict");
    }

    where = "foods.json";
    for (const auto& item : *foods) {
      Food food;
      food.data = item;
      food.id = item.at("foodid").get<std::string>();
      food.name = item.at("foodname").get<std::string>();
      // Ids become picture file names.
      if (!isDigits(food.id, kIdDigits) || food.name.empty()) return fail("food with a bad id or no name");
      // A second food with the same id would overwrite the index entry, and recipes naming that id
      // would point to the later food.
      if (out->foodById_.count(food.id)) return fail("food id " + food.id + " twice");
      for (const auto& alias : item.at("aliases")) food.aliases.push_back(alias.get<std::string>());
      food.suits = textSet(item.at("suits"));
      food.avoid = textSet(item.at("avoid"));
      if (std::string fault = tagsOf(item.at("tags"), food.tags); !fault.empty()) return fail(food.name + ": " + fault);
      std::string nature = ContentRules::natureTag(item.at("nature").get<std::string>());
      // Compares presence with expectation for each of the five natures, so both a missing tag and
      // a surplus one fail. If the nature maps to "cool", the food must carry "cool" and none of
      // "cold", "neutral", "warm" or "hot".
      for (const char* n : ContentRules::kNatures)
        if (food.tags.count(n) != (nature == n)) return fail(food.name + ": its nature tag must be " + nature);
      for (const auto& m : item.at("months")) food.months.insert(m.get<int>());
      food.tonic = item.at("tonic").get<bool>();
      for (const auto& t : food.suits)
        if (!isType(t) || food.avoid.count(t)) return fail(food.name + ": type " + t + " both suited and not");
      for (const auto& t : food.avoid)
        if (!isType(t)) return fail(food.name + ": unknown type " + t);
      for (int m : food.months)
        if (m < 1 || m > 12) return fail(food.name + ": month out of range");
      for (const char* key : {"choose", "taboo", "nutrition", "description"})
        if (item.at(key).get<std::string>().empty()) return fail(food.name + ": no " + key);
      // False means a text is present but empty; a missing one throws and ends in the catch.
      auto checkAdvice = [&](const Json& advice) {
        for (const char* key : {"color", "tag", "label", "title", "description", "msgtag"})
          if (advice.at(key).get<std::string>().empty()) return false;
        return true;
      };
      for (const char* type : {"A", "B", "C", "D", "E", "F", "G", "H", "I"}) {
        const Json& advice = item.at("advices").at(type);
        if (!checkAdvice(advice)) return fail(food.name + ": incomplete advice for " + type);
        // An advice in favour must agree with the lists, and the lists with the rule table.
        if ((advice.at("color") == "1") != (food.suits.count(type) == 1))
          return fail(food.name + ": advice for " + type + " disagrees with its lists");
        // The probe person has one type and no diseases, so only that type's rules decide. Where
        // they forbid the food, its avoid list must name the type and the advice must have color
        // "3", both at once.
        if (!out->rules_->mayOffer({type, {}}, food.tags) && (!food.avoid.count(type) || advice.at("color") != "3"))
          return fail(food.name + ": advice for " + type + " disagrees with the rule table");
      }
      // Taken before push_back, so the current size is the position the food is about to get.
      out->foodById_[food.id] = out->foods_.size();
      out->foods_.push_back(std::move(food));
    }

    where = "recipes.json";
    for (const auto& item : *recipes) {
      Recipe recipe;
      recipe.data = item;
      recipe.collection = item.at("collection").get<std::string>();
      std::string title = item.at("title").get<std::string>();
      std::string id = item.at("id").get<std::string>();
      // The id goes into the picture name "recipe_<id>" that recipes builds, hence digits only.
      if (!isDigits(id, kIdDigits) || title.empty()) return fail("recipe with a bad id or no title");
      if (!catalog->at("collections").contains(recipe.collection)) return fail(title + ": unknown collection");
      // Ids are resolved to positions here, which needs all foods loaded already; later lookups by
      // index need no further check.
      for (const auto& foodId : item.at("ingredients")) {
        auto found = out->foodById_.find(foodId.get<std::string>());
        if (found == out->foodById_.end()) return fail(title + ": unknown ingredient");
        recipe.ingredients.push_back(found->second);
      }
      if (item.at("methods").empty()) return fail(title + ": no steps");
      recipe.suits = textSet(item.at("suits"));
      recipe.avoid = textSet(item.at("avoid"));
      if (std::string fault = tagsOf(item.at("ruleTags"), recipe.tags); !fault.empty()) return fail(title + ": " + fault);
      // A recipe carries the facts of its foods; of a spice, all but its nature and heat
      // (seasoning amounts).
      for (std::size_t index : recipe.ingredients) {
        const Food& food = out->foods_[index];
        bool spice = food.data.at("kind") == "spice";
        for (const auto& tag : food.tags) {
          // The pointer from tag() can be used unchecked because tagsOf already refused foods with
          // unknown tags. As an example, a spice tagged "warm" and "spicy" asks neither of the
          // recipe, but an allergen tag on it must still appear in ruleTags.
          bool seasoning = out->rules_->tag(tag)->kind == "nature" || tag == "spicy" || tag == "dry-heat";
          if (!(spice && seasoning) && !recipe.tags.count(tag)) return fail(title + ": misses tag " + tag + " of " + food.name);
        }
      }
      // Only never-rules are enforced at load. Cautions may remain, and recipes() drops the recipe
      // for the people they concern.
      for (const char* type : {"A", "B", "C", "D", "E", "F", "G", "H", "I"})
        if (!out->rules_->mayOffer({type, {}}, recipe.tags) && !recipe.avoid.count(type))
          return fail(title + ": offered to " + type + " against the rule table");
      out->recipes_.push_back(std::move(recipe));
    }
  } catch (const Json::exception& e) {
    return fail(e.what());
  }
  return out;
}

// Callers check this before listed or advicePage, whose at calls throw for an unknown category.
bool FoodCatalog::hasCategory(int cid) const { return catalog_.at("categories").contains(std::to_string(cid)); }

bool FoodCatalog::hasCollection(const std::string& id) const { return catalog_.at("collections").contains(id); }

// "N" leaves types empty, so such a person is judged by diseases alone. Ids become numbers here,
// so "3" and "03" merge into one disease.
RulePerson FoodCatalog::rulePerson(const Person& person) {
  RulePerson out;
  if (isType(person.tizhi)) out.types = person.tizhi;
  // parsePeople let through digits only, nine at most.
  for (const auto& d : person.diseases) out.diseases.insert(std::stoi(d));
  return out;
}

// The order of the tests is the priority: a prohibition beats a caution, and a caution beats a
// suited type. A food that suits type A but has a caution line for the person's disease is
// therefore Caution, not Good, and stays out of the offers.
FoodCatalog::Verdict FoodCatalog::verdictFor(const std::set<std::string>& suits, const std::set<std::string>& avoid,
                                             const std::set<std::string>& tags, const Person& person) const {
  RulePerson ruled = rulePerson(person);
  if (!rules_->mayOffer(ruled, tags) || avoid.count(person.tizhi)) return Verdict::Bad;
  if (!rules_->cautions(ruled, tags).empty()) return Verdict::Caution;
  if (suits.count(person.tizhi)) return Verdict::Good;
  return Verdict::Neutral;
}

FoodCatalog::Verdict FoodCatalog::verdict(const Food& food, const Person& person) const {
  return verdictFor(food.suits, food.avoid, food.tags, person);
}

// Names keep the order in which the people first show them, and two people of one type give one
// name. The result is empty when nobody has a known type, which advicePage uses to pick its title.
std::string FoodCatalog::typeNames(const std::vector<Person>& people) const {
  std::vector<std::string> names;
  for (const auto& person : people) {
    if (!isType(person.tizhi)) continue;
    std::string name = catalog_.at("types").at(person.tizhi).get<std::string>() + "质";
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return join(names, "、");
}

// islast is sent as the text "1" or "0", not as a boolean.
Json FoodCatalog::section(const std::string& title, const std::string& color, bool last, Json items) const {
  Json s = Json::object();
  s["section"] = {{"title", title}, {"color", color}, {"islast", last ? "1" : "0"}};
  s["items"] = std::move(items);
  return s;
}

std::optional<std::size_t> FoodCatalog::foodIndex(const std::string& foodId) const {
  auto found = foodById_.find(foodId);
  if (found == foodById_.end()) return std::nullopt;
  return found->second;
}

// The index is not range-checked; it must come from foodIndex, listed or a recipe's ingredients.
Json FoodCatalog::foodItem(std::size_t index, const std::vector<Person>& people) const {
  const Food& food = foods_[index];
  const Json& data = food.data;
  Json advices = Json::array();
  std::set<std::string> titles;
  auto add = [&](const Json& advice) {
    // The title is the identity of an advice. Two people of the same type get it once, and two
    // never-rules of one disease share the title "…少吃", so only the first line is kept. A
    // never-rule and a caution of that disease differ in title and both stay.
    if (!titles.insert(advice.at("title").get<std::string>()).second) return;
    advices.push_back(advice);
  };
  for (const auto& person : people) {
    bool warned = false;
    // The rule table's line for a listed disease outweighs whatever the type would say.
    for (const auto& line : rules_->cautions(rulePerson(person), food.tags)) {
      // Lines from type rules are skipped because the food's own advice for that type, added
      // below, speaks for them.
      if (!line.fromDisease) continue;
      Json advice = {{"color", "3"}, {"tag", "慎"}, {"label", line.name + "慎"},
                     {"title", line.who + (line.never ? "少吃" : "注意")}, {"description", food.name + line.text + "。"},
                     {"msgtag", "提醒"}};
      add(advice);
      // Set even when add drops the line as a duplicate: this person has a disease warning, and
      // the type's advice, possibly a favourable one, must not appear beside it on their account.
      warned = true;
    }
    if (!warned && isType(person.tizhi)) add(data.at("advices").at(person.tizhi));
  }
  Json tags = Json::array();
  std::set<std::string> labels;
  const auto maxTags = catalog_.at("maxTags").get<std::size_t>();
  for (const auto& advice : advices) {
    // Labels are deduplicated apart from titles, since a never-rule and a caution of one disease
    // share the label "…慎". With maxTags 2 and labels X, X, Y, the tags are X and Y, and no room
    // is left for the nature tag.
    std::string label = advice.at("label").get<std::string>();
    if (tags.size() < maxTags && labels.insert(label).second)
      tags.push_back({{"title", label}, {"color", advice.at("color")}});
  }
  if (tags.size() < maxTags) {
    std::string label = catalog_.at("natureTag").at("label").get<std::string>();
    replaceAll(label, "{nature}", data.at("nature").get<std::string>());
    tags.push_back({{"title", label}, {"color", catalog_.at("natureTag").at("color")}});
  }
  Json item = Json::object();
  item["foodid"] = food.id;
  item["foodname"] = food.name;
  item["tags"] = std::move(tags);
  Json shown = Json::array();
  for (const auto& advice : advices) {
    Json a = Json::object();
    // "label" is left out here, as it has already been turned into the tags above.
    for (const char* key : {"color", "tag", "title", "description", "msgtag"}) a[key] = advice.at(key);
    shown.push_back(std::move(a));
  }
  item["advices"] = std::move(shown);
  item["choose"] = data.at("choose");
  item["avoid"] = data.at("taboo");
  item["nutrition"] = data.at("nutrition");
  item["description"] = data.at("description");
  return item;
}

// Each person's verdict is counted per food: Bad and Caution as bad, Good as good. One bad verdict
// puts a food on the "avoid" list and keeps it off the other lists, however many people it suits.
std::vector<std::size_t> FoodCatalog::listed(int cid, const std::vector<Person>& people, int month) const {
  const std::string rule = catalog_.at("categories").at(std::to_string(cid)).at("rule").get<std::string>();
  // Without a known type no verdict can come from suits, so the "suits" list would be empty; it
  // then takes all foods that nobody is warned about.
  bool anyType = std::any_of(people.begin(), people.end(), [](const Person& p) { return isType(p.tizhi); });
  struct Ranked {
    std::size_t index;
    int weight;
  };
  std::vector<Ranked> chosen;
  for (std::size_t i = 0; i < foods_.size(); ++i) {
    const Food& food = foods_[i];
    int good = 0, bad = 0;
    for (const auto& person : people) {
      Verdict v = verdict(food, person);
      good += v == Verdict::Good;
      bad += v == Verdict::Bad || v == Verdict::Caution;
    }
    bool take = false;
    if (rule == "avoid") take = bad > 0;
    else if (bad > 0) take = false;
    else if (rule == "suits") take = good > 0 || !anyType;
    else if (rule == "season") take = food.months.count(month) && food.months.size() < 12;
    else if (rule == "tonic") take = food.tonic;
    if (take) chosen.push_back({i, rule == "avoid" ? bad : good});
  }
  // Foods that concern more people come first. The sort must be stable so that ties keep the order
  // of foods.json; paging rebuilds the list on each call and needs the same order each time.
  std::stable_sort(chosen.begin(), chosen.end(), [](const Ranked& a, const Ranked& b) { return a.weight > b.weight; });
  std::vector<std::size_t> out;
  for (const auto& c : chosen) out.push_back(c.index);
  return out;
}

// Pages count from 0 and must not be negative, as the cast would make a huge offset. With a
// pageSize of 20 and 45 foods, page 2 starts at 40, shows five and is last because 60 >= 45. A
// page past the end has no items and is marked last too.
Json FoodCatalog::advicePage(int cid, const std::vector<Person>& people, int page, int month) const {
  const Json& category = catalog_.at("categories").at(std::to_string(cid));
  const std::string rule = category.at("rule").get<std::string>();
  std::vector<std::size_t> chosen = listed(cid, people, month);
  Json items = Json::array();
  std::size_t first = static_cast<std::size_t>(page) * static_cast<std::size_t>(pageSize_);
  for (std::size_t i = first; i < chosen.size() && i < first + pageSize_; ++i) items.push_back(foodItem(chosen[i], people));
  bool last = first + pageSize_ >= chosen.size();

  std::string names = typeNames(people);
  // A "season" category keeps its normal title even without type names; the other rules switch to
  // titleNone.
  std::string title = category.at(names.empty() && rule != "season" ? "titleNone" : "title").get<std::string>();
  replaceAll(title, "{types}", names);
  replaceAll(title, "{month}", std::to_string(month));
  Json sections = Json::array();
  sections.push_back(section(title, category.at("color").get<std::string>(), last, std::move(items)));
  return sections;
}

Json FoodCatalog::search(const std::string& keyword, const std::vector<Person>& people) const {
  std::map<Verdict, Json> found;
  // The keyword test stops the loop at once when it is empty; find would otherwise match every
  // food.
  for (std::size_t i = 0; i < foods_.size() && !keyword.empty(); ++i) {
    const Food& food = foods_[i];
    bool matches = food.name.find(keyword) != std::string::npos ||
                   std::any_of(food.aliases.begin(), food.aliases.end(),
                               [&](const std::string& alias) { return alias.find(keyword) != std::string::npos; });
    if (!matches) continue;
    Verdict overall = Verdict::Neutral;
    for (const auto& person : people) {
      Verdict v = verdict(food, person);
      // Folds the group into one verdict, the worst warning winning: Bad over Caution over Good
      // over Neutral, whatever the order of the people. One Good and one Neutral give Good; with
      // no people it stays Neutral.
      if (v == Verdict::Bad) overall = Verdict::Bad;
      else if (v == Verdict::Caution && overall != Verdict::Bad) overall = Verdict::Caution;
      else if (v == Verdict::Good && overall == Verdict::Neutral) overall = Verdict::Good;
    }
    // A new map entry is a null Json, which push_back turns into an array.
    found[overall].push_back(foodItem(i, people));
  }
  Json sections = Json::array();
  for (const auto& s : catalog_.at("searchSections")) {
    std::string name = s.at("verdict").get<std::string>();
    Verdict v = name == "good" ? Verdict::Good : name == "bad" ? Verdict::Bad : Verdict::Neutral;
    // A food with a caution line is one to eat with care, not one to avoid.
    std::vector<Verdict> shown{v};
    // Caution foods follow the neutral ones within the same section, since no section verdict of
    // their own is accepted at load.
    if (v == Verdict::Neutral) shown.push_back(Verdict::Caution);
    Json items = Json::array();
    for (Verdict w : shown)
      if (auto it = found.find(w); it != found.end())
        for (const auto& item : it->second) items.push_back(item);
    if (items.empty()) continue;
    // Marked last because a search returns its matches in one answer, without pages.
    sections.push_back(section(s.at("title").get<std::string>(), s.at("color").get<std::string>(), true, std::move(items)));
  }
  return sections;
}

// A single Bad or Caution verdict removes a recipe for the whole group; the rest are sorted by how
// many people they suit, ties in file order. An unknown collection gives an empty list.
Json FoodCatalog::recipes(const std::string& collection, const std::vector<Person>& people,
                          const std::string& imageHost) const {
  struct Ranked {
    const Recipe* recipe;
    int good;
  };
  std::vector<Ranked> chosen;
  for (const auto& recipe : recipes_) {
    if (recipe.collection != collection) continue;
    int good = 0;
    bool bad = false;
    for (const auto& person : people) {
      Verdict v = verdictFor(recipe.suits, recipe.avoid, recipe.tags, person);
      good += v == Verdict::Good;
      bad = bad || v == Verdict::Bad || v == Verdict::Caution;
    }
    // The pointer stays valid because this const method does not change recipes_.
    if (!bad) chosen.push_back({&recipe, good});
  }
  std::stable_sort(chosen.begin(), chosen.end(), [](const Ranked& a, const Ranked& b) { return a.good > b.good; });
  Json list = Json::array();
  for (const auto& [recipe, good] : chosen) {
    const Json& data = recipe->data;
    std::string name = "recipe_" + data.at("id").get<std::string>();
    Json r = Json::object();
    for (const char* key : {"title", "desc", "ingredint_desc", "ingredint_text"}) r[key] = data.at(key);
    Json ingredients = Json::array();
    for (std::size_t index : recipe->ingredients) ingredients.push_back(foodItem(index, people));
    r["ingredients"] = std::move(ingredients);
    r["methods"] = data.at("methods");
    // These are the tags for display; the ones the rules judge come from "ruleTags" and are not
    // sent.
    r["tags"] = data.at("tags");
    r["thumbnail"] = {{"file_path", imageHost + "/mobile/120/"}, {"file_name", name}, {"file_ext", "jpg"}};
    r["pic"] = {{"file_path", imageHost + "/mobile/640/"}, {"file_name", name}, {"file_ext", "jpg"}};
    list.push_back(std::move(r));
  }
  return list;
}

}  // namespace tavemo::server
