// "tavemo.data.getYijiBoard" and "tavemo.geo.reverseGeocode" through the real local server,
// with URLs built by the client's own request builder.

#include <map>

#include "calendar/JulianDay.h"
#include "common/TextConventions.h"
#include "server/catalog/ServerContent.h"
#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;

using Overrides = std::map<std::string, std::optional<std::string>>;

// Changes only the first occurrence. A missing text is reported as a failure, because otherwise a
// test could go on with unchanged content and seem to check something.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  auto pos = text.find(from);
  EXPECT_NE(pos, std::string::npos) << from;
  if (pos != std::string::npos) text.replace(pos, from.size(), to);
  return text;
}

class BoardEndpointTest : public ServerFixture {
 protected:
  // A board request as the client sends it (the nine parameters and the hour, in order);
  // an override replaces a value, nothing removes the parameter.
  HiRequest board(const Overrides& overrides = {}) const {
    // A vector keeps the parameters in the order written here, which the map of overrides would
    // not. An override without a value is still passed on under its key, which is how the tests
    // send a missing value.
    std::vector<std::pair<std::string, std::optional<std::string>>> params = {
        {"uid", "12"},           {"rid", "-1"},        {"disease", "1,6"},         {"tizhi", "B"},
        {"gender", "2"},         {"birthday", "19600315"}, {"cityname", "北京"}, {"provincename", "北京"},
        {"countryname", "china"}, {"hour", "08"}};
    HiRequest r = request("tavemo.data.getYijiBoard");
    for (auto& [key, value] : params) {
      auto it = overrides.find(key);
      r.setParameterForKey(key, it == overrides.end() ? value : it->second);
    }
    // Must come after the loop, since the URL is built from the parameters set so far.
    r.makeCacheableURL();
    return r;
  }

  // Returns nothing because a fatal assertion needs a void function. Such a failure leaves only
  // this helper, and the calling test goes on.
  static void expectItems(const Json& data, const std::string& where) {
    for (const char* kind : {"1", "2"}) {
      const Json* list = objectForKeyNotNull(data["yiji"], kind);
      ASSERT_TRUE(list && list->is_array() && !list->empty()) << where << " yiji." << kind << ": " << jsonText(data);
      for (const Json& item : *list) {
        EXPECT_FALSE(stringForKey(item, "title").empty()) << where;
        EXPECT_FALSE(stringForKey(item, "desc").empty()) << where;
      }
    }
  }

  // The answer carries its numbers as strings, so they are parsed before they are compared. The
  // failure is recorded here already; -999 only lets the remaining checks run.
  static int number(const Json& object, const char* key) {
    std::string text = stringForKey(object, key);
    auto value = parseInteger(text);
    EXPECT_TRUE(value) << key << " = \"" << text << "\"";
    return value ? static_cast<int>(*value) : -999;
  }
};

TEST_F(BoardEndpointTest, AKnownCityGetsItemsAndSimulatedWeatherForTheDay) {
  HiRequest r = board();
  // The raw reply is kept for the byte comparison at the end; the same URL is then asked again for
  // the parsed answer.
  auto first = get(r.url());
  ASSERT_TRUE(first);
  Json p = answer(r.url());
  ASSERT_EQ(stringForKey(p, "status"), "success") << jsonText(p);
  const Json& data = p["data"];
  expectItems(data, "北京");
  // For this person both lists are full, four items under "1" and three under "2". The shared
  // helper asks only that they are not empty.
  EXPECT_EQ(data["yiji"]["1"].size(), 4u);
  EXPECT_EQ(data["yiji"]["2"].size(), 3u);
  EXPECT_EQ(stringForKey(data, "city"), "北京");
  EXPECT_EQ(stringForKey(data, "cityPinyin"), "beijing");
  EXPECT_EQ(stringForKey(data, "date"), "20260101");
  EXPECT_EQ(stringForKey(data, "jieqi"), "冬至");  // 冬至 2025-12-21 … 小寒 2026-01-05
  EXPECT_EQ(stringForKey(data, "weatherSimulated"), "1");
  const Json& today = data["today"];
  const Json& tomorrow = data["tomorrow"];
  for (const Json* day : {&today, &tomorrow}) {
    int id = number(*day, "weatherId");
    EXPECT_GE(id, 1);
    EXPECT_LE(id, 34);
    EXPECT_FALSE(stringForKey(*day, "weatherTitle").empty());
    EXPECT_LE(number(*day, "lowTemp"), number(*day, "highTemp"));
    EXPECT_LT(number(*day, "highTemp"), 15);  // Beijing in January
  }
  // Only today has a current temperature, and it must lie within the range given for the same day.
  int now = number(today, "nowTemp");
  EXPECT_GE(now, number(today, "lowTemp"));
  EXPECT_LE(now, number(today, "highTemp"));
  // Same request, same answer, byte for byte.
  auto again = get(r.url());
  ASSERT_TRUE(again);
  EXPECT_EQ(first->body, again->body);
}

