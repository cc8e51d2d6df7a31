// The food and recipe methods over the real local server: lists and their pages, search by
// name and alias, recipes, and bad input answered soundly.

#include <set>

#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

// Calls the methods through signed URLs, as the client would, and reads the packets that come
// back. The helpers use at(), which throws when a member is missing, so a malformed packet ends
// the test instead of passing as an empty one.
class FoodMethodsTest : public ServerFixture {
 protected:
  // Builds, signs and sends one request. By default it uses the cacheable form; the search tests
  // pass false to send the one-time form instead.
  Json call(const std::string& method, std::initializer_list<std::pair<const char*, std::string>> parameters,
            bool cacheable = true) {
    HiRequest r = request(method);
    for (const auto& [key, value] : parameters) r.setParameterForKey(key, value);
    cacheable ? r.makeCacheableURL() : r.makeURL();
    return answer(r.url());
  }
  static std::string statusOf(const Json& p) { return stringForKey(p, "status"); }

  // Keeps the order and any duplicates, which the paging test needs to notice a food that appears
  // twice.
  static std::vector<std::string> idsOf(const Json& section) {
    std::vector<std::string> ids;
    for (const auto& item : section.at("items")) ids.push_back(item.at("foodid").get<std::string>());
    return ids;
  }
  // The names of every food in every section of a search answer.
  static std::set<std::string> namesOf(const Json& packet) {
    std::set<std::string> names;
    for (const auto& s : packet.at("data"))
      for (const auto& item : s.at("items")) names.insert(item.at("foodname").get<std::string>());
    return names;
  }
};

TEST_F(FoodMethodsTest, AListPagesThroughItsFirstSectionToTheLastPage) {
  // Two people are described here, one of type A and one of type B with diseases 3 and 5, so the
  // title names both types and each food carries two advices.
  Json first = call("tavemo.food.getAdvices", {{"cid", "18"}, {"userinfo", "18,A.18,B,3,5"}});
  ASSERT_EQ(statusOf(first), "success") << first.dump();
  ASSERT_EQ(first.at("data").size(), 1u);
  const Json& section = first.at("data")[0];
  EXPECT_EQ(section.at("section").at("title"), "适合平和质、气虚质");
  EXPECT_EQ(section.at("section").at("color"), "1");
  // The paging below makes sense only if more pages follow, so the test stops here otherwise.
  ASSERT_EQ(section.at("section").at("islast"), "0");
  const Json& item = section.at("items")[0];
  for (const char* key : {"foodid", "foodname", "choose", "avoid", "nutrition", "description"})
    EXPECT_FALSE(stringForKey(item, key).empty()) << key;
  EXPECT_FALSE(item.at("tags").empty());
  EXPECT_EQ(item.at("advices").size(), 2u) << "one advice for each type";

  std::vector<std::string> all = idsOf(section);
  // A full first page holds 20 foods.
  EXPECT_EQ(all.size(), 20u);
  // getAdvices has already delivered page 0, so the following pages start at 1.
  int page = 1;
  // Has no condition of its own: it ends at the page marked as last and leaves `page` at that
  // number, which the checks below rely on.
  for (;; ++page) {
    Json more = call("tavemo.food.moreAdvices", {{"cid", "18"}, {"userinfo", "18,A.18,B,3,5"}, {"page", std::to_string(page)}});
    ASSERT_EQ(statusOf(more), "success") << more.dump();
    auto ids = idsOf(more.at("data")[0]);
    // Checked before the last-page mark, so the last page too must hold at least one food; a list
    // must not end with an empty page.
    ASSERT_FALSE(ids.empty()) << "page " << page;
    all.insert(all.end(), ids.begin(), ids.end());
    if (more.at("data")[0].at("section").at("islast") == "1") break;
    // Keeps a server that never marks a last page from holding the test in an endless loop.
    ASSERT_LT(page, 50);
  }
  EXPECT_GT(page, 1);
  // A set drops repeats, so equal sizes mean that no id came twice.
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size()) << "no food on two pages";
  // One page past the end is still a success, with no items and marked as last. A negative or
  // unreadable page number is a failure instead, as the bad-input test shows.
  Json beyond = call("tavemo.food.moreAdvices", {{"cid", "18"}, {"userinfo", "18,A.18,B,3,5"}, {"page", std::to_string(page + 1)}});
  EXPECT_TRUE(beyond.at("data")[0].at("items").empty());
  EXPECT_EQ(beyond.at("data")[0].at("section").at("islast"), "1");
}

