/*
 * Chooses the place sent with a board request, without keeping state. onReload answers at once
 * when the page's own city, its board or its previous place will do, and otherwise returns
 * nothing; afterLocating then builds the place from the located result or those same fallbacks.
 */
#include "board/BoardPlaceRule.h"

#include <chrono>

#include "board/TavemoUtils.h"

namespace tavemo {

namespace {

constexpr const char* kCountry = "china";

bool waitsForLocation(const BoardPlaceRule::Page& page) {
  return page.isUser && (page.own.city.empty() || page.own.city == TavemoUtils::kLocationEntry);
}

bool isRecent(const YijiBoardContext& board, TimePoint now) {
  // A board without a time counts as recent, however old it is.
  if (!board.updatedTime) return true;
  return std::chrono::duration<double>(now - *board.updatedTime).count() < BoardPlaceRule::kLocationKeepSeconds;
}

}  // namespace

std::optional<BoardPlace> BoardPlaceRule::onReload(const Page& page, TimePoint now) {
  if (!waitsForLocation(page)) return BoardPlace{page.own.city, page.own.province, kCountry};
  const YijiBoardContext* board = page.board;
  Place place{board ? board->cityName : std::string(), board ? board->provinceName : std::string()};
  if (!page.locationServicesEnabled) {
    if (place.city.empty() && page.previous) place = *page.previous;
  } else if (!(board && !board->cityName.empty() && page.previous && isRecent(*board, now))) {
    return std::nullopt;
  }
  // Even an empty place goes with the request here.
  return BoardPlace{place.city, place.province, kCountry};
}

BoardPlace BoardPlaceRule::afterLocating(const Place& located, const YijiBoardContext* board,
                                         const std::optional<Place>& previous) {
  BoardPlace place{std::nullopt, std::nullopt, std::string()};
  if (!located.city.empty()) {
    place.cityName = located.city;
    place.provinceName = located.province;
  } else if (board) {
    place.cityName = board->cityName;
    place.provinceName = board->provinceName;
    if (board->cityName.empty() && previous) {
      place.cityName = previous->city;
      place.provinceName = previous->province;
    }
  }
  // An empty place is no place: the request goes without one.
  if (place.cityName && place.cityName->empty()) place.cityName.reset();
  // City and province are cleared separately, so a city can go without its province.
  if (place.provinceName && place.provinceName->empty()) place.provinceName.reset();
  return place;
}

}  // namespace tavemo
