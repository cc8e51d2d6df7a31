/*
 * Gives access to the environment's clock and does time arithmetic that stops at the ends of the
 * range. The manual clock moves through the same arithmetic, so a huge step cannot wrap it around.
 */
#include "platform/foundation/Clock.h"

#include <cmath>

#include "platform/foundation/Environment.h"

namespace platform {

std::shared_ptr<Clock> Clock::current() { return Environment::current().clock(); }

void Clock::setCurrent(std::shared_ptr<Clock> clock) { Environment::current().setClock(std::move(clock)); }

std::chrono::system_clock::duration secondsToDuration(double seconds) {
  using Duration = std::chrono::system_clock::duration;
  // Saturated at the ends of the clock's range: a converted overflow is undefined.
  constexpr double kMax = std::chrono::duration<double>(Duration::max()).count();
  // NaN fails both comparisons below and would otherwise reach the cast.
  if (std::isnan(seconds)) return Duration::zero();
  if (seconds >= kMax) return Duration::max();
  if (seconds <= -kMax) return Duration::min();
  return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
}

TimePoint addSeconds(TimePoint instant, double seconds) {
  using Duration = std::chrono::system_clock::duration;
  const Duration offset = secondsToDuration(seconds);
  const Duration since = instant.time_since_epoch();
  // Tested by subtraction, because the sum itself could overflow: with a maximum of 100, 90 plus
  // 20 is caught as 90 > 80. The sign test keeps the subtraction in range.
  if (offset > Duration::zero() && since > Duration::max() - offset) return TimePoint(Duration::max());
  if (offset < Duration::zero() && since < Duration::min() - offset) return TimePoint(Duration::min());
  return instant + offset;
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
  // Reading and writing under one lock lets simultaneous advances both count; negative seconds
  // move time back.
  now_ = addSeconds(now_, seconds);
}

}  // namespace platform