TEST_F(BoardEndpointTest, UnknownCitiesAndMissingParametersGetABoardWithoutWeather) {
  // An unknown city, a missing one, an empty one and a text that is no city name all lead to the
  // same result, as does a request in which no parameter has a value.
  const Overrides cases[] = {
      {{"cityname", "火星"}},
      {{"cityname", std::nullopt}, {"provincename", std::nullopt}},
      {{"cityname", ""}, {"countryname", ""}},
      {{"cityname", "GPS定位"}},
      {{"uid", std::nullopt}, {"rid", std::nullopt}, {"disease", std::nullopt}, {"tizhi", std::nullopt},
       {"gender", std::nullopt}, {"birthday", std::nullopt}, {"cityname", std::nullopt},
       {"provincename", std::nullopt}, {"countryname", std::nullopt}, {"hour", std::nullopt}},
  };
  for (const auto& overrides : cases) {
    Json p = answer(board(overrides).url());
    std::string where = jsonText(p).substr(0, 80);
    ASSERT_EQ(stringForKey(p, "status"), "success") << where;
    expectItems(p["data"], where);
    // The city is sent as an empty string, while the weather fields are left out altogether. A
    // client can therefore test for their presence instead of for placeholder values.
    EXPECT_EQ(stringForKey(p["data"], "city"), "");
    EXPECT_FALSE(p["data"].contains("today")) << where;
    EXPECT_FALSE(p["data"].contains("tomorrow")) << where;
    EXPECT_FALSE(p["data"].contains("weatherSimulated")) << where;
  }
  // "武汉市" as a geocoder may name it is still 武汉.
  Json wuhan = answer(board({{"cityname", "武汉市"}, {"provincename", "湖北省"}}).url());
  EXPECT_EQ(stringForKey(wuhan["data"], "city"), "武汉");
  EXPECT_TRUE(wuhan["data"].contains("today"));
}

