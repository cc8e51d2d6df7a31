/*
 * Decides from the shown board, the answer and the time which outcome a page takes, keeping no
 * state; the checks run in order and the first match wins.
 */
#include "board/BoardAnswerRule.h"

#include <chrono>

namespace tavemo {

namespace {

// A board made by hand has no time and never ages.
bool isFresh(const YijiBoardContext* board, TimePoint now) {
  if (!board) return false;
  if (!board->updatedTime) return true;
  return std::chrono::duration<double>(now - *board->updatedTime).count() < BoardAnswerRule::kBoardKeepSeconds;
}

}  // namespace

BoardAnswerRule::Outcome BoardAnswerRule::onAnswer(const YijiBoardContext* shown, const YijiBoardContext* answer,
                                                   TimePoint now) {
  if (!answer) return isFresh(shown, now) ? Outcome::Keep : Outcome::NetworkError;
  if (!answer->todayMark.empty() || answer->yiTitle.empty()) return Outcome::Full;
  // isFresh also accepts a board without a time, so updatedTime is tested separately: a handmade
  // board gives way here.
  if (shown && shown->cityName == answer->cityName && shown->updatedTime && isFresh(shown, now)) return Outcome::Keep;
  return Outcome::NoWeather;
}

}  // namespace tavemo