TEST_F(FoodMethodsTest, EachCategoryAnswersItsOwnList) {
  std::set<std::string> firstIds;
  for (const char* cid : {"18", "19", "20", "21"}) {
    Json p = call("tavemo.food.getAdvices", {{"cid", cid}, {"userinfo", std::string(cid) + ",D"}});
    ASSERT_EQ(statusOf(p), "success") << cid;
    ASSERT_FALSE(p.at("data")[0].at("items").empty()) << cid;
    firstIds.insert(p.at("data")[0].at("items")[0].at("foodid").get<std::string>());
  }
  // The set holds the first food of each of four lists. Three different ones are enough, since two
  // lists may happen to start with the same food.
  EXPECT_GE(firstIds.size(), 3u) << "the categories are not one list";
  // Winter in the fixture's clock: the seasonal list says which month it chose.
  Json season = call("tavemo.food.getAdvices", {{"cid", "20"}, {"userinfo", "20,A"}});
  EXPECT_EQ(season.at("data")[0].at("section").at("title"), "1月当季食材");
}

TEST_F(FoodMethodsTest, SearchFindsNamesAndAliasesAndAnswersEmptyForNothing) {
  EXPECT_TRUE(namesOf(call("tavemo.foodsearch.getbyword", {{"cid", "0"}, {"userinfo", "0,B"}, {"keyword", "菠菜"}}, false))
                  .count("菠菜"));
  // 西红柿 is another name for 番茄: the search matches the alias, but the answer carries the food's
  // main name.
  EXPECT_TRUE(namesOf(call("tavemo.foodsearch.getbyword", {{"cid", "0"}, {"userinfo", "0,B"}, {"keyword", "西红柿"}}, false))
                  .count("番茄"));
  auto melons = namesOf(call("tavemo.foodsearch.getbyword", {{"cid", "0"}, {"userinfo", "0,B"}, {"keyword", "瓜"}}, false));
  EXPECT_TRUE(melons.count("冬瓜") && melons.count("西瓜") && melons.count("南瓜"));
  // Sections by how the foods suit the person: watermelon is cold, which a 气虚 person should eat less of.
  Json both = call("tavemo.foodsearch.getbyword", {{"cid", "0"}, {"userinfo", "0,B"}, {"keyword", "瓜"}}, false);
  // Only 西瓜 is checked here. The same search above has already shown that it is among the results,
  // so the loop does meet it.
  for (const auto& s : both.at("data"))
    for (const auto& item : s.at("items"))
      if (item.at("foodname") == "西瓜") {
        EXPECT_EQ(s.at("section").at("color"), "3");
      }

  // Keywords that must find nothing: empty, only spaces, unknown, very long, and ones with
  // characters that mean something in SQL or HTML. If % worked as a wildcard or a blank keyword
  // matched everything, foods would come back.
  for (const std::string& keyword : {std::string(), std::string("   "), std::string("没有这种食物"),
                                     std::string(1000, 'x'), std::string("%' OR 1=1 --"), std::string("<b>&")}) {
    Json p = call("tavemo.foodsearch.getbyword", {{"cid", "0"}, {"userinfo", "0,B"}, {"keyword", keyword}}, false);
    EXPECT_EQ(statusOf(p), "success") << keyword;
    // Nothing found is an empty array, not a missing member or a failure.
    EXPECT_TRUE(p.at("data").is_array() && p.at("data").empty()) << keyword;
  }
}

