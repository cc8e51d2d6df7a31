/*
 * Holds the rules on what people with a disease or of a constitution type should avoid, expressed
 * as tags. load reads the tag vocabulary first and then the rules, which may only name known tags,
 * and fails as a whole on the first problem. Each disease and type becomes a Group of rules with
 * finished texts, so mayOffer and cautions only compare tags. forContent shares one loaded copy
 * per folder, and coverageError compares the diseases with a separate list of names.
 */
#include "server/catalog/ContentRules.h"

#include <algorithm>
#include <mutex>
#include <regex>

#include "common/Json.h"
#include "server/catalog/ContentFile.h"

namespace tavemo::server {

namespace fs = std::filesystem;

namespace {

// load accepts no other code and demands rules for every one of these.
constexpr const char* kTypeCodes = "ABCDEFGHI";

// The search resumes after the inserted text, so a `who` that itself contained the mark would not
// be replaced again without end.
std::string filled(std::string text, const std::string& who) {
  const std::string mark = "{who}";
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + who.size()))
    text.replace(at, mark.size(), who);
  return text;
}

// Compares tags only; two rules with different texts for one tag count as the same.
bool names(const std::vector<ContentRules::Rule>& rules, const std::string& tag) {
  return std::any_of(rules.begin(), rules.end(), [&](const ContentRules::Rule& r) { return r.tag == tag; });
}

}  // namespace

// A nature outside the table gives an empty string, not an error, so the caller has to check for
// it.
std::string ContentRules::natureTag(const std::string& nature) {
  static const std::map<std::string, std::string> tags = {
      {"寒", "cold"}, {"凉", "cool"}, {"平", "neutral"}, {"温", "warm"}, {"热", "hot"}};
  auto found = tags.find(nature);
  return found == tags.end() ? std::string() : found->second;
}

// Null for an unknown id. The index stores positions rather than pointers, so it stays right while
// load is still growing tags_.
const ContentRules::Tag* ContentRules::tag(const std::string& id) const {
  auto found = tagIndex_.find(id);
  return found == tagIndex_.end() ? nullptr : &tags_[found->second];
}

