// The board's content file and the rule that picks from it, over the real content.

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "platform/foundation/Utf8.h"
#include "server/LocalServer.h"
#include "server/catalog/BoardPicker.h"
#include "server/catalog/ServerContent.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {
namespace {

using server::BoardColumn;
using server::BoardItem;
using server::BoardMoment;
using server::BoardPerson;
using server::BoardPicker;
using server::BoardSeason;

// Shares one loaded content among the tests, since the sweeps below make thousands of picks. The
// helpers fix what would otherwise vary, the day, the birthday and the seed, so a test changes
// just the inputs it is about.
class BoardContentTest : public ::testing::Test {
 protected:
  // The two assertions are separate because a successful load is not taken as proof that there is
  // content; the helpers and tests dereference `content` without a check of their own.
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(server::ServerContent::load(server::LocalServer::defaultContentDir(), content, error)) << error;
    ASSERT_TRUE(content) << "no board content in " << server::LocalServer::defaultContentDir();
  }
  static void TearDownTestSuite() { content.reset(); }

  // Ages are counted on 1 January 2026 whatever the real date, so the default birthday gives 45:
  // the 46th birthday is still five months away.
  static BoardPerson person(const std::string& tizhi, const std::string& gender = "1",
                            const std::string& disease = "", const std::string& birthday = "19800615") {
    return BoardPerson::fromRequest(tizhi, gender, birthday, disease, "20260101");
  }
  // The season is derived from the solar term, so a test cannot pair a term with the wrong season.
  // An absent hour means it is unknown, which is different from hour 0.
  static BoardMoment moment(int jieqi, std::set<std::string> weather = {}, std::optional<int> hour = std::nullopt) {
    BoardMoment m;
    m.jieqi = jieqi;
    m.season = BoardPicker::seasonOfJieqi(jieqi);
    m.weather = std::move(weather);
    m.hour = hour;
    return m;
  }
  // The picker is a temporary, but the items are used after it is gone, so they must belong to
  // `content`. With the fixed default seed, two calls differ only by person and moment.
  static std::vector<const BoardItem*> pick(BoardColumn column, const BoardPerson& p, const BoardMoment& m,
                                            std::uint64_t seed = 7) {
    return BoardPicker(content->board).pick(column, p, m, seed);
  }

  // Whether the item is one a person with the disease must not be offered: by its own list,
  // or, for a 宜 item, by a rule of the disease for one of its tags.
  static bool against(const BoardItem& item, int disease) {
    // The tag rules are asked about a person with no type and just this disease, so a caution can
    // only come from the disease. A 忌 item is exempt from them because it advises against the
    // thing its tags name; its own unsuitable list still counts.
    return item.unsuitable.count(disease) ||
           (item.yi && !content->board.rules().cautions({"", {disease}}, item.tags).empty());
  }

  static inline std::unique_ptr<server::ServerContent> content;
};

// Nine single codes, the untested "N", no type at all, and two combined forms, one joined and one
// with a comma.
const char* const kTypes[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "N", "", "BC", "E,F"};
const int kSeasonTerms[] = {3, 9, 15, 21};  // one solar term of each season
const std::vector<std::set<std::string>> kWeathers = {
    {}, {"sunny", "hot"}, {"rain"}, {"snow", "cold"}, {"haze"}, {"wind"}, {"cloudy", "cold"}};

TEST_F(BoardContentTest, IsARealTableOfShortTitlesWithExplanationsAndKnownDiseaseIds) {
  const auto& items = content->board.items();
  EXPECT_GE(items.size(), 300u);
  std::string sql = readFile(server::LocalServer::defaultContentDir() / "diseases.sql");
  std::set<int> known;
  // Takes the id from rows that open with two quoted numbers: a row starting ('6', '2' would yield
  // 6. Other text in the SQL file is passed over.
  std::regex row(R"(\('(\d+)', '\d+')");
  for (auto it = std::sregex_iterator(sql.begin(), sql.end(), row); it != std::sregex_iterator(); ++it)
    known.insert(std::stoi((*it)[1]));
  // Guards the checks below: if the pattern stopped matching, `known` would be empty and the loop
  // over the diseases would pass without testing anything.
  ASSERT_GE(known.size(), 30u);
  // Keyed by column as well as title, so a title may appear once under 宜 and once under 忌, but not
  // twice in the same column.
  std::set<std::pair<bool, std::string>> titles;
  int conflicts = 0;
  for (const BoardItem& item : items) {
    // Lengths are in code points because a Chinese character takes three bytes in UTF-8; a
    // ten-character title would measure 30 by size().
    EXPECT_LE(platform::codePointCount(item.title), 10u) << item.title;
    EXPECT_GE(platform::codePointCount(item.desc), 8u) << item.title;
    EXPECT_TRUE(titles.insert({item.yi, item.title}).second) << "twice: " << item.title;
    for (int id : item.unsuitable) EXPECT_TRUE(known.count(id)) << item.title << " names disease " << id;
    for (int id : item.forDiseases) EXPECT_TRUE(known.count(id)) << item.title << " names disease " << id;
    conflicts += !item.unsuitable.empty() || !item.tags.empty();
  }
  EXPECT_GE(conflicts, 40);
  // Every disease has advice of its own of both kinds.
  for (int id : known) {
    bool yi = false, ji = false;
    for (const BoardItem& item : items)
      if (item.forDiseases.count(id)) (item.yi ? yi : ji) = true;
    EXPECT_TRUE(yi && ji) << "disease " << id;
  }
}

