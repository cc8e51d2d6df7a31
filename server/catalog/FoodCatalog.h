#pragma once
// The server's foods and recipes: the content files under the content folder's "foods/"
// (catalog.json, foods.json, recipes.json), loaded once per folder and checked as they load,
// and the lists the food and recipe methods answer, chosen for the people a request names.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/Json.h"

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
  // Loads and checks without caching.
  static std::unique_ptr<FoodCatalog> load(const std::filesystem::path& foodsDir, std::string& error);

  bool hasCategory(int cid) const;
  // The position of the food with that id (for foodItem), or nothing.
  std::optional<std::size_t> foodIndex(const std::string& foodId) const;
  bool hasCollection(const std::string& id) const;
  int pageSize() const { return pageSize_; }

  // The sections of one page of a category's list; `month` 1–12 chooses the seasonal foods.
  Json advicePage(int cid, const std::vector<Person>& people, int page, int month) const;
  // Foods whose name or alias holds `keyword`, in sections by how they suit the people.
  Json search(const std::string& keyword, const std::vector<Person>& people) const;
  // The recipes of a collection that suit the people; pictures under `imageHost`.
  Json recipes(const std::string& collection, const std::vector<Person>& people, const std::string& imageHost) const;

  // A food item as the lists send it: name, tags and the advices for these people.
  Json foodItem(std::size_t index, const std::vector<Person>& people) const;
  std::size_t foodCount() const { return foods_.size(); }
  std::size_t recipeCount() const { return recipes_.size(); }

 private:
  enum class Verdict { Good, Neutral, Bad };
  struct Food {
    Json data;
    std::string id, name;
    std::vector<std::string> aliases;
    std::set<std::string> suits, avoid, diseases;
    std::set<int> months;
    bool tonic = false;
  };
  struct Recipe {
    Json data;
    std::string collection;
    std::vector<std::size_t> ingredients;  // indexes into foods_
    std::set<std::string> suits, avoid, diseases;
  };

  static Verdict verdictFor(const std::set<std::string>& suits, const std::set<std::string>& avoid,
                            const std::set<std::string>& diseases, const Person& person);
  Verdict verdict(const Food& food, const Person& person) const;
  std::string typeNames(const std::vector<Person>& people) const;
  Json section(const std::string& title, const std::string& color, bool last, Json items) const;

  Json catalog_;
  int pageSize_ = 20;
  std::vector<Food> foods_;
  std::map<std::string, std::size_t> foodById_;
  std::vector<Recipe> recipes_;
};

}  // namespace tavemo::server
