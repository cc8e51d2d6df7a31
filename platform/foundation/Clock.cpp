#include "platform/foundation/Clock.h"

#include <cmath>

#include "platform/foundation/Environment.h"

namespace platform {

std::shared_ptr<Clock> Clock::current() { return Environment::current().clock(); }

void Clock::setCurrent(std::shared_ptr<Clock> clock) { Environment::current().setClock(std::move(clock)); }

std::chrono::system_clock::duration secondsToDuration(double seconds) {
  return std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::duration<double>(seconds));
}

ManualClock::ManualClock(TimePoint start) : now_(start) {}

TimePoint ManualClock::now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}

void ManualClock::set(TimePoint instant) {
  std::lock_guard<std::mutex> lock(mutex_);
  now_ = instant;
}

void ManualClock::advanceBy(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  now_ += secondsToDuration(seconds);
}

}  // namespace platform
