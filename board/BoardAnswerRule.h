#pragma once
// What a person's page does with a board answer. A failed request keeps a board younger than
// a day and shows the network error otherwise. A board with weather (or without a 宜 sentence)
// is shown whole; one without weather is shown as incomplete, unless the page has a same-city
// board younger than a day, which stays.

#include "board/YijiBoardContext.h"
#include "common/TextConventions.h"

namespace tavemo {

class BoardAnswerRule {
 public:
  // A failed request keeps a board younger than this; a board without weather does not
  // replace a same-city one younger than this.
  static constexpr double kBoardKeepSeconds = 86400;

  enum class Outcome {
    Keep,          // the page stays as it is
    NetworkError,  // the network error, over the board the page has
    Full,          // the answer, shown whole
    NoWeather,     // the answer, shown without weather
  };

  // `shown` is the page's board so far; `answer` is nothing for a failed request.
  static Outcome onAnswer(const YijiBoardContext* shown, const YijiBoardContext* answer, TimePoint now);
};

}  // namespace tavemo