std::optional<ContentRules> ContentRules::load(const fs::path& rulesDir, std::string& error) {
  auto tagsJson = readContentJson(rulesDir / "tags.json", error);
  // Skipped when the tags failed, so `error` keeps the message about the first file.
  auto rulesJson = tagsJson ? readContentJson(rulesDir / "rules.json", error) : std::nullopt;
  if (!rulesJson) return std::nullopt;
  ContentRules out;
  std::string where = "tags.json";
  // Captures `where` by reference, so its messages switch to rules.json once that is assigned. It
  // returns nullopt and therefore does not suit the helpers below that return bool; those write
  // `error` themselves.
  auto fail = [&](const std::string& what) {
    error = (rulesDir / where).string() + ": " + what;
    return std::nullopt;
  };
  try {
    const std::set<std::string> kinds(std::begin(kKinds), std::end(kKinds));
    for (const Json& item : tagsJson->at("tags")) {
      Tag tag{item.at("id").get<std::string>(), item.at("kind").get<std::string>(), item.at("label").get<std::string>(),
              item.at("means").get<std::string>(), item.at("caution").get<std::string>()};
      if (tag.id.empty() || tag.label.empty() || tag.means.empty()) return fail("a tag without id, label or meaning");
      if (!kinds.count(tag.kind)) return fail(tag.id + ": unknown kind " + tag.kind);
      // The default text of a rule is made from this line by filling in the group's `who`, so a
      // line without the mark would not say whom it concerns.
      if (tag.caution.find("{who}") == std::string::npos) return fail(tag.id + ": caution names no {who}");
      // The size before the push is the position the tag is about to get, so this has to stay
      // ahead of the push_back.
      if (!out.tagIndex_.emplace(tag.id, out.tags_.size()).second) return fail(tag.id + " twice");
      out.tags_.push_back(std::move(tag));
    }
    // Checked after the loop because the tags may come in any order.
    for (const char* nature : kNatures)
      if (!out.tag(nature) || out.tag(nature)->kind != "nature") return fail(std::string("no nature tag ") + nature);

    where = "rules.json";
    // A row is a tag (its default line) or {"tag", "text"}.
    auto rules = [&](const Json& list, const std::string& who, std::vector<Rule>& into) -> bool {
      for (const Json& row : list) {
        Rule rule;
        if (row.is_string()) {
          rule.tag = row.get<std::string>();
        } else {
          rule.tag = row.at("tag").get<std::string>();
          rule.text = row.at("text").get<std::string>();
        }
        const Tag* tag = out.tag(rule.tag);
        if (!tag) {
          error = (rulesDir / where).string() + ": " + who + ": unknown tag " + rule.tag;
          return false;
        }
        // Only the list being filled is searched; a tag in both lists of one disease is caught
        // further down.
        if (names(into, rule.tag)) {
          error = (rulesDir / where).string() + ": " + who + ": " + rule.tag + " twice";
          return false;
        }
        // Covers a plain tag row and also an object whose text is empty.
        if (rule.text.empty()) rule.text = filled(tag->caution, who);
        into.push_back(std::move(rule));
      }
      return true;
    };
    // The rows every disease (or type) has, unless it names the tag itself.
    auto withCommon = [&](Group& group, const Json* common, bool cautions) -> bool {
      if (!common) return true;
      // The shared rows are worked out again for each group because their default texts contain
      // that group's `who`.
      std::vector<Rule> never, caution;
      if (!rules(common->at("never"), group.who, never)) return false;
      if (cautions && !rules(common->at("caution"), group.who, caution)) return false;
      // A group's own row wins in either list: if a disease lists a tag under caution, the shared
      // never row for it is dropped and it stays a caution.
      for (auto& rule : never)
        if (!names(group.never, rule.tag) && !names(group.caution, rule.tag)) group.never.push_back(rule);
      // Runs after the never rows were added, so a tag in both shared lists ends up under never
      // only.
      for (auto& rule : caution)
        if (!names(group.never, rule.tag) && !names(group.caution, rule.tag)) group.caution.push_back(rule);
      return true;
    };
    const Json* everyDisease = objectForKeyNotNull(*rulesJson, "everyDisease");
    for (const Json& item : rulesJson->at("diseases")) {
      int id = item.at("id").get<int>();
      Group group;
      group.name = item.at("name").get<std::string>();
      // The wording used in texts can be given; otherwise it is built from the name.
      group.who = item.contains("who") ? item.at("who").get<std::string>() : group.name + "患者";
      if (id <= 0 || group.name.empty()) return fail("a disease without id or name");
      if (!rules(item.at("never"), group.who, group.never) || !rules(item.at("caution"), group.who, group.caution))
        return std::nullopt;
      // Together with withCommon this keeps the two lists of a group apart, so cautions reports a
      // tag at most once per group.
      for (const auto& rule : group.caution)
        if (names(group.never, rule.tag)) return fail(group.name + ": " + rule.tag + " both never and caution");
      // Must follow the group's own rows, since it decides by what is already there.
      if (!withCommon(group, everyDisease, true)) return std::nullopt;
      if (!out.diseases_.emplace(id, std::move(group)).second) return fail("disease " + std::to_string(id) + " twice");
    }
    const Json* everyType = objectForKeyNotNull(*rulesJson, "everyType");
    for (const Json& item : rulesJson->at("types")) {
      std::string code = item.at("code").get<std::string>();
      Group group;
      group.name = item.at("name").get<std::string>();
      group.who = group.name + "质的人";
      // The length is tested first, so code[0] is the entire code.
      if (code.size() != 1 || std::string_view(kTypeCodes).find(code[0]) == std::string_view::npos)
        return fail("unknown type " + code);
      if (!rules(item.at("never"), group.who, group.never)) return std::nullopt;
      // Types have never rows only; with false, the shared caution list is not read for them.
      if (!withCommon(group, everyType, false)) return std::nullopt;
      if (!out.types_.emplace(code[0], std::move(group)).second) return fail("type " + code + " twice");
    }
    // A type without rules would be treated as having nothing to avoid, so a gap stops the load.
    for (const char* c = kTypeCodes; *c; ++c)
      if (!out.types_.count(*c)) return fail(std::string("no rules for type ") + *c);
  } catch (const Json::exception& e) {
    // A missing key or a value of the wrong type throws from at() or get() and ends here as an
    // ordinary error.
    return fail(e.what());
  }
  return out;
}

