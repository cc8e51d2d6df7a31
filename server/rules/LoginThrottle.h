#pragma once
// Failed logins, kept in the server's database so every server process sees them, counted so
// that someone else's guesses never lock out a person who knows the password: per e-mail and
// device, and per e-mail and client address, reaching the limit locks only that pair out for a
// while; per e-mail from everywhere together, past its limit attempts are only spaced apart.
// The limits are RequestLimits' login limits; time comes from the caller (the server's clock).

#include <chrono>
#include <string>

#include "server/rules/RequestLimits.h"
#include "server/storage/ServerDatabase.h"

namespace tavemo::server {

class LoginThrottle {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  LoginThrottle(ServerDatabase& database, const RequestLimits& limits) : database_(database), limits_(limits) {}

  struct Who {
    std::string email;
    std::string device;  // the request's "uuid"
    std::string client;  // its client address
  };
  struct Attempt {
    bool allowed = false;    // false: refused without looking at the password
    int minutesLocked = 0;   // refused by a lockout: whole minutes, rounded up, until it lifts
    int secondsSpaced = 0;   // refused because attempts on the e-mail are spaced: whole seconds to wait
    bool lastChance = false;  // allowed, and a failure of this attempt locks this device or address out
    int lockMinutes = 0;      // with lastChance: how long that lockout lasts
    bool failed() const { return !allowed && minutesLocked == 0 && secondsSpaced == 0; }  // could not be counted
  };
  // Counts the attempt as a failure before the password is looked at, in one step with the
  // lock checks, so attempts made at the same time cannot outnumber the allowance.
  Attempt begin(const Who& who, TimePoint now);
  // After a successful attempt: this device's and this address's failures are forgotten, and
  // the attempt is taken back from the e-mail's count.
  void succeeded(const Who& who);

  // Forgets counts whose window and lockout have both ended.
  void prune(TimePoint now);

 private:
  ServerDatabase& database_;
  const RequestLimits& limits_;
};

}  // namespace tavemo::server