TEST_F(FoodMethodsTest, RecipesComeWithMaterialsStepsAndPicturesOfThisHost) {
  // Two people again: one of type C with diseases 2 and 4, and one of type A.
  Json p = call("tavemo.recipe.get", {{"cid", "2"}, {"userinfo", "1,C,2,4.1,A"}});
  ASSERT_EQ(statusOf(p), "success") << p.dump();
  ASSERT_FALSE(p.at("data").empty());
  for (const auto& recipe : p.at("data")) {
    EXPECT_FALSE(stringForKey(recipe, "title").empty());
    EXPECT_FALSE(recipe.at("methods").empty());
    ASSERT_FALSE(recipe.at("ingredients").empty());
    EXPECT_FALSE(stringForKey(recipe.at("ingredients")[0], "foodid").empty());
    // The path starts with this server's own address, so a client can fetch the picture without
    // knowing the host beforehand.
    EXPECT_EQ(recipe.at("pic").at("file_path"), server->baseUrl() + "/mobile/640/");
    EXPECT_EQ(recipe.at("pic").at("file_ext"), "jpg");
  }
  // The picture it names is there.
  const Json& pic = p.at("data")[0].at("pic");
  // A picture's address is put together from file_path, file_name, a dot and the extension, here
  // jpg as checked above.
  auto res = get(pic.at("file_path").get<std::string>() + pic.at("file_name").get<std::string>() + ".jpg");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
}

TEST_F(FoodMethodsTest, BadInputGetsAFailurePacketAndTheServerCarriesOn) {
  struct Case {
    const char* method;
    std::vector<std::pair<const char*, std::string>> parameters;
  };
  // The long numbers test overflow: 99999999999999999999 does not fit in 64 bits, while
  // 99999999999 fits there but not in a 32-bit int. Both must be refused, not wrapped or cut to
  // some valid number.
  const Case cases[] = {
      {"tavemo.food.getAdvices", {{"cid", "18"}}},                              // nobody to advise
      {"tavemo.food.getAdvices", {{"cid", "18"}, {"userinfo", "18,Z"}}},        // no such type
      {"tavemo.food.getAdvices", {{"cid", "18"}, {"userinfo", "18,A,x.."}}},    // malformed
      {"tavemo.food.getAdvices", {{"cid", "99"}, {"userinfo", "99,A"}}},        // no such category
      {"tavemo.food.getAdvices", {{"cid", "../x"}, {"userinfo", "18,A"}}},
      {"tavemo.food.getAdvices", {{"cid", "99999999999999999999"}, {"userinfo", "18,A"}}},
      {"tavemo.food.moreAdvices", {{"cid", "18"}, {"userinfo", "18,A"}, {"page", "-1"}}},
      {"tavemo.food.moreAdvices", {{"cid", "18"}, {"userinfo", "18,A"}, {"page", "two"}}},
      {"tavemo.food.moreAdvices", {{"cid", "18"}, {"userinfo", "18,A"}}},
      {"tavemo.food.moreAdvices", {{"cid", "18"}, {"userinfo", "18,A"}, {"page", "99999999999"}}},
      {"tavemo.recipe.get", {{"cid", "99"}, {"userinfo", "1,A"}}},
      {"tavemo.recipe.get", {{"cid", ""}, {"userinfo", "1,A"}}},
      {"tavemo.recipe.get", {{"cid", "1"}, {"userinfo", "1,A.,"}}},
  };
  for (const auto& c : cases) {
    // Built by hand because call() takes an initializer list, which cannot be made from the vector
    // in the table.
    HiRequest r = request(c.method);
    for (const auto& [key, value] : c.parameters) r.setParameterForKey(key, value);
    r.makeCacheableURL();
    Json p = answer(r.url());
    EXPECT_EQ(statusOf(p), "failure") << c.method << " " << r.url();
    EXPECT_FALSE(stringForKey(p, "status_msg").empty());
  }
  // Search is tried apart from the table because it is sent in the one-time form. The type given
  // as ? is not a valid letter.
  Json search = call("tavemo.foodsearch.getbyword", {{"cid", "0"}, {"userinfo", "0,?"}, {"keyword", "菠菜"}}, false);
  EXPECT_EQ(statusOf(search), "failure");
  // A good request at the end shows that the server still answers after all the bad ones.
  EXPECT_EQ(statusOf(call("tavemo.food.getAdvices", {{"cid", "18"}, {"userinfo", "18,A"}})), "success");
}

}  // namespace
}  // namespace tavemo::test
