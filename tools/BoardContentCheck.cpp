#include "tools/BoardContentCheck.h"

#include <cstring>
#include <regex>
#include <set>

#include "common/Json.h"
#include "server/catalog/BoardPicker.h"
#include "server/catalog/ContentFile.h"
#include "server/catalog/FoodCatalog.h"
#include "server/catalog/ServerContent.h"

namespace tavemo::tools {

namespace {

using server::BoardItem;

// What an item's words say it must be tagged with, written apart from the items' tags. A
// pattern is searched in the title and the text; each tag listed must be on the item.
struct Pattern {
  const char* words;
  std::vector<std::string> tags;
};

const std::vector<Pattern>& patterns() {
  static const std::vector<Pattern> table = {
      // activities
      {"泡脚", {"foot-soak"}},
      {"冷水", {"cold-water"}},
      {"秋冻", {"cold-exposure"}},
      {"桑拿|高温瑜伽", {"heat-exposure"}},
      {"慢跑|快走|跑步|球类|剧烈|冲刺", {"strenuous"}},
      {"登高望远|登山|爬山|爬楼|小山", {"climbing"}},
      {"游泳", {"swimming"}},
      {"踏青|郊游|赏花|郊外", {"pollen"}},
      {"空腹(运动|晨练|出门|喝)|节食|不吃早饭", {"fasting"}},
      // facts
      {"酒", {"alcohol"}},
      {"腊肉|腌|咸肉|香肠|火腿|咸鱼", {"cured-meat", "salt"}},
      {"咸肉", {"fat"}},
      {"淡盐水|咸菜", {"salt"}},
      {"甜食|甜点|糖果|含糖|甜饮|甜腻|红枣", {"sugar"}},
      {"海鲜|肉汤|动物血|内脏|啤酒|鸭汤|鸡汤|羊肉汤|老鸭", {"purine"}},
      {"油炸|炸鸡|肥肉|肥厚|烧烤", {"fat"}},
      {"内脏|蟹", {"cholesterol"}},
      {"浓茶|咖啡|清明茶|新茶", {"caffeine"}},
      {"辛辣|辣椒|麻辣|花椒", {"spicy"}},
      {"人参|鹿茸|当归|黄芪|阿胶|西洋参", {"herb"}},
      {"活血", {"drug-interaction"}},
      {"发物|羊肉|春笋|香椿|韭菜|海鲜|蟹", {"fawu"}},
      {"扁豆|香椿|黄花菜", {"raw-toxic"}},
      {"海带|紫菜", {"iodine"}},
      {"粥|粽子|山药|汤面|凉面|面条", {"starch"}},
      {"粗粮|糯米|粽子|笋", {"coarse"}},
      {"山楂", {"acid"}},
      {"菠菜", {"oxalate", "potassium"}},
      // allergens
      {"豆腐|豆制品|黄豆|毛豆|豆浆|腐竹|豆类", {"soy"}},
      {"鱼", {"fish"}},
      {"虾|蟹|贝|海鲜", {"shellfish"}},
      {"鸡蛋|立夏蛋|蛋奶|吃蛋|蛋糕", {"egg"}},
      {"奶|冰淇淋", {"milk"}},
      {"饺子|春卷|春饼|烙饼|汤面|凉面|面条|面包|小麦", {"wheat"}},
      {"花生", {"peanut"}},
      {"核桃|杏仁|腰果|开心果|榛子|松子|坚果", {"tree-nuts"}},
      // natures
      {"绿豆(?!芽)|苦瓜|苦菜|柿子|蟹|冰淇淋|冷饮|冰饮|生冷", {"cold"}},
      {"梨|百合|冬瓜|丝瓜|黄瓜|鸭", {"cool"}},
      {"羊肉|荔枝", {"hot"}},
      {"韭菜|鸡汤|鸡肉|生姜", {"warm"}},
  };
  return table;
}

// Rules the board's safety rests on, named here apart from the table so that a rule taken out
// of it fails the check: (disease id or 0, type code or 0, tag).
struct Required {
  int disease;
  char type;
  const char* tag;
};
const Required kRequired[] = {
    {6, 0, "foot-soak"}, {6, 0, "fasting"},   {6, 0, "sugar"},        {7, 0, "purine"},    {1, 0, "salt"},
    {26, 0, "salt"},     {2, 0, "strenuous"}, {5, 0, "strenuous"},    {2, 0, "climbing"},  {25, 0, "climbing"},
    {18, 0, "pollen"},   {20, 0, "pollen"},   {30, 0, "fawu"},        {31, 0, "shellfish"}, {3, 0, "fat"},
    {14, 0, "fat"},      {10, 0, "fat"},      {12, 0, "coarse"},      {0, 'I', "shellfish"}, {0, 'I', "fawu"},
    {0, 'I', "egg"},     {0, 'C', "cold"},    {0, 'C', "cold-water"}, {0, 'C', "cold-exposure"},
    {0, 'B', "strenuous"}, {0, 'D', "hot"},   {0, 'F', "hot"},
};

// Words no board text may use: a promise of cure or a dose.
const std::regex kForbidden("治愈|根治|痊愈|包治|药到病除|特效|毫克|每次服|一日.次");

std::set<std::string> impliedTags(const BoardItem& item) {
  static const auto compiled = [] {
    std::vector<std::pair<std::regex, const Pattern*>> out;
    for (const Pattern& p : patterns()) out.emplace_back(std::regex(p.words), &p);
    return out;
  }();
  // Words named only to be avoided ("少放肥肉", "比含糖饮料", "不必秋冻") imply nothing: a
  // 少, 不, 别, 免, 忌, 戒 or 比 earlier in the same clause negates them.
  static const std::regex negation("少|不|别|免|忌|戒|比");
  std::set<std::string> tags;
  const std::string text = item.title + "：" + item.desc;
  for (const auto& [re, pattern] : compiled)
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
      std::size_t at = static_cast<std::size_t>(it->position());
      std::size_t start = 0;
      for (const char* mark : {"，", "。", "；", "："}) {
        std::size_t found = text.rfind(mark, at);
        if (found != std::string::npos && found + std::strlen(mark) <= at) start = std::max(start, found + std::strlen(mark));
      }
      if (std::regex_search(text.substr(start, at - start), negation)) continue;
      tags.insert(pattern->tags.begin(), pattern->tags.end());
    }
  return tags;
}

// The moments the sweep tries: every solar term with its season, every weather at once, and
// hours inside each hour range of the board.
std::vector<server::BoardMoment> moments() {
  std::vector<server::BoardMoment> out;
  for (int term = 1; term <= 24; ++term)
    for (std::optional<int> hour : {std::optional<int>(), std::optional<int>(2), std::optional<int>(8),
                                    std::optional<int>(12), std::optional<int>(21)}) {
      server::BoardMoment m;
      m.jieqi = term;
      m.season = server::BoardPicker::seasonOfJieqi(term);
      m.hour = hour;
      m.weather = server::BoardContent::weatherTags();
      out.push_back(m);
    }
  return out;
}

// The guides' goods: every entry a food of the catalogue, and a guide written for one type
// (its audience names it) lists only what that type may be offered, since the server leaves
// out what a type's rules forbid.
void checkGoods(const std::filesystem::path& contentDir, const server::ContentRules& rules,
                std::vector<std::string>& faults) {
  std::string error;
  auto shared = server::ContentRules::forContent(contentDir, error);
  auto foods = shared ? server::FoodCatalog::load(contentDir / "foods", shared, error) : nullptr;
  if (!foods) {
    faults.push_back(error);
    return;
  }
  std::error_code ec;
  for (const auto& file : std::filesystem::directory_iterator(contentDir / "scenes" / "guides", ec)) {
    auto guide = server::readContentJson(file.path(), error);
    if (!guide || !guide->is_object()) {
      faults.push_back(guide ? file.path().filename().string() + ": not a guide" : error);
      continue;
    }
    const Json* document = objectForKeyNotNull(*guide, "document");
    if (!document) continue;
    std::string types;
    for (const Json& t : guide->value("audience", Json::object()).value("tizhi", Json::array()))
      if (t.is_string()) types += t.get<std::string>();
    const Json pages = document->value("pages", Json::object());
    for (const auto& [key, page] : pages.items())
      for (const Json& section : page.value("goodslist", Json::array()))
        for (const Json& id : section.value("items", Json::array())) {
          auto food = id.is_string() ? foods->foodIndex(id.get<std::string>()) : std::nullopt;
          const std::string where = file.path().filename().string() + ": goods " + jsonText(id);
          if (!food) {
            faults.push_back(where + " is no food");
            continue;
          }
          for (char type : types)
            if (!rules.mayOffer({std::string(1, type), {}}, foods->foodTags(*food)))
              faults.push_back(where + " (" + foods->foodName(*food) + ") is offered to its own type " + type +
                               " against the rule table");
        }
  }
}

}  // namespace

