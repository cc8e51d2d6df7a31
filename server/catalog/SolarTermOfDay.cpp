#include "server/catalog/SolarTermOfDay.h"

#include <map>
#include <mutex>

#include "calendar/AstronomicalEvents.h"

namespace tavemo::server {

int solarTermOfDay(int dayNumber) {
  static std::mutex mutex;
  static std::map<int, int> known;
  std::lock_guard<std::mutex> lock(mutex);
  if (auto it = known.find(dayNumber); it != known.end()) return it->second;
  int term = 0;
  // Terms are about 15.2 days apart, so the 17 days before hold at least one.
  for (const auto& event : calendar::AstronomicalEvents::solarTerms(dayNumber - 17.5, dayNumber + 1.5))
    if (event.day <= dayNumber) term = event.id;
  if (known.size() > 4096) known.clear();
  known[dayNumber] = term;
  return term;
}

}  // namespace tavemo::server
