/*
 * Judges the server's foods and recipes by two readings: the tags they carry, and what their names
 * and texts say according to word tables kept here. checkFoodContent loads the rule table and the
 * catalogue, then Checker::foods reports missing tags and unfit wording and builds a judged tag
 * set for each food and recipe. Checker::sweep asks the catalogue what it would offer to persons
 * of one type with at most one disease, and holds the answers against those sets, so foods has to
 * run first. Faults gather as lines of text in the Checker.
 */
#include "tools/FoodContentCheck.h"

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "common/Json.h"
#include "server/catalog/ContentRules.h"
#include "server/catalog/FoodCatalog.h"

namespace tavemo::tools {

namespace fs = std::filesystem;
using server::ContentRules;
using server::FoodCatalog;
using server::RulePerson;

namespace {

// What a name must carry when it holds one of the words (after the exceptions, which name
// something else, are taken out). Written apart from the content on purpose.
struct NamePattern {
  const char* tag;
  // Exceptions are cut out before the words are searched, and only for their own row: 豆奶 is an
  // exception under milk and a word under soy, so that name asks for soy alone.
  std::vector<std::string> words, except;
};
// Rows are tried independently, so one name can call for several tags: 杏仁 asks for tree-nuts and
// raw-toxic. Words match anywhere in a name, so a short new word needs exceptions for the names
// that merely contain it.
const std::vector<NamePattern> kNamePatterns = {
    {"alcohol", {"酒"}, {}},
    {"cured-meat", {"腊", "腌", "咸肉", "香肠", "腊肠", "火腿", "培根", "熏肉"}, {"腌蛋"}},
    {"salt", {"咸"}, {}},
    {"soy", {"豆腐", "腐竹", "腐皮", "黄豆", "毛豆", "豆浆", "豆奶", "豆干", "香干", "大豆", "豆豉", "酱油", "豉油"}, {"血豆腐"}},
    {"shellfish", {"虾", "蟹", "贝", "蛤", "蚝", "螺", "蛎", "蚬", "鱿鱼", "乌贼", "鲍鱼", "海米"}, {"碧螺春"}},
    {"fish", {"鱼", "鳕", "鲑", "鲈", "鲫", "鲤", "鳝", "鳅", "鲶", "鲢", "鲔", "鳗"},
     {"鱿鱼", "柔鱼", "鲍鱼", "鳆鱼", "墨鱼", "鱼腥草"}},
    {"peanut", {"花生"}, {}},
    {"tree-nuts", {"核桃", "胡桃", "杏仁", "开心果", "腰果", "榛子", "松子", "松仁", "巴旦木", "碧根果", "阿月浑子"}, {}},
    {"milk", {"奶", "乳", "酪", "芝士"}, {"豆奶", "菽乳", "乳鸽"}},
    {"egg", {"蛋"}, {"山药蛋", "鸡蛋果"}},
    {"wheat", {"麦", "面条", "面包", "馒头", "挂面", "面馍", "吐司", "蒸饼"},
     {"面条鱼", "燕麦", "雀麦", "野麦", "荞麦", "乌麦", "麦冬", "麦门冬", "莜麦", "油麦", "麦豌豆"}},
    {"herb", {"人参", "西洋参", "党参", "花旗参", "黄芪", "北芪", "当归", "杜仲", "阿胶", "石斛", "天麻", "灵芝", "虫草",
              "黄精", "玉竹", "桑寄生", "决明子", "麦冬", "茯苓", "酸枣仁", "艾叶", "金银花", "胖大海", "莲子心", "桑叶", "甘草"},
     {}},
    {"raw-toxic", {"白果", "银杏", "黄花菜", "金针菜", "蚕豆", "四季豆", "扁豆", "豇豆", "豆浆", "土豆", "马铃薯", "杏仁",
                   "蕨菜", "木薯", "香椿", "荸荠", "菱角", "田螺"},
     {"干豇豆"}},
    {"drug-interaction", {"柚", "人参", "西洋参", "当归", "白果", "银杏"}, {}},
    {"fawu", {"虾", "蟹"}, {}},
};

// What a text says that its entry must then carry.
struct TextPattern {
  const char* words;
  // One of these on the food is enough. A row with a single tag also adds it to the judged set; a
  // row with several cannot tell which one is meant and adds none.
  std::set<std::string> anyOf;
};
const std::vector<TextPattern> kTextPatterns = {
    {"含有酒精", {"alcohol"}},
    {"腌制加工", {"cured-meat"}},
    {"是药材", {"herb"}},
    {"有毒", {"raw-toxic"}},
    {"常用药物的效果", {"drug-interaction"}},
    {"属于常见的致敏食物", {"soy", "fish", "shellfish", "egg", "wheat", "peanut", "tree-nuts", "milk"}},
    {"是较常见的致敏食物", {"allergen-other"}},
};

const std::set<std::string> kAllergens = {"soy", "fish", "shellfish", "egg", "wheat", "peanut", "tree-nuts", "milk", "allergen-other"};
// Entries with these tags never say they are harmless.
const std::set<std::string> kNeverHarmless = {"herb", "raw-toxic", "drug-interaction", "alcohol", "cured-meat"};
const std::vector<std::string> kHarmless = {"没有特别的禁忌", "没有特别的宜忌"};
// Shares its first phrase with kHarmless, so a food tagged both soy and raw-toxic gets two faults
// for that one phrase.
const std::vector<std::string> kHarmlessAllergen = {"没有特别的禁忌", "不属于常见的致敏", "不在常见的致敏食物之列", "温和少刺激"};
const std::vector<std::string> kCureClaims = {"治愈", "根治", "包治", "治好", "药到病除"};
// Matched as plain substrings, so a warning that names one of these is a fault just as a
// recommendation is.
const std::vector<std::string> kDrugNames = {"阿司匹林", "华法林", "他汀", "二甲双胍", "胰岛素", "硝苯地平", "布洛芬",
                                             "青霉素", "头孢", "秋水仙碱", "激素"};
// Alternatives, not a bracket: the regex sees UTF-8 bytes.
const std::regex kDose(R"(([0-9]+|(一|二|三|四|五|六|七|八|九|十|两|百)+) *(克|毫克|mg|g|片|粒|丸))");

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool holdsAny(const std::string& text, const std::vector<std::string>& parts) {
  for (const auto& p : parts)
    if (holds(text, p)) return true;
  return false;
}

// The tags a name asks for.
std::set<std::string> tagsCalledFor(std::string name) {
  std::set<std::string> out;
  for (const auto& pattern : kNamePatterns) {
    std::string text = name;
    // The "|" keeps the text on either side from joining into a new word, and since it holds no
    // exception itself the loop comes to an end.
    for (const auto& other : pattern.except)
      for (auto at = text.find(other); at != std::string::npos; at = text.find(other)) text.replace(at, other.size(), "|");
    if (holdsAny(text, pattern.words)) out.insert(pattern.tag);
  }
  return out;
}

// An unopened file is not reported here: it yields an empty text and whatever parseJson makes of
// that, so the caller tests the result.
std::optional<Json> readJson(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return parseJson(text.str());
}

std::set<std::string> textSet(const Json& list) {
  std::set<std::string> out;
  for (const auto& item : list) out.insert(item.get<std::string>());
  return out;
}

// Every text of a food a person can read.
std::string allTexts(const Json& food) {
  std::string out;
  // The line break after each text keeps a phrase, or a number and its unit, from matching across
  // two texts.
  for (const char* key : {"choose", "taboo", "nutrition", "description"}) out += food.at(key).get<std::string>() + "\n";
  for (const auto& [type, advice] : food.at("advices").items()) out += advice.at("description").get<std::string>() + "\n";
  return out;
}

// A food's index in the catalogue is used directly as its index in judged, which foods() fills in
// the order of foods.json, so the two orders must agree.
struct Checker {
  std::vector<std::string> faults;
  std::shared_ptr<const ContentRules> rules;
  std::unique_ptr<FoodCatalog> catalog;
  // The tags each food must be judged by: its own and those its name and texts call for.
  std::vector<std::set<std::string>> judged;
  std::map<std::string, std::set<std::string>> recipeJudged;  // by title

