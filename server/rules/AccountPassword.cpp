/*
 * Checks an account's password under the login throttle. The account is read first, because the
 * throttle goes by its email together with the asker's device and client. The throttle must then
 * allow the attempt before the password is compared, and it is told of a match. Without an account
 * row, the default result returns and the throttle is not consulted.
 */
#include "server/rules/AccountPassword.h"

#include "common/TextConventions.h"
#include "server/rules/LoginThrottle.h"
#include "server/rules/PasswordHash.h"

namespace tavemo::server {

AccountPassword::Check AccountPassword::check(ServerDatabase& database, const RequestLimits& limits,
                                              const std::string& uid, const std::string& password,
                                              const Asker& asker, TimePoint now) {
  Check result;
  auto rows = database.query(
      "SELECT email, password_salt, password_hash, password_iterations FROM accounts WHERE uid = ?", {uid});
  if (!rows || rows->empty()) return result;
  const auto& row = rows->front();
  result.email = row.at("email");

  LoginThrottle throttle(database, limits);
  const LoginThrottle::Who who{result.email, asker.device, asker.client};
  LoginThrottle::Attempt attempt = throttle.begin(who, now);
  if (!attempt.allowed) {
    result.minutesLocked = attempt.minutesLocked;
    result.secondsSpaced = attempt.secondsSpaced;
    // A lock takes precedence over spacing; a refusal with neither time set is reported as
    // unavailable.
    result.verdict = attempt.minutesLocked > 0   ? Verdict::Locked
                     : attempt.secondsSpaced > 0 ? Verdict::Spaced
                                                 : Verdict::Unavailable;
    return result;
  }
  PasswordHash stored{row.at("password_salt"), row.at("password_hash"),
                      static_cast<int>(intValue(row.at("password_iterations")))};
  // The length is tested first, so an overlong password costs no hashing.
  if (!password.empty() && password.size() <= kMaxLength && stored.matches(password)) {
    throttle.succeeded(who);
    result.verdict = Verdict::Matches;
    return result;
  }
  // A wrong password on the last chance is already answered as locked.
  if (attempt.lastChance) {
    result.verdict = Verdict::Locked;
    result.minutesLocked = attempt.lockMinutes;
    return result;
  }
  result.verdict = Verdict::Wrong;
  return result;
}

}  // namespace tavemo::server
