#pragma once
// Which place a person's board is asked for. A member, and a user with a chosen city, use
// their own city and province. A user whose city is empty or the location entry waits for the
// phone's location, unless location services are off (then the page's board's place, else the
// stored previous one) or a recent board with a known place and a stored place stands. Once
// the wait is over the located place wins, then the page's board's, then the stored one.

#include <optional>
#include <string>

#include "board/YijiBoardContext.h"
#include "common/TextConventions.h"

namespace tavemo {

// The place half of a board request; an absent value leaves its parameter out.
struct BoardPlace {
  std::optional<std::string> cityName;
  std::optional<std::string> provinceName;
  std::optional<std::string> countryName;

  bool operator==(const BoardPlace&) const = default;
};

class BoardPlaceRule {
 public:
  // A board younger than this, with a stored place, spares the user's page a location fix.
  static constexpr double kLocationKeepSeconds = 3600;

  struct Place {
    std::string city;
    std::string province;
  };

  // What a reload knows of one person's page.
  struct Page {
    bool isUser = false;
    Place own;                                // the person's city and province
    const YijiBoardContext* board = nullptr;  // the page's board so far
    std::optional<Place> previous;            // the stored place of the last located board
    bool locationServicesEnabled = true;
  };

  // The place to ask with at once, or nothing when the page waits for the phone's location.
  static std::optional<BoardPlace> onReload(const Page& page, TimePoint now);
  // The place once the wait is over; `located` has an empty city when no place was found.
  static BoardPlace afterLocating(const Place& located, const YijiBoardContext* board,
                                  const std::optional<Place>& previous);
};

}  // namespace tavemo
