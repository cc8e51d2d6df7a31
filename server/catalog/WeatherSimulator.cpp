/*
 * Invents plausible weather for a city and day without storing any: hashed draws stand in for
 * chance, so the same inputs give the same answer on each call. day derives a yearly temperature
 * curve from the city's position, shifts it by a short spell, then picks wet or dry and a weather
 * id. simulate calls it for today and tomorrow and adds the temperature of the hour and the night
 * icon. Titles come from a file that load requires to be complete.
 */
#include "server/catalog/WeatherSimulator.h"

#include <algorithm>
#include <cmath>

#include "calendar/JulianDay.h"
#include "common/Json.h"
#include "server/catalog/ContentFile.h"

namespace tavemo::server {

namespace {

// The values index kClimate, so its rows must keep this order; those of Season index rainChance in
// the same way.
enum Region { South, Yangtze, North, NorthWest, Plateau, SouthWest };
enum Season { Winter, Spring, Summer, Autumn };

struct RegionClimate {
  double rainChance[4];  // by season: winter, spring, summer, autumn
  double dailyRange;     // degrees between a dry day's low and high
};

// Rough shares of days with rain or snow and typical daily ranges of each climate region.
constexpr RegionClimate kClimate[] = {
    /* South     */ {{0.20, 0.45, 0.55, 0.25}, 7},
    /* Yangtze   */ {{0.28, 0.42, 0.45, 0.28}, 7},
    /* North     */ {{0.07, 0.15, 0.38, 0.18}, 10},
    /* NorthWest */ {{0.06, 0.10, 0.22, 0.10}, 13},
    /* Plateau   */ {{0.06, 0.18, 0.55, 0.22}, 15},
    /* SouthWest */ {{0.15, 0.22, 0.60, 0.35}, 10},
};

// The first match wins, so the order matters: a city at latitude 26, longitude 102 and altitude
// 1900 is SouthWest, though its latitude alone would make it South.
Region regionOf(const City& c) {
  if (c.altitude >= 2500) return Plateau;
  if (c.longitude < 108 && c.latitude >= 34) return NorthWest;
  if (c.longitude < 111 && c.latitude < 29.5 && c.altitude >= 700) return SouthWest;
  if (c.latitude < 26.5) return South;
  if (c.latitude < 34) return Yangtze;
  return North;
}

Season seasonOfMonth(int month) {
  if (month == 12 || month <= 2) return Winter;
  if (month <= 5) return Spring;
  if (month <= 8) return Summer;
  return Autumn;
}

// A uniform number in [0, 1) fixed by city, day and purpose.
double draw(const City& city, int dayNumber, const char* purpose) {
  std::uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](std::string_view text) {
    for (unsigned char ch : text) {
      h ^= ch;
      h *= 1099511628211ULL;
    }
  };
  mix(city.name);
  // The bars keep digits at the end of a name from running into the day number.
  mix("|" + std::to_string(dayNumber) + "|");
  mix(purpose);
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 32;
  // Keeps the top 53 bits, as many as a double holds exactly, so the quotient stays below 1.
  return static_cast<double>(h >> 11) / static_cast<double>(1ULL << 53);
}

// Mean temperatures of the coldest and warmest month: sea-level values by latitude, then
// the coast, the dry interior and altitude (the plateau cools summer more than winter).
void monthlyExtremes(const City& c, double& january, double& july) {
  double lat = c.latitude;
  // The last term is a bump of up to 4 degrees centred on latitude 38. An inland city at latitude
  // 40, altitude 0 and longitude 116 gets 17.5 - 26 + 3.1, about -5.4, in January and 29 - 0.45 *
  // 7 = 25.85 in July.
  january = 17.5 - 1.3 * (lat - 20) + 4.0 * std::exp(-std::pow((lat - 38) / 4, 2));
  july = lat < 22 ? 28.5 : 29 - 0.45 * std::max(0.0, lat - 33);
  if (c.coastal) {
    january += 1.5;
    july -= 1.0;
  }
  if (regionOf(c) == NorthWest) {
    january -= 2;
    july += 1.5;
  }
  january -= 0.002 * c.altitude;
  july -= 0.0042 * c.altitude;
}

}  // namespace

