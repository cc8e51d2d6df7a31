#include "server/rules/LoginThrottle.h"

#include "common/TextConventions.h"

namespace tavemo::server {

namespace {

std::int64_t secondsOf(LoginThrottle::TimePoint t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace

LoginThrottle::Attempt LoginThrottle::begin(const std::string& email, TimePoint now) {
  const std::int64_t t = secondsOf(now);
  const std::int64_t window = std::chrono::duration_cast<std::chrono::seconds>(kWindow).count();
  const std::int64_t lockout = std::chrono::duration_cast<std::chrono::seconds>(kLockout).count();
  Attempt attempt;
  bool stored = database_.transaction([&] {
    attempt = Attempt{};
    auto rows =
        database_.query("SELECT failures, window_start, locked_until FROM login_failures WHERE email = ?", {email});
    if (!rows) return false;
    std::int64_t failures = 1, start = t;
    if (!rows->empty()) {
      const auto& row = rows->front();
      std::int64_t left = intValue(row.at("locked_until")) - t;
      if (left > 0) {
        attempt.minutesLocked = static_cast<int>((left + 59) / 60);
        return true;
      }
      if (t - intValue(row.at("window_start")) < window) {
        failures = intValue(row.at("failures")) + 1;
        start = intValue(row.at("window_start"));
      }
    }
    attempt.allowed = true;
    std::int64_t lockedUntil = 0;
    if (failures >= kMaxFailures) {
      attempt.lastChance = true;
      lockedUntil = t + lockout;
      failures = 0;  // a new window starts when the lockout ends
      start = lockedUntil;
    }
    return database_.execute(
        "INSERT INTO login_failures (email, failures, window_start, locked_until) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (email) DO UPDATE SET failures = excluded.failures, window_start = excluded.window_start, "
        "locked_until = excluded.locked_until",
        {email, decimalText(failures), decimalText(start), decimalText(lockedUntil)});
  });
  // Without a record of the attempt it is not made: the count must never be skipped.
  if (!stored) attempt = Attempt{};
  return attempt;
}

void LoginThrottle::clear(const std::string& email) {
  database_.execute("DELETE FROM login_failures WHERE email = ?", {email});
}

}  // namespace tavemo::server