TEST_F(BoardContentTest, EveryTypeSexAndSeasonGetsAFullBoard) {
  for (const char* type : kTypes)
    for (const char* gender : {"1", "2", "0"})
      for (int term : kSeasonTerms)
        for (const auto& weather : kWeathers) {
          BoardPerson p = person(type, gender);
          BoardMoment m = moment(term, weather, 10);
          SCOPED_TRACE(std::string(type) + " gender " + gender + " term " + std::to_string(term));
          EXPECT_EQ(pick(BoardColumn::Yi, p, m).size(), static_cast<std::size_t>(content->board.yiCount()));
          EXPECT_EQ(pick(BoardColumn::Ji, p, m).size(), static_cast<std::size_t>(content->board.jiCount()));
        }
  // Someone with every disease on the list still gets advice, and nothing unsuitable.
  std::string all;
  // Builds "1,2,…,33," with a trailing comma, which the request parser has to tolerate.
  for (int id = 1; id <= 33; ++id) all += std::to_string(id) + ",";
  for (int term = 1; term <= 24; ++term) {
    BoardPerson p = person("C", "2", all);
    for (BoardColumn column : {BoardColumn::Yi, BoardColumn::Ji}) {
      auto items = pick(column, p, moment(term, {"rain"}, 21));
      // Only a non-empty column is required here, not the full count, because 33 sets of
      // exclusions may leave too few items to fill it.
      EXPECT_FALSE(items.empty()) << term;
      for (const BoardItem* item : items)
        for (int id = 1; id <= 33; ++id) EXPECT_FALSE(against(*item, id)) << item->title << " and disease " << id;
    }
  }
}

TEST_F(BoardContentTest, AnItemUnsuitableForADiseaseIsNeverSuggestedToSomeoneWhoHasIt) {
  const std::optional<int> hours[] = {std::nullopt, 21};
  const std::set<std::string> weathers[] = {{}, {"sunny", "hot"}, {"rain"}, {"snow", "cold"}};
  // The disease looked for and the list the person declares are separate arguments, so the same
  // sweep can also measure people who do not have the disease. The count goes up per item, so one
  // pick can add more than one.
  auto sweep = [&](int disease, const std::string& list) {
    int offered = 0;  // picks that hold an item unsuitable for `disease`
    for (const char* type : {"A", "B", "C", "D", "E", "F", "G", "H", "I"})
      for (int term = 1; term <= 24; ++term)
        for (const auto& weather : weathers)
          for (auto hour : hours) {
            // Sex alternates with the term, odd terms "1" and even terms "2", which covers both
            // without doubling the sweep.
            BoardPerson p = person(type, term % 2 ? "1" : "2", list);
            for (BoardColumn column : {BoardColumn::Yi, BoardColumn::Ji})
              for (const BoardItem* item : pick(column, p, moment(term, weather, hour), term * 31 + (hour ? *hour : 0)))
                offered += against(*item, disease);
          }
    return offered;
  };
  for (int disease = 1; disease <= 33; ++disease) {
    SCOPED_TRACE("disease " + std::to_string(disease));
    EXPECT_EQ(sweep(disease, std::to_string(disease)), 0);
  }
  // The exclusions must also hold when the id sits in a longer list, beside a 0 and a trailing
  // comma.
  for (int disease : {1, 6, 7}) EXPECT_EQ(sweep(disease, "0,28,1,6,7,"), 0) << disease;
  // Without the disease the same sweep does offer such items, so the check above can fail:
  // salty dishes and 高血压, sweet ones and 糖尿病, seafood and 痛风.
  for (int disease : {1, 6, 7}) EXPECT_GT(sweep(disease, ""), 0) << disease;
}