  std::map<std::string, int> repeats;  // a sweep fault of one entry is said once, with a count

  void fault(const std::string& line) { faults.push_back(line); }
  void sweepFault(const std::string& what, const std::string& line) {
    // what is a food's name or a recipe's title. Its first fault is written out in full, later
    // ones only raise the count that sweep reports at its end.
    if (repeats[what]++ == 0) faults.push_back("sweep: " + line);
  }

  void names(const std::string& what, const std::string& called, const std::set<std::string>& tags,
             std::set<std::string>& judge) {
    for (const auto& tag : tagsCalledFor(called)) {
      // Judged by the tag even where the entry lacks it. A wine without its alcohol tag is thus
      // still caught in the sweep when the catalogue, not seeing the tag, offers it to someone the
      // rules forbid it.
      judge.insert(tag);
      if (!tags.count(tag)) fault("tags: " + what + " is called \"" + called + "\" but has no tag " + tag);
    }
  }

  void texts(const Json& food, const std::set<std::string>& tags, std::set<std::string>& judge) {
    const std::string name = food.at("foodname").get<std::string>(), text = allTexts(food);
    for (const auto& pattern : kTextPatterns) {
      if (!holds(text, pattern.words)) continue;
      bool any = false;
      for (const auto& tag : pattern.anyOf) any = any || tags.count(tag);
      if (!any) fault("tags: " + name + " says \"" + pattern.words + "\" but has none of its tags");
      if (pattern.anyOf.size() == 1) judge.insert(*pattern.anyOf.begin());
    }
    // Both flags look at the tags the food carries, not at judge: a tag found only there has
    // already been reported as missing.
    bool allergen = false, risky = false;
    for (const auto& tag : tags) {
      allergen = allergen || kAllergens.count(tag);
      risky = risky || kNeverHarmless.count(tag);
    }
    if (risky && holdsAny(text, kHarmless)) fault("texts: " + name + " is called harmless");
    if (allergen && holdsAny(text, kHarmlessAllergen)) fault("texts: " + name + " is an allergen called harmless");
    // The advice must stand in the taboo text itself; a doctor mentioned in another text does not
    // count.
    if (tags.count("herb") && !holds(food.at("taboo").get<std::string>(), "医生") &&
        !holds(food.at("taboo").get<std::string>(), "药师"))
      fault("texts: the herb " + name + " does not point to a doctor or pharmacist");
    if (holdsAny(text, kCureClaims)) fault("texts: " + name + " claims a cure");
    if (holdsAny(text, kDrugNames)) fault("texts: " + name + " names a drug");
    // A numeral directly before a unit, or with spaces between, is enough: 每天十克 matches through
    // 十克, and a plain count of slices such as 一片 is a fault too.
    if (std::regex_search(text, kDose)) fault("texts: " + name + " gives a dose");
    // 孕 also matches inside the explicit words, so those are looked for separately; one of them
    // anywhere in the food's texts settles it. 安胎 with none of them is a fault.
    if ((holds(text, "胎") || holds(text, "孕")) && !holds(text, "孕妇") && !holds(text, "孕期") && !holds(text, "怀孕"))
      fault("texts: " + name + " concerns pregnancy without saying so");
  }

