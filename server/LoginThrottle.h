#pragma once
// Failed logins per e-mail address, kept in the server's database so every server process
// sees them: after kMaxFailures failures within kWindow the address is refused for kLockout,
// even with the right password. Time comes from the caller (the server's clock).

#include <chrono>
#include <optional>
#include <string>

#include "server/ServerDatabase.h"

namespace tavemo::server {

class LoginThrottle {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  static constexpr int kMaxFailures = 5;
  static constexpr std::chrono::minutes kWindow{15};
  static constexpr std::chrono::minutes kLockout{15};

  explicit LoginThrottle(ServerDatabase& database) : database_(database) {}

  // Whole minutes, rounded up, until the address may try again; nothing when it may now.
  std::optional<int> minutesLocked(const std::string& email, TimePoint now);
  // Counts one failure; answers whether the address is locked from now on.
  bool recordFailure(const std::string& email, TimePoint now);
  void clear(const std::string& email);

 private:
  ServerDatabase& database_;
};

}  // namespace tavemo::server
