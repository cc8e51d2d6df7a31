#pragma once
// The rule table of the server's advice (content/rules/: tags.json, the tag vocabulary, and
// rules.json, what each chronic disease and each constitution type must never be offered and
// what gets a caution line). Every list that offers something to a person asks it first;
// content/rules/README.md gives the format.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavemo::server {

// A person as the rules see them.
struct RulePerson {
  std::string types;  // constitution codes A–I; any other character is ignored
  std::set<int> diseases;
};

class ContentRules {
 public:
  struct Tag {
    std::string id, kind, label, means;
    std::string caution;  // the default line, "{who}" standing for the person
  };
  // One rule: the tag, and the line a person sees, written to follow the entry's name.
  struct Rule {
    std::string tag, text;
  };
  // The rules of one disease or one type.
  struct Group {
    std::string name;  // "高血压", "阳虚"
    std::string who;   // "高血压患者", "阳虚质的人"
    std::vector<Rule> never, caution;
  };
  // A line that applies to one person and one entry.
  struct Caution {
    std::string tag, name, who, text;
    bool never = false;  // from a rule that keeps the entry out of every offer
    bool fromDisease = false;
  };

  static constexpr const char* kKinds[] = {"fact", "allergen", "nature", "activity"};
  static constexpr const char* kNatures[] = {"cold", "cool", "neutral", "warm", "hot"};

  // Reads `rulesDir` (tags.json and rules.json); nothing, with `error` naming the file and the
  // fault, when a rule names an unknown tag or a disease or type is missing or twice.
  static std::optional<ContentRules> load(const std::filesystem::path& rulesDir, std::string& error);
  // The rules of a content folder ("rules/" inside it), loaded on first use.
  static std::shared_ptr<const ContentRules> forContent(const std::filesystem::path& contentDir, std::string& error);

  const Tag* tag(const std::string& id) const;
  const std::vector<Tag>& tags() const { return tags_; }
  const std::map<int, Group>& diseases() const { return diseases_; }
  const std::map<char, Group>& types() const { return types_; }
  // The nature tag of "寒", "凉", "平", "温", "热"; empty for anything else.
  static std::string natureTag(const std::string& nature);

  // Whether an entry with these tags may be offered to the person (宜, 宜吃, 当季, 食疗滋补, a
  // guide's goods): no never-rule of one of their diseases or types names one of the tags.
  bool mayOffer(const RulePerson& person, const std::set<std::string>& tags) const;
  // The lines that apply: the diseases' rules first (by id), then the types', never-rules
  // before cautions within each; each tag once per disease or type.
  std::vector<Caution> cautions(const RulePerson& person, const std::set<std::string>& tags) const;

  // The disease catalogue's ids and names, from its seed (diseases.sql); empty when unreadable.
  static std::map<int, std::string> diseaseNames(const std::filesystem::path& seedFile);
  // Empty when the table has every disease of `names` (id → name) under the same name and
  // no other; else what differs.
  std::string coverageError(const std::map<int, std::string>& names) const;

 private:
  std::vector<Tag> tags_;
  std::map<std::string, std::size_t> tagIndex_;
  std::map<int, Group> diseases_;
  std::map<char, Group> types_;
};

}  // namespace tavemo::server