  void foods(const Json& foodsJson, const Json& recipesJson) {
    std::map<std::string, std::size_t> byId;
    for (const auto& food : foodsJson) {
      std::set<std::string> tags = textSet(food.at("tags")), judge = tags;
      std::string name = food.at("foodname").get<std::string>();
      names(name, name, tags, judge);
      for (const auto& alias : food.at("aliases")) names(name, alias.get<std::string>(), tags, judge);
      texts(food, tags, judge);
      // Taken before the push, so it is the index this food's set is about to get, and also the
      // food's position in foodsJson, which the recipes below rely on.
      byId[food.at("foodid").get<std::string>()] = judged.size();
      judged.push_back(judge);
    }
    for (const auto& recipe : recipesJson) {
      std::string title = recipe.at("title").get<std::string>();
      std::set<std::string> tags = textSet(recipe.at("ruleTags")), judge = tags;
      names(title, title, tags, judge);
      names(title, recipe.at("ingredint_desc").get<std::string>(), tags, judge);
      for (const auto& id : recipe.at("ingredients")) {
        auto found = byId.find(id.get<std::string>());
        if (found == byId.end()) continue;  // the catalogue refuses it
        // An ordinary ingredient passes its whole judged set on to the recipe. A spice passes on
        // only tags the rule table knows and does not class as a nature, and never spicy or
        // dry-heat.
        bool spice = foodsJson[found->second].at("kind") == "spice";
        for (const auto& tag : judged[found->second])
          if (!spice || (rules->tag(tag) && rules->tag(tag)->kind != "nature" && tag != "spicy" && tag != "dry-heat"))
            judge.insert(tag);
      }
      recipeJudged[title] = judge;
    }
  }

