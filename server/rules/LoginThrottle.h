#pragma once
// Failed logins per e-mail address, kept in the server's database so every server process
// sees them: after kMaxFailures failures within kWindow the address is refused for kLockout,
// even with the right password. Time comes from the caller (the server's clock).

#include <chrono>
#include <optional>
#include <string>

#include "server/storage/ServerDatabase.h"

namespace tavemo::server {

class LoginThrottle {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  static constexpr int kMaxFailures = 5;
  static constexpr std::chrono::minutes kWindow{15};
  static constexpr std::chrono::minutes kLockout{15};

  explicit LoginThrottle(ServerDatabase& database) : database_(database) {}

  struct Attempt {
    bool allowed = false;  // false: refused without looking at the password
    int minutesLocked = 0;  // when refused: whole minutes, rounded up, until it may try again
    bool lastChance = false;  // allowed, and a failure of this attempt locks the address
  };
  // Counts the attempt as a failure before the password is looked at, in one step with the
  // lock check, so attempts made at the same time cannot outnumber the allowance.
  Attempt begin(const std::string& email, TimePoint now);
  // After a successful attempt: the earlier failures are forgotten.
  void clear(const std::string& email);

 private:
  ServerDatabase& database_;
};

}  // namespace tavemo::server