// The lock is held while loading, so callers arriving together wait and share one load. Success is
// kept for the life of the process, and later edits to the files are not seen; a failure is not
// kept, so the next call tries again. Paths are compared as written, and two spellings of one
// folder load separately.
std::shared_ptr<const ContentRules> ContentRules::forContent(const fs::path& contentDir, std::string& error) {
  static std::mutex mutex;
  static std::map<fs::path, std::shared_ptr<const ContentRules>> loaded;
  std::lock_guard<std::mutex> lock(mutex);
  auto found = loaded.find(contentDir);
  if (found != loaded.end()) return found->second;
  auto rules = load(contentDir / "rules", error);
  if (!rules) return nullptr;
  auto shared = std::make_shared<const ContentRules>(std::move(*rules));
  loaded.emplace(contentDir, shared);
  return shared;
}

// Looks at never rules only, so tags that merely carry a caution are still allowed. Diseases and
// types without a group add no restriction.
bool ContentRules::mayOffer(const RulePerson& person, const std::set<std::string>& tags) const {
  auto clear = [&](const Group& group) {
    return std::none_of(group.never.begin(), group.never.end(), [&](const Rule& r) { return tags.count(r.tag) > 0; });
  };
  for (int d : person.diseases) {
    auto found = diseases_.find(d);
    if (found != diseases_.end() && !clear(found->second)) return false;
  }
  for (char c : person.types) {
    auto found = types_.find(c);
    if (found != types_.end() && !clear(found->second)) return false;
  }
  return true;
}

// Lists every rule the tags meet: diseases before types, and within a group never before caution.
// A tag ruled on by two groups appears twice, each time with that group's text.
std::vector<ContentRules::Caution> ContentRules::cautions(const RulePerson& person,
                                                          const std::set<std::string>& tags) const {
  std::vector<Caution> out;
  auto add = [&](const Group& group, bool fromDisease) {
    for (bool never : {true, false})
      for (const Rule& rule : never ? group.never : group.caution)
        if (tags.count(rule.tag)) out.push_back({rule.tag, group.name, group.who, rule.text, never, fromDisease});
  };
  for (int d : person.diseases) {
    auto found = diseases_.find(d);
    if (found != diseases_.end()) add(found->second, true);
  }
  // Keeps a letter repeated in the person's types from repeating its cautions.
  std::set<char> seen;
  for (char c : person.types) {
    auto found = types_.find(c);
    if (found != types_.end() && seen.insert(c).second) add(found->second, false);
  }
  return out;
}

// A row starting ('1', '2', 'abc' gives 1 → abc; the second number is matched but not kept. An
// unreadable file gives an empty map, and a later row with the same id replaces the earlier one.
std::map<int, std::string> ContentRules::diseaseNames(const fs::path& seedFile) {
  std::map<int, std::string> out;
  auto text = readContentFile(seedFile);
  if (!text) return out;
  // Rows of the seed: ('id', 'group', 'name', …).
  static const std::regex row(R"(\('(\d+)', '\d+', '([^']+)')");
  for (auto it = std::sregex_iterator(text->begin(), text->end(), row); it != std::sregex_iterator(); ++it)
    out[std::stoi((*it)[1])] = (*it)[2];
  return out;
}

// Empty means both sides agree. The first loop finds diseases that lack rules or have another
// name, the second finds rules for ids not in the list; only the first mismatch is reported.
std::string ContentRules::coverageError(const std::map<int, std::string>& names) const {
  for (const auto& [id, name] : names) {
    auto found = diseases_.find(id);
    if (found == diseases_.end()) return "no rules for disease " + std::to_string(id) + " " + name;
    if (found->second.name != name) return "disease " + std::to_string(id) + " is " + name + ", not " + found->second.name;
  }
  for (const auto& [id, group] : diseases_)
    if (!names.count(id)) return "rules for unknown disease " + std::to_string(id) + " " + group.name;
  return {};
}

}  // namespace tavemo::server