std::optional<WeatherSimulator> WeatherSimulator::load(const std::filesystem::path& file, std::string& error) {
  auto text = readContentFile(file);
  auto json = text ? parseJson(*text) : std::nullopt;
  // An unreadable file, broken JSON and a missing map all arrive here as null and share one
  // message.
  const Json* titles = json ? objectForKeyNotNull(*json, "titles") : nullptr;
  if (!titles || !titles->is_object()) {
    error = file.string() + ": no \"titles\" map";
    return std::nullopt;
  }
  WeatherSimulator simulator;
  // All 34 ids need a title, so title can index titles_ directly for any id in that range.
  for (int id = 1; id <= 34; ++id) {
    std::string title = stringForKey(*titles, std::to_string(id));
    if (title.empty()) {
      error = file.string() + ": no title for weather id " + std::to_string(id);
      return std::nullopt;
    }
    simulator.titles_[id] = title;
  }
  simulator.note_ = stringForKey(*json, "note");
  return simulator;
}

const std::string& WeatherSimulator::title(int weatherId) const {
  // Static because title returns a reference, which must outlive the call for an id out of range
  // too.
  static const std::string none;
  return weatherId >= 1 && weatherId <= 34 ? titles_[weatherId] : none;
}

DayWeather WeatherSimulator::day(const City& city, int dayNumber) const {
  calendar::CivilDate date = calendar::JulianDay::dateOfNumber(dayNumber);
  int dayOfYear = dayNumber - calendar::JulianDay::numberOfDate(date.year, 1, 1);
  Region region = regionOf(city);
  Season season = seasonOfMonth(date.month);
  const RegionClimate& climate = kClimate[region];

  double january = 0, july = 0;
  monthlyExtremes(city, january, july);
  // Coldest around 20 January, warmest half a year later.
  double mean = (january + july) / 2 - (july - january) / 2 * std::cos(2 * M_PI * (dayOfYear - 20) / 365.25);
  // Weather comes in spells: today's anomaly leans on the two days before. Northern winters
  // swing more (cold waves).
  double spell = 0.5 * draw(city, dayNumber, "t") + 0.3 * draw(city, dayNumber - 1, "t") +
                 0.2 * draw(city, dayNumber - 2, "t");
  double swing = (season == Winter && city.latitude >= 34) ? 5.0 : 3.0;
  // The weights above add up to 1, so `spell` lies in [0, 1) and the shift between -swing and
  // +swing. A spell of 0.8 with a swing of 3 adds 1.8 degrees.
  mean += swing * (2 * spell - 1);

  bool wet = draw(city, dayNumber, "p") < climate.rainChance[season];
  double range = climate.dailyRange - (city.coastal ? 2 : 0);
  // Rain narrows the range: a wet day in a coastal South city has (7 - 2) * 0.6 = 3 degrees, so a
  // mean of 20.2 gives 19 and 22 after rounding.
  if (wet) range *= 0.6;

  DayWeather w;
  w.low = static_cast<int>(std::lround(mean - range / 2));
  w.high = static_cast<int>(std::lround(mean + range / 2));

  double strength = draw(city, dayNumber, "s");
  double sky = draw(city, dayNumber, "c");
  if (wet) {
    // The temperatures decide between snow and rain, so they must be settled first.
    if (w.high <= 0) {
      w.kind = WeatherKind::Snow;
      // The thresholds are cumulative: ids 17, 26, 13 and 33 get 50, 35, 10 and 5 percent of these
      // days.
      w.weatherId = strength < 0.5 ? 17 : strength < 0.85 ? 26 : strength < 0.95 ? 13 : 33;
    } else if (w.low <= 0 && w.high <= 6) {
      w.kind = WeatherKind::Snow;
      w.weatherId = strength < 0.8 ? 29 : (city.latitude < 32 ? 15 : 28);
    } else {
      w.kind = WeatherKind::Rain;
      // Hot summer rain with a strength below 0.55 falls through to the other branch and gets 16.
      if (season == Summer && w.high >= 25 && strength >= 0.55)
        w.weatherId = strength < 0.9 ? 30 : (region == Plateau ? 9 : 14);
      else
        w.weatherId = strength < 0.55 ? 16 : strength < 0.85 ? 24 : strength < 0.95 ? 12 : 32;
    }
  } else {
    bool dryNorth = region == NorthWest || region == North;
    bool plain = city.latitude >= 34 && city.latitude < 41 && city.longitude >= 110 && city.longitude < 121;
    double event = draw(city, dayNumber, "e");
    // This test and the next share one draw, so the second covers 0.10 to 0.18, 8 percent of the
    // dry spring days there. Days that no event claims go on to the `sky` shares.
    if (season == Spring && dryNorth && event < 0.10) {
      w.kind = WeatherKind::Haze;
      w.weatherId = 6;
    } else if (season == Spring && dryNorth && event < 0.18) {
      w.kind = WeatherKind::Wind;
      w.weatherId = 34;
    } else if (season == Winter && plain && event < 0.15) {
      w.kind = WeatherKind::Haze;
      w.weatherId = 10;
    } else if ((season == Winter || season == Spring) && (region == South || region == Yangtze) && event < 0.06) {
      w.kind = WeatherKind::Haze;
      w.weatherId = 7;
    } else if (sky < 0.45) {
      w.kind = WeatherKind::Sunny;
      w.weatherId = w.high >= 33 ? 2 : w.high <= -15 ? 8 : 5;
    } else if (sky < 0.68) {
      w.kind = WeatherKind::Sunny;
      w.weatherId = 4;
    } else if (sky < 0.87) {
      w.kind = WeatherKind::Cloudy;
      w.weatherId = 3;
    } else {
      w.kind = WeatherKind::Cloudy;
      w.weatherId = 1;
    }
  }
  // The title is fixed here, before simulate may swap the id for its night form.
  w.title = title(w.weatherId);
  return w;
}