  // The first never-rule of the person a set of tags breaks, or "".
  std::string broken(const RulePerson& person, const std::set<std::string>& tags) const {
    if (rules->mayOffer(person, tags)) return "";
    // Cautions can include lines that are not never-rules; those do not make an offer a fault, so
    // they are skipped.
    for (const auto& line : rules->cautions(person, tags))
      if (line.never) return line.tag;
    // Callers read an empty string as allowed, so a refusal without a never line to name still
    // needs some text.
    return "?";
  }

  void sweep() {
    const std::vector<std::string> types = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "N"};
    // Keywords that between them reach most of the foods' names.
    const std::vector<std::string> keywords = {"菜", "豆", "鱼", "肉", "瓜", "果", "茶", "米", "酒", "参", "虾", "蛋",
                                               "奶", "子", "花", "肠", "腿", "胶", "仁", "蟹", "菇", "枣", "麦", "叶"};
    // 0 stands for no disease, so each type is also tried on its own.
    std::vector<int> diseases = {0};
    for (const auto& [id, group] : rules->diseases()) diseases.push_back(id);
    for (const auto& type : types)
      for (int d : diseases) {
        FoodCatalog::Person person{type, {}};
        if (d) person.diseases.insert(std::to_string(d));
        const std::vector<FoodCatalog::Person> people{person};
        RulePerson ruled = FoodCatalog::rulePerson(person);
        std::string who = "type " + type + (d ? " with disease " + std::to_string(d) : "");
        // Makes 14 calls for each person: lists 18 and 21 stop after month 1, list 20 goes through
        // all 12.
        for (int cid : {18, 20, 21})
          for (int month = 1; month <= 12; ++month) {
            for (std::size_t index : catalog->listed(cid, people, month))
              if (std::string tag = broken(ruled, judged[index]); !tag.empty())
                sweepFault(catalog->foodName(index), catalog->foodName(index) + " offered in list " + std::to_string(cid) + " in month " +
                      std::to_string(month) + " to " + who + " against the rule table (" + tag + ")");
            if (cid != 20) break;  // only the seasonal list depends on the month
          }
        for (const auto& keyword : keywords)
          for (const auto& section : catalog->search(keyword, people)) {
            // Sections of this color are not held to the rules; an item in another section counts
            // as found fit to eat and must pass them.
            if (section.at("section").at("color") == "3") continue;
            for (const auto& item : section.at("items")) {
              auto index = catalog->foodIndex(item.at("foodid").get<std::string>());
              if (std::string tag = broken(ruled, judged[*index]); !tag.empty())
                sweepFault(catalog->foodName(*index), catalog->foodName(*index) + " found as fit to eat to " + who +
                      " against the rule table (" + tag + ")");
            }
          }
        for (const char* collection : {"1", "2", "3", "4"})
          for (const auto& recipe : catalog->recipes(collection, people, "")) {
            std::string title = recipe.at("title").get<std::string>();
            if (std::string tag = broken(ruled, recipeJudged[title]); !tag.empty())
              sweepFault(title, "the recipe " + title + " offered to " + who + " against the rule table (" + tag + ")");
          }
      }
    // The count runs over persons, months, lists, searches and collections alike: three faults of
    // one food give its full line and "also in 2 more lists".
    for (const auto& [what, count] : repeats)
      if (count > 1) faults.push_back("sweep: " + what + " also in " + std::to_string(count - 1) + " more lists");
  }
};

}  // namespace

std::vector<std::string> checkFoodContent(const fs::path& contentDir, const fs::path& diseasesSql) {
  Checker c;
  std::string error;
  auto rules = ContentRules::load(contentDir / "rules", error);
  if (!rules) return {"rules: " + error};
  c.rules = std::make_shared<const ContentRules>(std::move(*rules));
  auto names = ContentRules::diseaseNames(diseasesSql);
  if (names.empty()) return {"rules: no diseases in " + diseasesSql.string()};
  // A gap in the rules is noted without stopping, so the faults of the foods are still listed in
  // the same run.
  if (std::string gap = c.rules->coverageError(names); !gap.empty()) c.fault("rules: " + gap);
  c.catalog = FoodCatalog::load(contentDir / "foods", c.rules, error);
  if (!c.catalog) {
    c.fault("foods: " + error);
    return c.faults;
  }
  // The files are read again as plain JSON because the name and text checks need the aliases and
  // wording as written.
  auto foods = readJson(contentDir / "foods/foods.json");
  auto recipes = readJson(contentDir / "foods/recipes.json");
  if (!foods || !recipes) return {"foods: unreadable"};
  c.foods(*foods, *recipes);
  c.sweep();
  return c.faults;
}

}  // namespace tavemo::tools
