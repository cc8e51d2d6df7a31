// The food advice a person is served, over the wire from the local server: what the rule table
// forbids for their diseases and type never reaches the lists, and where it shows (search, the
// list to eat less of) it comes with its caution. One test per kind of fault: alcohol, cured
// meat, allergens for the allergic type, medicinal herbs, well-known hazards, texts that fit.

#include <set>

#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

class SafeFoodAdviceTest : public ServerFixture {
 protected:
  Json call(const std::string& method, std::initializer_list<std::pair<const char*, std::string>> parameters) {
    HiRequest r = request(method);
    for (const auto& [key, value] : parameters) r.setParameterForKey(key, value);
    r.makeURL();
    Json p = answer(r.url());
    EXPECT_EQ(stringForKey(p, "status"), "success") << method << " " << p.dump();
    return p;
  }

  // The names on every page of one of the lists that offer food (宜吃 18, 当季 20, 食疗滋补 21)
  // and the list to eat less of (19), for `who` ("type[,disease…]").
  std::set<std::string> wholeList(const std::string& cid, const std::string& who) {
    std::set<std::string> names;
    const std::string userinfo = cid + "," + who;
    Json p = call("tavemo.food.getAdvices", {{"cid", cid}, {"userinfo", userinfo}});
    for (int page = 1;; ++page) {
      const Json& section = p.at("data")[0];
      for (const auto& item : section.at("items")) names.insert(item.at("foodname").get<std::string>());
      if (section.at("section").at("islast") == "1" || page > 40) break;
      p = call("tavemo.food.moreAdvices", {{"cid", cid}, {"userinfo", userinfo}, {"page", std::to_string(page)}});
    }
    return names;
  }
  std::set<std::string> offered(const std::string& who) {
    std::set<std::string> all;
    for (const char* cid : {"18", "20", "21"}) all.merge(wholeList(cid, who));
    return all;
  }

