// "tavemo.data.getYijiBoard": one person's 宜 and 忌 items for the day, with simulated
// weather for the city when the city is known. Every parameter may be missing or
// malformed; the answer is then a board without the parts that need it, never a failure.

#include <charconv>
#include <chrono>
#include <set>

#include "calendar/JulianDay.h"
#include "calendar/SolarTermNames.h"
#include "platform/foundation/Clock.h"
#include "server/catalog/BoardPicker.h"
#include "server/catalog/ServerContent.h"
#include "server/catalog/SolarTermOfDay.h"
#include "server/methods/MethodHandlers.h"
#include "server/methods/Packet.h"

namespace tavemo::server {

namespace {

constexpr int kUnixEpochDayNumber = 2440588;  // 1970-01-01

std::optional<int> number(const std::string& text, int low, int high) {
  // std::from_chars accepts no leading space or plus sign, and the end test refuses leftovers: "7"
  // passes, while "7x", " 7" and "" give nothing. Both bounds are inclusive.
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

// The board's day: the day-stable URL's "currentdate" when it is a real date, else today
// in China Standard Time.
int boardDay(const SignedRequest& request) {
  const std::string& d = request.currentDate;
  if (d.size() == 8) {
    // Eight characters alone prove little: "2026-1-1" has them too, but its month slice is "-1",
    // which falls below the lower bound.
    auto y = number(d.substr(0, 4), 1900, 2200), m = number(d.substr(4, 2), 1, 12), day = number(d.substr(6, 2), 1, 31);
    if (y && m && day) {
      // Days up to 31 pass the range test in every month, so the date goes to a day number and
      // back; one that does not exist returns as another date.
      int n = calendar::JulianDay::numberOfDate(*y, *m, *day);
      calendar::CivilDate back = calendar::JulianDay::dateOfNumber(n);
      if (back.month == *m && back.day == *day) return n;  // not 20260231
    }
  }
  // Adding eight hours before rounding down moves the change of day to midnight in China: 17:00
  // UTC is 01:00 there, so it already counts as the next day.
  auto china = std::chrono::floor<std::chrono::days>(platform::Clock::currentTime() + std::chrono::hours(8));
  return kUnixEpochDayNumber + static_cast<int>(china.time_since_epoch().count());
}

std::set<std::string> weatherTags(const DayWeather& today) {
  // The weather kind is the index, so these names must stay in the order of its enumerators, and a
  // new kind needs a name here.
  static const char* kKinds[] = {"sunny", "cloudy", "rain", "snow", "haze", "wind"};
  std::set<std::string> tags = {kKinds[static_cast<int>(today.kind)]};
  // Both limits are inclusive and look at the day's high alone; from 6 to 29 degrees neither tag
  // is set.
  if (today.high >= 30) tags.insert("hot");
  if (today.high <= 5) tags.insert("cold");
  return tags;
}

std::uint64_t hashOf(std::initializer_list<std::string> parts) {
  std::uint64_t h = 1469598103934665603ULL;
  for (const std::string& part : parts) {
    for (unsigned char c : part) h = (h ^ c) * 1099511628211ULL;
    // A separator after each part keeps the boundaries in the hash, so {"ab", "c"} and {"a", "bc"}
    // do not feed it the same bytes.
    h = (h ^ 0x1f) * 1099511628211ULL;
  }
  return h;
}

Json itemsJson(const std::vector<const BoardItem*>& items) {
  Json list = Json::array();
  for (const BoardItem* item : items) list.push_back({{"title", item->title}, {"desc", item->desc}});
  return list;
}

Json dayJson(const DayWeather& w) {
  return {{"weatherId", std::to_string(w.weatherId)},
          {"weatherTitle", w.title},
          {"lowTemp", std::to_string(w.low)},
          {"highTemp", std::to_string(w.high)}};
}

}  // namespace

void handleYijiBoard(const RequestContext& context, Json& packet) {
  const SignedRequest& r = context.request;
  const ServerContent& content = *context.content;
  int day = boardDay(r);
  std::string dayText = calendar::JulianDay::dayText(day);
  // An absent or invalid hour stays empty in the moment, so the picker can tell it from a real
  // one; only the weather simulation replaces it, with noon.
  std::optional<int> hour = number(r.parameter("hour"), 0, 23);

  BoardMoment moment;
  moment.jieqi = solarTermOfDay(day);
  moment.day = day;
  moment.season = BoardPicker::seasonOfJieqi(moment.jieqi);
  moment.hour = hour;

  Json data = Json::object();
  const City* city = content.cities.find(r.parameter("cityname"));
  std::optional<SimulatedWeather> weather;
  if (city) {
    weather = content.weather.simulate(*city, day, hour.value_or(12));
    moment.weather = weatherTags(weather->today);
  }

  BoardPerson person = BoardPerson::fromRequest(r.parameter("tizhi"), r.parameter("gender"), r.parameter("birthday"),
                                                r.parameter("disease"), dayText);
  // The key leaves out the day and stays the same for a person from one day to the next, while the
  // seed below adds the day and the tizhi. Asking again on the same day with the same values
  // therefore gives the same seed.
  person.key = hashOf({r.parameter("uid"), r.parameter("rid")});
  BoardPicker picker(content.board);
  std::uint64_t seed = hashOf({r.parameter("uid"), r.parameter("rid"), r.parameter("tizhi"), dayText});
  data["yiji"] = {{"1", itemsJson(picker.pick(BoardColumn::Yi, person, moment, seed))},
                  {"2", itemsJson(picker.pick(BoardColumn::Ji, person, moment, seed))}};
  data["date"] = dayText;
  data["jieqiID"] = std::to_string(moment.jieqi);
  data["jieqi"] = std::string(calendar::solarTermName(moment.jieqi));
  // The place fields are present even without a city, as empty strings, whereas the weather fields
  // further down are left out altogether.
  data["city"] = city ? city->name : "";
  data["cityPinyin"] = city ? city->pinyin : "";
  data["province"] = city ? city->province : "";
  if (weather) {
    Json today = dayJson(weather->today);
    today["nowTemp"] = std::to_string(weather->nowTemp);
    data["today"] = std::move(today);
    data["tomorrow"] = dayJson(weather->tomorrow);
    data["weatherSimulated"] = "1";
    data["weatherNote"] = content.weather.note();
  }
  packet = successPacket(std::move(data));
}

}  // namespace tavemo::server
