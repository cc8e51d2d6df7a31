#pragma once
// One person's daily board as the page shows it: the 宜 and 忌 items with their sentences,
// the city, and today's and tomorrow's weather. Every text may be empty.

#include <optional>
#include <string>

#include "common/Json.h"
#include "common/TextConventions.h"

namespace tavemo {

struct YijiBoardContext {
  std::string personName;
  std::string cityName;
  std::string cityPinYin;
  std::string todayWeather;
  std::string todayTemperature;
  std::string tomorrowLowTemperature;
  std::string tomorrowHighTemperature;
  std::string todayMark;
  std::string tomorrowMark;
  std::string tomorrowWeather;
  std::string provinceName;
  // Board items as the server sent them ({"title", "desc", …}), in its order.
  Json yiContent = Json::array();
  Json jiContent = Json::array();
  std::string yiTitle;
  std::string jiTitle;
  // When the answer was parsed; nothing for a board made by hand.
  std::optional<TimePoint> updatedTime;
};

}  // namespace tavemo