std::vector<std::string> checkBoardContent(const std::filesystem::path& contentDir) {
  std::vector<std::string> faults;
  std::unique_ptr<server::ServerContent> content;
  std::string error;
  if (!server::ServerContent::load(contentDir, content, error) || !content) {
    faults.push_back(error.empty() ? "no board content" : error);
    return faults;
  }
  const server::BoardContent& board = content->board;
  const server::ContentRules& rules = board.rules();

  for (const Required& r : kRequired) {
    server::RulePerson person{r.type ? std::string(1, r.type) : "", {}};
    if (r.disease) person.diseases.insert(r.disease);
    if (rules.mayOffer(person, {r.tag}))
      faults.push_back(std::string("the rule table lets ") +
                       (r.disease ? "disease " + std::to_string(r.disease) : "type " + std::string(1, r.type)) +
                       " be offered " + r.tag);
  }

  std::vector<std::set<std::string>> judged;  // each item's tags with what its words imply
  for (const BoardItem& item : board.items()) {
    std::set<std::string> implied = impliedTags(item);
    for (const std::string& tag : implied)
      if (!item.tags.count(tag)) faults.push_back("board item " + item.title + " lacks the tag " + tag + " its words imply");
    if (std::regex_search(item.title + item.desc, kForbidden))
      faults.push_back("board item " + item.title + " promises a cure or names a dose");
    implied.insert(item.tags.begin(), item.tags.end());
    judged.push_back(std::move(implied));
  }

  checkGoods(contentDir, rules, faults);

  // The sweep: no person may be offered an item that is against the table for them.
  server::BoardPicker picker(board);
  const auto when = moments();
  struct Profile {
    const char* gender;
    const char* birthday;
  };
  const Profile profiles[] = {{"1", "20180601"}, {"2", "20060601"}, {"2", "19960601"}, {"1", "19800601"}, {"2", "19500601"}};
  std::vector<std::string> typeLists = {""};
  for (char c = 'A'; c <= 'I'; ++c) typeLists.push_back(std::string(1, c));
  for (const std::string& types : typeLists)
    for (int disease = 0; disease <= 33; ++disease) {
      std::set<int> diseases;
      if (disease) diseases.insert(disease);
      for (std::size_t i = 0; i < board.items().size(); ++i) {
        const BoardItem& item = board.items()[i];
        bool against = (disease && item.unsuitable.count(disease)) ||
                       (!types.empty() && item.unsuitableTypes.count(types[0])) ||
                       (item.yi && !rules.cautions({types, diseases}, judged[i]).empty());
        if (!against) continue;
        for (const Profile& profile : profiles) {
          server::BoardPerson person = server::BoardPerson::fromRequest(
              types, profile.gender, profile.birthday, disease ? std::to_string(disease) : "", "20260601");
          bool offered = false;
          for (const auto& m : when) offered = offered || picker.suits(item, person, m);
          if (offered) {
            faults.push_back("board item " + item.title + " is offered against the rule table to type " +
                             (types.empty() ? "none" : types) + ", disease " + std::to_string(disease));
            break;
          }
        }
      }
    }
  return faults;
}

}  // namespace tavemo::tools