TEST_F(BoardEndpointTest, MalformedValuesGetASoundBoard) {
  // Each case overrides exactly one parameter, with a value present. The failure text below relies
  // on both, since it takes the first entry and dereferences it.
  const Overrides cases[] = {
      {{"cityname", "北京\"'<>\\;--"}},
      {{"cityname", std::string(1500, 'x')}},
      {{"birthday", "2026-02-30"}}, {{"birthday", "99999999"}}, {{"birthday", "abc"}},
      {{"hour", "25"}}, {{"hour", "-1"}}, {{"hour", "ab"}}, {{"hour", "0800"}},
      {{"disease", ",,abc,0,-1,99999999999999999999"}},
      {{"tizhi", "'; DROP TABLE accounts;--"}},
      {{"gender", "<script>"}},
  };
  // Bad values are not refused: each request must still succeed with items of both kinds, so one
  // odd parameter never costs the user the board.
  for (const auto& overrides : cases) {
    Json p = answer(board(overrides).url());
    std::string where = overrides.begin()->first + "=" + overrides.begin()->second->substr(0, 30);
    ASSERT_EQ(stringForKey(p, "status"), "success") << where << ": " << jsonText(p);
    expectItems(p["data"], where);
  }
  // A value that packs into a second "provincename" cannot be told from a forged one: refused.
  Json repeated = answer(board({{"cityname", "北京&provincename=x=y"}}).url());
  EXPECT_EQ(stringForKey(repeated, "status_msg"), "请求参数无法解析") << jsonText(repeated);
  // "currentdate" is not signed, so anything may arrive there: a real date is the board's
  // day, anything else means today in China Standard Time (here noon of 1 January).
  using namespace std::chrono;
  // 04:00 UTC is 12:00 in China, eight hours ahead, so the fallback day is 20260101 in both zones.
  env.clock().set(sys_days(year(2026) / 1 / 1) + hours(4));
  std::string url = board().url();
  // Cuts the URL right after the equals sign, so each value below can be appended in place of the
  // real date. The signature stays valid because this parameter is not part of it.
  url = url.substr(0, url.find("currentdate=") + std::string("currentdate=").size());
  // 20260701 is a real date and is used as sent. Month 13, 30 February, a pair of encoded quotes
  // and an empty value all fall back to the clock's day, and the solar term follows the day that
  // was chosen.
  struct Day {
    const char* sent;
    const char* day;
    const char* jieqi;
  } days[] = {{"20260701", "20260701", "夏至"}, {"20261341", "20260101", "冬至"}, {"20260230", "20260101", "冬至"},
              {"%22%27", "20260101", "冬至"},   {"", "20260101", "冬至"}};
  for (const auto& d : days) {
    Json p = answer(url + d.sent);
    ASSERT_EQ(stringForKey(p, "status"), "success") << d.sent;
    EXPECT_EQ(stringForKey(p["data"], "date"), d.day) << d.sent;
    EXPECT_EQ(stringForKey(p["data"], "jieqi"), d.jieqi) << d.sent;
  }
}

// The board of one day ("yyyyMMdd") over the wire: its 宜 and 忌 texts, title and desc.
struct DayBoard {
  std::vector<std::string> yi, ji;
  std::string text() const {
    std::string all;
    for (const auto* list : {&yi, &ji})
      for (const auto& t : *list) all += t + "\n";
    return all;
  }
  bool says(const std::string& word) const { return yiSays(word) || in(ji, word); }
  bool yiSays(const std::string& word) const { return in(yi, word); }
  static bool in(const std::vector<std::string>& list, const std::string& word) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& t) { return t.find(word) != std::string::npos; });
  }
};

class BoardAdviceTest : public BoardEndpointTest {
 protected:
  DayBoard on(const Overrides& overrides, const std::string& day) {
    std::string url = board(overrides).url();
    url = url.substr(0, url.find("currentdate=") + std::string("currentdate=").size()) + day;
    Json p = answer(url);
    EXPECT_EQ(stringForKey(p, "status"), "success") << day << " " << jsonText(p).substr(0, 200);
    DayBoard b;
    for (const auto& [kind, list] : {std::pair{"1", &b.yi}, std::pair{"2", &b.ji}})
      for (const Json& item : p["data"]["yiji"].value(kind, Json::array()))
        list->push_back(stringForKey(item, "title") + "：" + stringForKey(item, "desc"));
    return b;
  }
  // Every day of 2026 from `from` ("MMdd") for `count` days.
  static std::vector<std::string> days(int from, int count) {
    std::vector<std::string> out;
    int first = calendar::JulianDay::numberOfDate(2026, from / 100, from % 100);
    for (int d = first; d < first + count; ++d) out.push_back(calendar::JulianDay::dayText(d));
    return out;
  }
};

