#pragma once
// The password of a signed-in account, asked again before the account itself changes (its
// password, its address, its access secret, its deletion). It is checked as a login checks
// it, through the login throttle of the account's address, so these forms allow no more
// guesses than the login form does.

#include <chrono>
#include <string>

#include "server/rules/RequestLimits.h"
#include "server/storage/ServerDatabase.h"

namespace tavemo::server {

class AccountPassword {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  // The registration's rule for a new password, in bytes.
  static constexpr std::size_t kMinLength = 6;
  static constexpr std::size_t kMaxLength = 128;

  enum class Verdict { Matches, Wrong, Locked, Spaced, Unavailable };
  struct Check {
    Verdict verdict = Verdict::Unavailable;
    int minutesLocked = 0;  // Locked: whole minutes, rounded up, until it may try again
    int secondsSpaced = 0;  // Spaced: whole seconds until the address's next attempt
    std::string email;      // the account's address as stored
  };

  // Who asks, as the login throttle counts them.
  struct Asker {
    std::string device;  // the request's "uuid"
    std::string client;  // its client address
  };

  // Unavailable when the account is gone or the database fails.
  static Check check(ServerDatabase& database, const RequestLimits& limits, const std::string& uid,
                     const std::string& password, const Asker& asker, TimePoint now);
};

}  // namespace tavemo::server
