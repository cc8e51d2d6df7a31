#pragma once
// Source of the current instant: the system clock for the app, a manual clock for tests.

#include <chrono>
#include <memory>
#include <mutex>

namespace platform {

using TimePoint = std::chrono::system_clock::time_point;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  virtual bool isManual() const { return false; }

  // The clock of the current environment, which every timer and timestamp uses.
  static std::shared_ptr<Clock> current();
  static void setCurrent(std::shared_ptr<Clock> clock);
  static TimePoint currentTime() { return current()->now(); }
};

class SystemClock : public Clock {
 public:
  TimePoint now() const override { return std::chrono::system_clock::now(); }
};

// Time stands still until a test moves it; RunLoop::advance fires what falls due.
class ManualClock : public Clock {
 public:
  explicit ManualClock(TimePoint start = std::chrono::system_clock::from_time_t(1767225600));  // 2026-01-01 UTC
  TimePoint now() const override;
  bool isManual() const override { return true; }
  void set(TimePoint instant);
  void advanceBy(double seconds);

 private:
  mutable std::mutex mutex_;
  TimePoint now_;
};

// Saturates beyond the clock's range; NaN is no time at all.
std::chrono::system_clock::duration secondsToDuration(double seconds);
// `instant` moved by `seconds`, held at the ends of the clock's range instead of overflowing.
TimePoint addSeconds(TimePoint instant, double seconds);

}  // namespace platform
