#include "platform/foundation/Clock.h"

#include <cmath>

namespace platform {

namespace {
std::mutex gClockMutex;
std::shared_ptr<Clock>& clockSlot() {
  static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  return clock;
}
}  // namespace

std::shared_ptr<Clock> Clock::current() {
  std::lock_guard<std::mutex> lock(gClockMutex);
  return clockSlot();
}

void Clock::setCurrent(std::shared_ptr<Clock> clock) {
  std::lock_guard<std::mutex> lock(gClockMutex);
  clockSlot() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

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
