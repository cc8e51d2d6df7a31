#pragma once
// Weather made up deterministically per city and day, since this server reaches no weather
// service: a seasonal temperature curve from latitude, altitude and the coast, a daily
// anomaly and sky drawn from a hash of the city and day, and the weather ids of the
// client's icon map (1–34). The same city, day and hour always give the same weather.

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "server/catalog/CityTable.h"

namespace tavemo::server {

// What the board's content can react to.
enum class WeatherKind { Sunny, Cloudy, Rain, Snow, Haze, Wind };

struct DayWeather {
  int weatherId = 0;  // day icon for tomorrow; for today the night icon after dark
  std::string title;
  int low = 0;
  int high = 0;
  WeatherKind kind = WeatherKind::Sunny;
};

struct SimulatedWeather {
  DayWeather today;
  DayWeather tomorrow;
  int nowTemp = 0;  // today's temperature at the given hour
};

class WeatherSimulator {
 public:
  // Titles by id from content/board/weather.json; nothing, with `error`, unless all 34 are there.
  static std::optional<WeatherSimulator> load(const std::filesystem::path& file, std::string& error);

  // `dayNumber` is the Julian day number of the day in China Standard Time, `hour` 0–23.
  SimulatedWeather simulate(const City& city, int dayNumber, int hour) const;

  const std::string& title(int weatherId) const;
  const std::string& note() const { return note_; }

 private:
  DayWeather day(const City& city, int dayNumber) const;

  std::array<std::string, 35> titles_;
  std::string note_;
};

}  // namespace tavemo::server
