/*
 * Keeps one row per address in login_failures and judges from it whether a login may go ahead.
 * recordFailure writes the count, the window's start and the lock's end; minutesLocked reads the
 * lock's end; clear drops the row. A caller has to ask minutesLocked first, because a failure
 * recorded during a lockout writes locked_until back to 0.
 */
#include "server/LoginThrottle.h"

#include "common/TextConventions.h"

namespace tavemo::server {

namespace {

std::int64_t secondsOf(LoginThrottle::TimePoint t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace

std::optional<int> LoginThrottle::minutesLocked(const std::string& email, TimePoint now) {
  auto rows = database_.query("SELECT locked_until FROM login_failures WHERE email = ?", {email});
  if (!rows || rows->empty()) return std::nullopt;
  std::int64_t left = intValue(rows->front().at("locked_until")) - secondsOf(now);
  if (left <= 0) return std::nullopt;
  // Adding 59 before the division rounds up: 60 seconds left give 1, 61 give 2.
  return static_cast<int>((left + 59) / 60);
}

bool LoginThrottle::recordFailure(const std::string& email, TimePoint now) {
  const std::int64_t t = secondsOf(now);
  const std::int64_t window = std::chrono::duration_cast<std::chrono::seconds>(kWindow).count();
  const std::int64_t lockout = std::chrono::duration_cast<std::chrono::seconds>(kLockout).count();
  bool locked = false;
  // Reading and writing in one transaction keeps two server processes from both raising the same
  // old count.
  database_.transaction([&] {
    auto rows = database_.query("SELECT failures, window_start FROM login_failures WHERE email = ?", {email});
    if (!rows) return false;
    std::int64_t failures = 1, start = t;
    if (!rows->empty() && t - intValue(rows->front().at("window_start")) < window) {
      failures = intValue(rows->front().at("failures")) + 1;
      start = intValue(rows->front().at("window_start"));
    }
    std::int64_t lockedUntil = 0;
    if (failures >= kMaxFailures) {
      locked = true;
      lockedUntil = t + lockout;
      failures = 0;  // a new window starts when the lockout ends
      // A lock set at t = 1000 stores 1900 here; a failure at 1950 is then 50 seconds into the
      // window and counts as 1.
      start = lockedUntil;
    }
    return database_.execute(
        "INSERT INTO login_failures (email, failures, window_start, locked_until) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (email) DO UPDATE SET failures = excluded.failures, window_start = excluded.window_start, "
        "locked_until = excluded.locked_until",
        {email, decimalText(failures), decimalText(start), decimalText(lockedUntil)});
  });
  return locked;
}

void LoginThrottle::clear(const std::string& email) {
  database_.execute("DELETE FROM login_failures WHERE email = ?", {email});
}

}  // namespace tavemo::server
