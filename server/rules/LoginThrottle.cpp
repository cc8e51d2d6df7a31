/*
 * Limits password guesses per e-mail by counting each admitted attempt as a failure before its
 * outcome is known. begin() reads all scopes, refuses if one is locked or spaced, and otherwise
 * writes the new counts; succeeded() must follow a correct password to take that failure back.
 * Device and client scopes lock out, while the e-mail scope only spaces attempts apart.
 */
#include "server/rules/LoginThrottle.h"

#include <algorithm>

#include "common/TextConventions.h"
#include "server/rules/Digest.h"
#include "server/rules/EpochSeconds.h"

namespace tavemo::server {

namespace {

// What one row of login_attempts counts: failures of the e-mail from one device, from one
// client address, or (subject "") from everywhere.
struct Scope {
  const char* name;
  Limit RequestLimits::*limit;
  std::string LoginThrottle::Who::*subject;  // null: everywhere
  bool locks;  // reaching the limit locks out; else it spaces attempts apart
};
const Scope kScopes[] = {
    {"device", &RequestLimits::loginPerDevice, &LoginThrottle::Who::device, true},
    {"client", &RequestLimits::loginPerClient, &LoginThrottle::Who::client, true},
    {"email", &RequestLimits::loginPerEmail, nullptr, false},
};

std::string subjectOf(const Scope& scope, const LoginThrottle::Who& who) {
  return scope.subject ? sha256Hex(who.*scope.subject) : std::string();
}

}  // namespace

LoginThrottle::Attempt LoginThrottle::begin(const Who& who, TimePoint now) {
  const std::int64_t t = epochSeconds(now);
  Attempt attempt;
  bool stored = database_.transaction([&] {
    attempt = Attempt{};
    struct Count {
      // The count as it will stand with this attempt: 1 in a new window, or the stored failures
      // plus one while the old window runs.
      std::int64_t failures = 1, start = 0, lockedUntil = 0;
    } counts[std::size(kScopes)];
    for (std::size_t i = 0; i < std::size(kScopes); ++i) {
      const Scope& scope = kScopes[i];
      const Limit& limit = limits_.*scope.limit;
      auto rows = database_.query(
          "SELECT failures, window_start, locked_until FROM login_attempts WHERE email = ? AND scope = ? AND subject = ?",
          {who.email, scope.name, subjectOf(scope, who)});
      if (!rows) return false;
      Count& count = counts[i];
      count.start = t;
      if (rows->empty()) continue;
      const auto& row = rows->front();
      std::int64_t left = intValue(row.at("locked_until")) - t;
      if (left > 0) {
        // Rounds up to whole minutes: 61 seconds left gives (61 + 59) / 60 = 2.
        if (scope.locks) attempt.minutesLocked = std::max(attempt.minutesLocked, static_cast<int>((left + 59) / 60));
        else attempt.secondsSpaced = static_cast<int>(left);
      }
      if (t - intValue(row.at("window_start")) < limit.seconds) {
        count.failures = intValue(row.at("failures")) + 1;
        count.start = intValue(row.at("window_start"));
      }
    }
    // A lockout says more than a wait of seconds; either way nothing is counted.
    if (attempt.minutesLocked > 0) attempt.secondsSpaced = 0;
    // Still a successful transaction: the refusal stands in the attempt, and returning false would
    // wipe it below.
    if (attempt.minutesLocked > 0 || attempt.secondsSpaced > 0) return true;

    attempt.allowed = true;
    for (std::size_t i = 0; i < std::size(kScopes); ++i) {
      const Scope& scope = kScopes[i];
      const Limit& limit = limits_.*scope.limit;
      Count& count = counts[i];
      // The attempt that reaches the limit is itself allowed, and the lock binds the next one.
      // With a count of 5 and 4 stored failures, this is the fifth: it goes ahead as the last
      // chance, with the lock already written.
      if (count.failures >= limit.count) {
        count.lockedUntil = t + limit.lockSeconds;
        if (scope.locks) {
          attempt.lastChance = true;
          attempt.lockMinutes = std::max(attempt.lockMinutes, (limit.lockSeconds + 59) / 60);
          count.failures = 0;  // a new window starts when the lockout ends
          // A start in the future also keeps the row out of prune() while the lockout lasts. The
          // e-mail scope keeps its count instead, so each further attempt in its window sets a new
          // spacing.
          count.start = count.lockedUntil;
        }
      }
      if (!database_.execute(
              "INSERT INTO login_attempts (email, scope, subject, failures, window_start, locked_until) "
              "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (email, scope, subject) DO UPDATE SET "
              "failures = excluded.failures, window_start = excluded.window_start, locked_until = excluded.locked_until",
              {who.email, scope.name, subjectOf(scope, who), decimalText(count.failures), decimalText(count.start),
               decimalText(count.lockedUntil)}))
        return false;
    }
    return true;
  });
  // Without a record of the attempt it is not made: the count must never be skipped.
  if (!stored) attempt = Attempt{};
  return attempt;
}

// A success clears the device and client rows, including a lock begin() has just written. The
// e-mail row loses only this attempt's failure and its spacing, so failures from elsewhere still
// count.
void LoginThrottle::succeeded(const Who& who) {
  database_.transaction([&] {
    for (const Scope& scope : kScopes) {
      bool ok = scope.locks ? database_.execute(
                                  "DELETE FROM login_attempts WHERE email = ? AND scope = ? AND subject = ?",
                                  {who.email, scope.name, subjectOf(scope, who)})
                            : database_.execute(
                                  "UPDATE login_attempts SET failures = failures - 1, locked_until = 0 "
                                  "WHERE email = ? AND scope = ? AND subject = ? AND failures > 0",
                                  {who.email, scope.name, subjectOf(scope, who)});
      if (!ok) return false;
    }
    return true;
  });
}

void LoginThrottle::prune(TimePoint now) {
  // The longest window of any scope bounds how long a count matters.
  int longest = 0;
  for (const Scope& scope : kScopes) longest = std::max(longest, (limits_.*scope.limit).seconds);
  const std::int64_t t = epochSeconds(now);
  // Both conditions are needed: a lock can outlast its window, and an unlocked row still holds
  // failures that begin() adds to until its window has passed.
  database_.execute("DELETE FROM login_attempts WHERE locked_until <= ? AND window_start <= ?",
                    {decimalText(t), decimalText(t - longest)});
}

}  // namespace tavemo::server