TEST_F(BoardAdviceTest, NoFootSoakForDiabetics) {
  // 寒露 (8 to 22 October) brings 寒露护脚; autumn and winter add the other foot soaks, 失眠
  // (28) its own. Without 糖尿病 the same people are told to soak their feet.
  int soaksWithout = 0;
  for (const char* type : {"A", "C", "G", "N"})
    for (const std::string& day : days(1001, 100)) {
      for (const char* diseases : {"6", "6,28", "28,6,1"}) {
        DayBoard b = on({{"tizhi", type}, {"disease", diseases}, {"hour", "21"}}, day);
        EXPECT_FALSE(b.says("泡脚")) << type << " " << day << "\n" << b.text();
      }
      soaksWithout += on({{"tizhi", type}, {"disease", "28"}, {"hour", "21"}}, day).says("泡脚");
    }
  EXPECT_GT(soaksWithout, 10);
}

TEST_F(BoardAdviceTest, NoCrabForTheAllergicOrTheColdProne) {
  // 秋分 (23 September to 7 October) brings 吃只秋蟹 to those it suits, never to 特禀 (I) or
  // 阳虚 (C), alone or combined, nor to people with 痛风 or 湿疹. (Their 忌 side may warn
  // against seafood.)
  int crabs = 0;
  for (const std::string& day : days(923, 15)) {
    for (const char* type : {"I", "C", "CI", "B,I", "D,C"})
      for (const char* diseases : {"", "0"}) {
        DayBoard b = on({{"tizhi", type}, {"disease", diseases}, {"uid", day}}, day);
        EXPECT_FALSE(b.yiSays("蟹") || b.yiSays("海鲜")) << type << " " << day << "\n" << b.text();
      }
    for (const char* diseases : {"7", "30"}) EXPECT_FALSE(on({{"tizhi", "D"}, {"disease", diseases}}, day).yiSays("蟹"));
    crabs += on({{"tizhi", "D"}, {"disease", ""}, {"uid", day}}, day).yiSays("蟹");
  }
  EXPECT_GT(crabs, 0) << "the crab still reaches the types it suits";
}

TEST_F(BoardAdviceTest, PeriodAdviceComesOnAtMostOneDayInSeven) {
  // A woman of 30, every day of a year: one in seven of 365 days is 52.1, so 53 at most. Her
  // days are her own: another woman's differ.
  auto periodDays = [&](const char* uid) {
    std::set<std::string> out;
    for (const std::string& day : days(101, 365))
      if (DayBoard b = on({{"uid", uid}, {"gender", "2"}, {"birthday", "19960310"}, {"disease", ""}, {"tizhi", "A"}}, day);
          b.says("经期") || b.says("月经"))
        out.insert(day);
    return out;
  };
  auto first = periodDays("12"), second = periodDays("13");
  RecordProperty("periodDays", std::to_string(first.size()) + "," + std::to_string(second.size()));
  EXPECT_LE(first.size(), 53u);
  EXPECT_GE(first.size(), 30u) << "still an occasional tip";
  EXPECT_LE(second.size(), 53u);
  EXPECT_NE(first, second);
}