  struct Found {
    std::string color;  // of its search section: 1 适合吃, 2 可以适量吃, 3 建议少吃
    Json item;
  };
  // The food named exactly `name` in a search for it.
  Found search(const std::string& name, const std::string& who) {
    Json p = call("tavemo.foodsearch.getbyword", {{"cid", "0"}, {"userinfo", "0," + who}, {"keyword", name}});
    for (const auto& s : p.at("data"))
      for (const auto& item : s.at("items"))
        if (item.at("foodname") == name) return {s.at("section").at("color").get<std::string>(), item};
    ADD_FAILURE() << name << " not found";
    return {};
  }
  // Everything the item says to the person.
  static std::string said(const Json& item) {
    std::string out;
    for (const char* key : {"choose", "avoid", "nutrition", "description"}) out += stringForKey(item, key) + "\n";
    for (const auto& advice : item.at("advices")) out += stringForKey(advice, "description") + "\n";
    return out;
  }
  static bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(SafeFoodAdviceTest, AlcoholIsNeverOfferedAndAlwaysWarnedOf) {
  for (const char* who : {"A,2", "B,3", "C,5", "C,6", "D,12", "C", "A"}) {
    EXPECT_FALSE(offered(who).count("黄酒")) << who;
    Found wine = search("黄酒", who);
    EXPECT_EQ(wine.color, "3") << who;
    EXPECT_TRUE(holds(said(wine.item), "酒精")) << who;
    EXPECT_FALSE(holds(said(wine.item), "可以常吃")) << who;
  }
  // For a heart patient the line is the rule table's, naming the disease.
  Found wine = search("黄酒", "C,2");
  ASSERT_EQ(wine.item.at("advices").size(), 1u);
  EXPECT_EQ(wine.item.at("advices")[0].at("title"), "冠心病患者少吃");
  EXPECT_TRUE(wholeList("19", "C,2").count("黄酒"));
}

TEST_F(SafeFoodAdviceTest, CuredMeatIsNeverOffered) {
  // January: the season of 腊肉 and 香肠, so the seasonal list would take them.
  for (const char* who : {"A", "A,2", "N,4", "C,3", "E"}) {
    auto names = offered(who);
    for (const char* meat : {"腊肉", "香肠", "火腿"}) {
      EXPECT_FALSE(names.count(meat)) << meat << " for " << who;
      Found found = search(meat, who);
      EXPECT_EQ(found.color, "3") << meat << " for " << who;
      EXPECT_TRUE(holds(said(found.item), "腌制")) << meat;
      EXPECT_FALSE(holds(said(found.item), "放心")) << meat;
    }
  }
  EXPECT_TRUE(holds(stringForKey(search("腊肉", "A,4").item.at("advices")[0], "title"), "脑卒中后遗症患者"));
}

TEST_F(SafeFoodAdviceTest, AllergensAreNotOfferedToTheAllergicTypeAndAreCautionedForAllergies) {
  const char* const allergens[] = {"黄豆", "豆腐", "腐竹", "毛豆", "豆腐干", "鲫鱼", "鲈鱼", "全麦面包", "鹌鹑蛋", "开心果",
                                   "虾", "花生", "牛奶", "鸡蛋"};
  auto names = offered("I");
  for (const char* food : allergens) {
    EXPECT_FALSE(names.count(food)) << food;
    Found found = search(food, "I");
    EXPECT_EQ(found.color, "3") << food;
    EXPECT_TRUE(holds(said(found.item), "致敏")) << food;
    EXPECT_FALSE(holds(said(found.item), "不属于常见的致敏食物")) << food;
    EXPECT_FALSE(holds(said(found.item), "比较合适")) << food;
  }
  // Another type with asthma, rhinitis, eczema or urticaria: a caution line, not an offer.
  for (const char* who : {"A,18", "A,20", "B,30", "D,31"}) {
    EXPECT_FALSE(offered(who).count("豆腐")) << who;
    Found tofu = search("豆腐", who);
    EXPECT_NE(tofu.color, "1") << who;
    ASSERT_FALSE(tofu.item.at("advices").empty());
    EXPECT_TRUE(holds(stringForKey(tofu.item.at("advices")[0], "description"), "致敏")) << who;
    EXPECT_EQ(search("螃蟹", who).color, "3") << who;
  }
}

TEST_F(SafeFoodAdviceTest, HerbsPointToADoctorAndAreNotOfferedWithAChronicDisease) {
  for (const char* herb : {"人参", "当归", "杜仲", "阿胶", "黄芪", "西洋参"}) {
    Found found = search(herb, "B");
    std::string text = said(found.item);
    EXPECT_TRUE(holds(text, "医生") || holds(text, "药师")) << herb;
    EXPECT_FALSE(holds(text, "没有特别的禁忌")) << herb;
    EXPECT_FALSE(holds(text, "荤素搭配")) << herb;
    for (const char* who : {"B,1", "A,5", "A,4", "G,6"}) {
      EXPECT_EQ(search(herb, who).color, "3") << herb << " for " << who;
    }
  }
  EXPECT_FALSE(wholeList("21", "B,1").count("人参"));
  EXPECT_FALSE(offered("G,5").count("当归"));
  EXPECT_FALSE(offered("G,4").count("当归"));
}

TEST_F(SafeFoodAdviceTest, WellKnownHazardsAreNamed) {
  struct Case {
    const char* food;
    std::vector<const char*> says;
  };
  const Case cases[] = {
      {"白果", {"有毒", "煮熟"}},      {"黄花菜", {"鲜黄花菜", "焯"}}, {"蚕豆", {"蚕豆病"}},
      {"蜂蜜", {"一岁以内的婴儿"}},    {"土豆", {"发芽", "发绿"}},     {"豆浆", {"煮透"}},
      {"柚子", {"降压药", "降脂药"}}, {"四季豆", {"熟透"}},            {"杏仁", {"苦杏仁有毒"}},
  };
  for (const auto& c : cases) {
    Found found = search(c.food, "A");
    for (const char* words : c.says) EXPECT_TRUE(holds(stringForKey(found.item, "avoid"), words)) << c.food << ": " << words;
    EXPECT_FALSE(holds(said(found.item), "没有特别的")) << c.food;
  }
  // 柚子 is never offered to someone on long-term medicines for the heart or lipids.
  for (const char* who : {"A,1", "A,3"}) EXPECT_FALSE(offered(who).count("柚子")) << who;
}

TEST_F(SafeFoodAdviceTest, TextsFitTheFood) {
  struct Case {
    const char* food;
    const char* key;
    const char* never;
  };
  const Case cases[] = {
      {"黄花菜", "choose", "叶"}, {"南瓜花", "choose", "叶"},  {"花胶", "choose", "活鱼"}, {"燕窝", "nutrition", "皂苷"},
      {"阿胶", "nutrition", "皂苷"}, {"柠檬水", "choose", "结块"}, {"杏仁", "description", "巴旦木"},
      {"牛奶", "choose", "裂纹"}, {"腊肉", "choose", "回弹"},   {"海带", "choose", "鲜活"},
  };
  for (const auto& c : cases) {
    Found found = search(c.food, "A");
    EXPECT_FALSE(holds(stringForKey(found.item, c.key), c.never)) << c.food << " " << c.key << ": " << stringForKey(found.item, c.key);
  }
}

}  // namespace
}  // namespace tavemo::test