SimulatedWeather WeatherSimulator::simulate(const City& city, int dayNumber, int hour) const {
  SimulatedWeather s;
  s.today = day(city, dayNumber);
  s.tomorrow = day(city, dayNumber + 1);
  // Hours out of range are pulled to the nearest end, so 24 counts as 23.
  hour = std::clamp(hour, 0, 23);
  // Coolest at 05:00, warmest at 14:00.
  double low = s.today.low, high = s.today.high, share;
  // Two half cosine waves meet at both ends: 9 hours up, 15 hours down. With a low of 10 and a
  // high of 22, 08:00 has share 0.25 and gives 13, and 19:00 has share 0.75 and gives 19.
  if (hour >= 5 && hour <= 14) {
    share = (1 - std::cos(M_PI * (hour - 5) / 9.0)) / 2;
  } else {
    // Hours before 05:00 count on from the afternoon, so 03:00 is 13 hours after 14:00, still
    // between today's own high and low.
    int since = (hour < 5 ? hour + 24 : hour) - 14;
    share = 1 - (1 - std::cos(M_PI * since / 15.0)) / 2;
  }
  s.nowTemp = static_cast<int>(std::lround(low + (high - low) * share));
  // After dark today's icon is the night form of the same sky; the words stay the day's.
  if (hour >= 19 || hour < 6) {
    // Ids without a case keep their day icon, and `kind` and tomorrow's weather are left as they
    // are.
    switch (s.today.weatherId) {
      case 2: case 5: s.today.weatherId = 18; break;
      case 4: s.today.weatherId = 20; break;
      case 3: s.today.weatherId = 19; break;
      case 16: case 24: case 12: s.today.weatherId = 21; break;
      case 17: case 26: case 13: s.today.weatherId = 22; break;
      case 30: s.today.weatherId = 23; break;
      default: break;
    }
  }
  return s;
}

}  // namespace tavemo::server