TEST_F(BoardEndpointTest, TheReverseGeocoderNamesTheCityOfACoordinate) {
  // The names are expected without the suffixes 市 and 省, the short form in which the board
  // endpoint also reports a city.
  struct Case {
    const char* latitude;
    const char* longitude;
    const char* city;
    const char* province;
  } cases[] = {
      {"39.9042", "116.4074", "北京", "北京"},     {"31.2304", "121.4737", "上海", "上海"},
      {"30.5928", "114.3055", "武汉", "湖北"},     {"29.6520", "91.1721", "拉萨", "西藏"},
      {"22.5431", "114.0579", "深圳", "广东"},     {"43.80", "87.60", "乌鲁木齐", "新疆"},
      {"30.62", "114.20", "武汉", "湖北"},  // a few kilometres from the centre
  };
  for (const auto& c : cases) {
    HiRequest r = request("tavemo.geo.reverseGeocode");
    r.setParameterForKey("latitude", c.latitude);
    r.setParameterForKey("longitude", c.longitude);
    r.makeURL();
    Json p = answer(r.url());
    ASSERT_EQ(stringForKey(p, "status"), "success") << c.city << " " << jsonText(p);
    EXPECT_EQ(stringForKey(p["data"], "City"), c.city);
    EXPECT_EQ(stringForKey(p["data"], "State"), c.province);
  }
  // Two kinds of failure are kept apart. A well-formed position with no known city near it, such
  // as 0 and 0, is not found. Trailing letters, a latitude above 90, nan, an empty text and a
  // missing value are format errors; nan has to be caught although a number parser may accept it.
  struct Bad {
    std::optional<std::string> latitude, longitude;
    const char* message;
  } bad[] = {
      {"0", "0", "未找到该位置所在的城市"},          // the Gulf of Guinea
      {"40.7128", "-74.0060", "未找到该位置所在的城市"},
      {"39.9x", "116.4", "坐标格式错误"},  {"91", "116.4", "坐标格式错误"}, {"nan", "116.4", "坐标格式错误"},
      {"", "116.4", "坐标格式错误"},       {std::nullopt, std::nullopt, "坐标格式错误"},
  };
  for (const auto& b : bad) {
    HiRequest r = request("tavemo.geo.reverseGeocode");
    // The optional is passed on as it is, so the last case sends both coordinates without a value.
    r.setParameterForKey("latitude", b.latitude);
    r.setParameterForKey("longitude", b.longitude);
    r.makeURL();
    Json p = answer(r.url());
    EXPECT_EQ(stringForKey(p, "status"), "failure") << b.latitude.value_or("none");
    EXPECT_EQ(stringForKey(p, "status_msg"), b.message) << b.latitude.value_or("none");
  }
}

TEST_F(BoardEndpointTest, BrokenContentStopsTheStartAndNamesTheFile) {
  server->stop();
  fs::path content = env.root() / "content";
  for (const char* file : {"geo/cities.json", "board/weather.json", "board/items.json", "rules/tags.json", "rules/rules.json"}) {
    fs::create_directories((content / file).parent_path());
    fs::copy_file(server::LocalServer::defaultContentDir() / file, content / file);
  }
  std::string items = readFile(content / "board/items.json");
  writeFile(content / "board/items.json", replaced(items, "\"kind\": \"ji\"", "\"kind\": \"maybe\""));
  server::LocalServer::Options options;
  options.dataDir = env.root() / "server2";
  options.contentDir = content;
  server::LocalServer broken(options);
  std::string error;
  EXPECT_FALSE(broken.start(error));
  EXPECT_NE(error.find("items.json"), std::string::npos) << error;
  EXPECT_NE(error.find("kind"), std::string::npos) << error;
  // A tag the vocabulary does not hold, and an item without its tags.
  std::unique_ptr<server::ServerContent> loaded;
  writeFile(content / "board/items.json", replaced(items, "\"foot-soak\"", "\"footbath\""));
  EXPECT_FALSE(server::ServerContent::load(content, loaded, error));
  EXPECT_NE(error.find("footbath"), std::string::npos) << error;
  writeFile(content / "board/items.json", replaced(items, "天亮就起床。\", []]", "天亮就起床。\"]"));
  EXPECT_FALSE(server::ServerContent::load(content, loaded, error));
  EXPECT_NE(error.find("[tags]"), std::string::npos) << error;
  // Without the rule table the board's tags mean nothing: no start either (a folder of its
  // own, since a folder's rules are read once).
  fs::path unruled = env.root() / "unruled";
  fs::copy(content, unruled, fs::copy_options::recursive);
  writeFile(unruled / "board/items.json", items);
  fs::remove(unruled / "rules/rules.json");
  options.contentDir = unruled;
  server::LocalServer noRules(options);
  EXPECT_FALSE(noRules.start(error));
  EXPECT_NE(error.find("rules"), std::string::npos) << error;
  options.contentDir = content;
  // A folder without board content (a picture host) starts, and the board is not served.
  fs::remove_all(content / "board");
  fs::remove_all(content / "geo");
  fs::remove_all(content / "rules");
  startServer(options);
  EXPECT_EQ(stringForKey(answer(board().url()), "status_msg"), "该功能暂未开放");
}

}  // namespace
}  // namespace tavemo::test
