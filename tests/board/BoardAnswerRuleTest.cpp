// What a person's page does with a board answer, for the board it has so far.

#include "board/BoardAnswerRule.h"

#include <gtest/gtest.h>

namespace tavemo {
namespace {

using Outcome = BoardAnswerRule::Outcome;

// A fixed time handed to the rule, so board ages are exact to the second and the limit itself can
// be tested.
const TimePoint kNow = std::chrono::system_clock::from_time_t(1773105600);  // 2026-03-10

// A board of `city` parsed `ageSeconds` ago (nothing: made by hand), with or without weather.
YijiBoardContext board(const char* city, std::optional<long> ageSeconds, bool weather, const char* yi = "吃梨。") {
  // An empty todayMark is what stands for missing weather here. Without an age, updatedTime stays
  // unset, which the rule must tell apart from an old time.
  YijiBoardContext b;
  b.cityName = city;
  b.todayMark = weather ? "1" : "";
  b.yiTitle = yi;
  if (ageSeconds) b.updatedTime = kNow - std::chrono::seconds(*ageSeconds);
  return b;
}

// A null shown board means the page has none yet, and a null answer means the request failed. A
// board without a time survives a failure but not an answer lacking weather, so the two paths
// treat an unset time differently.
TEST(BoardAnswerRule, WhatAPageDoesWithAnAnswer) {
  const long day = static_cast<long>(BoardAnswerRule::kBoardKeepSeconds);
  const YijiBoardContext fresh = board("北京", 600, true);
  // Exactly at the limit, which already counts as too old: a board is kept only while its age is
  // below kBoardKeepSeconds.
  const YijiBoardContext dayOld = board("北京", day, true);
  const YijiBoardContext handMade = board("北京", std::nullopt, true);
  const YijiBoardContext full = board("北京", 0, true);
  const YijiBoardContext noWeather = board("北京", 0, false);
  const YijiBoardContext noWeatherElsewhere = board("上海", 0, false);
  // Has neither weather nor a sentence, yet Full is expected. Only an answer with a sentence but
  // no weather is treated as incomplete.
  const YijiBoardContext noSentence = board("北京", 0, false, "");
  struct Case {
    const char* what;
    const YijiBoardContext* shown;
    const YijiBoardContext* answer;
    Outcome expected;
  };
  const Case cases[] = {
      {"a failure with no board shows the error", nullptr, nullptr, Outcome::NetworkError},
      {"a failure keeps a board younger than a day", &fresh, nullptr, Outcome::Keep},
      {"a failure over a day-old board shows the error", &dayOld, nullptr, Outcome::NetworkError},
      {"a failure keeps a hand-made board", &handMade, nullptr, Outcome::Keep},
      {"a board with weather is shown whole", &fresh, &full, Outcome::Full},
      {"so is one without a 宜 sentence", nullptr, &noSentence, Outcome::Full},
      {"no weather and no board: incomplete", nullptr, &noWeather, Outcome::NoWeather},
      {"no weather keeps a fresh same-city board", &fresh, &noWeather, Outcome::Keep},
      {"but not a day-old one", &dayOld, &noWeather, Outcome::NoWeather},
      {"nor a hand-made one", &handMade, &noWeather, Outcome::NoWeather},
      {"nor one of another city", &fresh, &noWeatherElsewhere, Outcome::NoWeather},
  };
  for (const Case& c : cases) EXPECT_EQ(BoardAnswerRule::onAnswer(c.shown, c.answer, kNow), c.expected) << c.what;
}

}  // namespace
}  // namespace tavemo