TEST_F(BoardContentTest, ThePersonsTypesDiseasesWeatherAndHourShapeTheBoard) {
  // A set drops the order, so boards compared through it need only hold the same titles.
  auto titles = [](const std::vector<const BoardItem*>& items) {
    std::set<std::string> t;
    for (const BoardItem* item : items) t.insert(item->title);
    return t;
  };
  auto hasType = [](const std::vector<const BoardItem*>& items, char code) {
    for (const BoardItem* item : items)
      if (item->tizhi.count(code)) return true;
    return false;
  };
  BoardMoment winter = moment(21);
  EXPECT_TRUE(hasType(pick(BoardColumn::Yi, person("C"), winter), 'C'));
  // Combined forms: each code counts, in any spelling.
  EXPECT_EQ(titles(pick(BoardColumn::Yi, person("BC"), winter)),
            titles(pick(BoardColumn::Yi, person("B,C"), winter)));
  auto combined = pick(BoardColumn::Yi, person("BC"), winter);
  // Either code is enough: the column has few places, so one item for each is not guaranteed.
  EXPECT_TRUE(hasType(combined, 'B') || hasType(combined, 'C'));
  // Untested people get general advice only.
  for (const BoardItem* item : pick(BoardColumn::Yi, person("N"), winter))
    EXPECT_TRUE(item->tizhi.empty()) << item->title;
  // A disease brings its own advice; weather and hour items need the weather and the hour.
  bool forHypertension = false;
  for (const BoardItem* item : pick(BoardColumn::Ji, person("A", "1", "1"), winter))
    forHypertension |= item->forDiseases.count(1) > 0;
  EXPECT_TRUE(forHypertension);
  for (const BoardItem* item : pick(BoardColumn::Yi, person("A"), moment(21, {}, std::nullopt))) {
    EXPECT_TRUE(item->weather.empty()) << item->title;
    EXPECT_FALSE(item->hours.has_value()) << item->title;
  }
  bool rainy = false;
  for (const BoardItem* item : pick(BoardColumn::Yi, person("N"), moment(9, {"rain"})))
    rainy |= item->weather.count("rain") > 0;
  EXPECT_TRUE(rainy);
  // Same person and moment, same board.
  EXPECT_EQ(pick(BoardColumn::Yi, person("D", "2"), moment(15, {"sunny"}, 8)),
            pick(BoardColumn::Yi, person("D", "2"), moment(15, {"sunny"}, 8)));
}

TEST_F(BoardContentTest, AgeFromTheBirthdayAndOddRequestTexts) {
  // A leap-day birthday counts from 1 March in a common year, hence 25 on 28 February and 26 the
  // day after. "2000-1-1" and "abcdefgh" have the right length of eight, so length alone cannot
  // decide validity; "20001340" is all digits but has month 13.
  struct Case {
    const char* birthday;
    const char* day;
    std::optional<int> age;
  } cases[] = {
      {"20000229", "20260228", 25}, {"20000229", "20260301", 26}, {"19800615", "20260615", 46},
      {"20260102", "20260101", std::nullopt},  // not born yet
      {"0", "20260101", std::nullopt},         {"", "20260101", std::nullopt},
      {"2000-1-1", "20260101", std::nullopt},  {"20001340", "20260101", std::nullopt},
      {"abcdefgh", "20260101", std::nullopt},  {"200001011", "20260101", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BoardPerson::fromRequest("A", "1", c.birthday, "", c.day).age, c.age) << c.birthday << " " << c.day;

  // Separators are dropped and the repeated B is kept once.
  EXPECT_EQ(BoardPerson::fromRequest("B, C|B", "", "", "", "20260101").types, "BC");
  // The two fields treat bad input differently. One foreign character voids the whole type text,
  // although it contains B and C, while the disease list is judged piece by piece: 6 survives its
  // spaces, and the empty, non-numeric, zero, negative and too large entries are skipped.
  BoardPerson odd = BoardPerson::fromRequest("x'B\"; DROP--C", "", "", " 6 ,,abc,0,-3,99999999999,1", "20260101");
  EXPECT_EQ(odd.types, "");
  EXPECT_EQ(odd.diseases, (std::set<int>{1, 6}));
}

}  // namespace
}  // namespace tavemo::test
