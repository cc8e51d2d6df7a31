// The place rule of the board strip: on a reload, which pages ask at once and with which
// place, and which wait for the phone's location; and the place once that wait is over.

#include "board/BoardPlaceRule.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tavemo {

// GoogleTest finds this by argument-dependent lookup, so it has to sit in BoardPlace's own
// namespace and not in the unnamed one below. An absent text prints as - and an empty one as "", a
// difference the expectations depend on.
void PrintTo(const BoardPlace& place, std::ostream* out) {
  auto text = [](const std::optional<std::string>& v) { return v ? "\"" + *v + "\"" : std::string("-"); };
  *out << "{" << text(place.cityName) << ", " << text(place.provinceName) << ", " << text(place.countryName) << "}";
}

namespace {

using Place = BoardPlaceRule::Place;

const TimePoint kNow = std::chrono::system_clock::from_time_t(1773105600);  // 2026-03-10

// Places asked for on a reload carry the country "china", whereas those chosen after locating
// carry an empty one.
BoardPlace asked(const char* city, const char* province) { return {city, province, "china"}; }

// The province is made from the city, 杭州 giving 杭州省, so a result taken from the board cannot be
// confused with the stored 广州 and 广东. Without an age the board has no time.
YijiBoardContext boardAt(const std::string& city, std::optional<double> ageSeconds) {
  YijiBoardContext board;
  board.cityName = city;
  board.provinceName = city.empty() ? "" : city + "省";
  if (ageSeconds) board.updatedTime = kNow - std::chrono::seconds(static_cast<long>(*ageSeconds));
  return board;
}

// A member's own place is used as it is, even when empty or the location entry. For the user, a
// chosen city comes first; otherwise the location services decide. When on, a recent board with a
// city is reused, provided a place is stored, or else the page waits. When off, the page never
// waits: it takes the board's place at any age, then the stored one, then empty texts.
TEST(BoardPlaceRule, OnReloadAsksAtOnceOrWaitsForTheLocation) {
  const YijiBoardContext recent = boardAt("杭州", 600);
  // Exactly at the limit, which is already too old: with services on the page waits, while a board
  // 600 seconds old is reused.
  const YijiBoardContext hourOld = boardAt("杭州", BoardPlaceRule::kLocationKeepSeconds);
  const YijiBoardContext handMade = boardAt("杭州", std::nullopt);
  const YijiBoardContext noCity = boardAt("", 600);
  // With services on, this only permits reuse of the board's place and is not itself the answer;
  // with services off it can be the answer.
  const std::optional<Place> stored = Place{"广州", "广东"};
  struct Case {
    const char* what;
    bool isUser;
    Place own;
    const YijiBoardContext* board;
    std::optional<Place> previous;
    bool services;
    // An empty optional differs from a place with empty texts: the first sends no request yet, the
    // second asks at once without naming a city.
    std::optional<BoardPlace> expected;  // nothing: wait for the location
  };
  const Case cases[] = {
      {"a member uses its own place", false, {"武汉", "湖北"}, nullptr, stored, true, asked("武汉", "湖北")},
      {"a member's location entry is just its place", false, {"GPS定位", "GPS定位"}, nullptr, stored, true,
       asked("GPS定位", "GPS定位")},
      {"a member without a place still asks, with empty texts", false, {"", ""}, nullptr, stored, true,
       asked("", "")},
      {"a user with a chosen city uses it", true, {"北京", "北京"}, &recent, stored, true, asked("北京", "北京")},
      {"the location entry without a board waits", true, {"GPS定位", "GPS定位"}, nullptr, stored, true, std::nullopt},
      {"an empty city waits like the entry", true, {"", "北京"}, nullptr, stored, true, std::nullopt},
      {"a recent board's place stands", true, {"GPS定位", "GPS定位"}, &recent, stored, true,
       asked("杭州", "杭州省")},
      {"a board an hour old does not", true, {"GPS定位", "GPS定位"}, &hourOld, stored, true, std::nullopt},
      {"a board without a time counts as recent", true, {"GPS定位", "GPS定位"}, &handMade, stored, true,
       asked("杭州", "杭州省")},
      {"without a stored place the recent board waits", true, {"GPS定位", "GPS定位"}, &recent, std::nullopt, true,
       std::nullopt},
      {"a board without a city waits", true, {"GPS定位", "GPS定位"}, &noCity, stored, true, std::nullopt},
      {"services off: the board's place, however old", true, {"GPS定位", "GPS定位"}, &hourOld, stored, false,
       asked("杭州", "杭州省")},
      {"services off, no board: the stored place", true, {"GPS定位", "GPS定位"}, nullptr, stored, false,
       asked("广州", "广东")},
      {"services off, a board without a city: the stored place", true, {"", ""}, &noCity, stored, false,
       asked("广州", "广东")},
      {"services off, nothing known: empty texts", true, {"GPS定位", "GPS定位"}, nullptr, std::nullopt, false,
       asked("", "")},
  };
  for (const Case& c : cases) {
    BoardPlaceRule::Page page;
    page.isUser = c.isUser;
    page.own = c.own;
    page.board = c.board;
    page.previous = c.previous;
    page.locationServicesEnabled = c.services;
    EXPECT_EQ(BoardPlaceRule::onReload(page, kNow), c.expected) << c.what;
  }
}

// A located city decides the result, with or without a province; a province alone counts as
// nothing found. The stored place is reached only through a board that lacks a city: {"", ""} with
// noCity gives 广州, but with no board at all it gives no place.
TEST(BoardPlaceRule, AfterTheWaitTheLocatedPlaceThenTheBoardsThenTheStoredOne) {
  const YijiBoardContext board = boardAt("杭州", 600);
  const YijiBoardContext noCity = boardAt("", 600);
  const std::optional<Place> stored = Place{"广州", "广东"};
  struct Case {
    const char* what;
    Place located;
    const YijiBoardContext* board;
    std::optional<Place> previous;
    // Not optional, unlike the reload's result, because the wait is over and the page must get an
    // answer. Missing parts are absent rather than empty: 武汉 located without a province leaves
    // provinceName unset.
    BoardPlace expected;
  };
  const Case cases[] = {
      {"the located place wins", {"武汉", "湖北"}, &board, stored, {"武汉", "湖北", ""}},
      {"a located city without a province goes alone", {"武汉", ""}, nullptr, std::nullopt,
       {"武汉", std::nullopt, ""}},
      {"a province alone is no place", {"", "湖北"}, nullptr, std::nullopt, {std::nullopt, std::nullopt, ""}},
      {"no place found: the board's", {"", ""}, &board, stored, {"杭州", "杭州省", ""}},
      {"a board without a city: the stored place", {"", ""}, &noCity, stored, {"广州", "广东", ""}},
      {"a board without a city and nothing stored: no place", {"", ""}, &noCity, std::nullopt,
       {std::nullopt, std::nullopt, ""}},
      {"no board: no place, even with one stored", {"", ""}, nullptr, stored, {std::nullopt, std::nullopt, ""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BoardPlaceRule::afterLocating(c.located, c.board, c.previous), c.expected) << c.what;
}

}  // namespace
}  // namespace tavemo
