#pragma once
// The server's foods and recipes: the content files under the content folder's "foods/"
// (catalog.json, foods.json, recipes.json), loaded once per folder and checked as they load,
// and the lists the food and recipe methods answer, chosen for the people a request names.
// Every food and recipe carries tags; what may be offered to whom, and the lines said where
// it may not, come from the rule table (ContentRules).

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/Json.h"
#include "server/catalog/ContentRules.h"

namespace tavemo::server {

class FoodCatalog {
 public:
  // One chosen person of a "userinfo" text: constitution code (A–I, or N before the test) and
  // chronic disease ids.
  struct Person {
    std::string tizhi;
    std::set<std::string> diseases;
  };
  // "18,A.18,B,3,5": persons joined by ".", each "category,type[,disease…]". Nothing for a
  // malformed text; an empty text is no people.
  static std::optional<std::vector<Person>> parsePeople(const std::string& userinfo);

  // The catalogue of `contentDir`, loaded on first use; null with `error` when its files are
  // missing or do not hold together.
  static std::shared_ptr<const FoodCatalog> forContent(const std::filesystem::path& contentDir, std::string& error);
  // Loads and checks without caching: refused when a food's tags are unknown or its advice
  // for a type disagrees with the rule table, or a recipe lacks a tag of its foods.
  static std::unique_ptr<FoodCatalog> load(const std::filesystem::path& foodsDir,
                                           std::shared_ptr<const ContentRules> rules, std::string& error);

  bool hasCategory(int cid) const;
  // The position of the food with that id (for foodItem), or nothing.
  std::optional<std::size_t> foodIndex(const std::string& foodId) const;
  bool hasCollection(const std::string& id) const;
  int pageSize() const { return pageSize_; }

  // The foods of a category's whole list, in the order it shows them.
  std::vector<std::size_t> listed(int cid, const std::vector<Person>& people, int month) const;
  // The sections of one page of a category's list; `month` 1–12 chooses the seasonal foods.
  Json advicePage(int cid, const std::vector<Person>& people, int page, int month) const;
  // Foods whose name or alias holds `keyword`, in sections by how they suit the people.
  Json search(const std::string& keyword, const std::vector<Person>& people) const;
  // The recipes of a collection that suit the people; pictures under `imageHost`.
  Json recipes(const std::string& collection, const std::vector<Person>& people, const std::string& imageHost) const;

  // A food item as the lists send it: name, tags and the advices for these people.
  Json foodItem(std::size_t index, const std::vector<Person>& people) const;
  std::size_t foodCount() const { return foods_.size(); }
  const std::string& foodName(std::size_t index) const { return foods_[index].name; }
  const std::set<std::string>& foodTags(std::size_t index) const { return foods_[index].tags; }
  const ContentRules& rules() const { return *rules_; }
  static RulePerson rulePerson(const Person& person);
  std::size_t recipeCount() const { return recipes_.size(); }

 private:
  // Caution: no rule forbids offering it, but one asks for a line; such a food is listed
  // with the ones to eat less of and not offered in the lists.
  enum class Verdict { Good, Neutral, Caution, Bad };
  struct Food {
    Json data;
    std::string id, name;
    std::vector<std::string> aliases;
    std::set<std::string> suits, avoid, tags;
    std::set<int> months;
    bool tonic = false;
  };
  struct Recipe {
    Json data;
    std::string collection;
    std::vector<std::size_t> ingredients;  // indexes into foods_
    std::set<std::string> suits, avoid, tags;
  };

  Verdict verdictFor(const std::set<std::string>& suits, const std::set<std::string>& avoid,
                     const std::set<std::string>& tags, const Person& person) const;
  Verdict verdict(const Food& food, const Person& person) const;
  std::string typeNames(const std::vector<Person>& people) const;
  Json section(const std::string& title, const std::string& color, bool last, Json items) const;

  std::shared_ptr<const ContentRules> rules_;
  Json catalog_;
  int pageSize_ = 20;
  std::vector<Food> foods_;
  std::map<std::string, std::size_t> foodById_;
  std::vector<Recipe> recipes_;
};

}  // namespace tavemo::server
