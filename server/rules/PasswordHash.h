#pragma once
// Passwords are kept only as PBKDF2-HMAC-SHA256 of a per-account random salt, with the
// iteration count stored beside them so it can be raised for new hashes later.

#include <optional>
#include <string>

namespace tavemo::server {

struct PasswordHash {
  std::string salt;  // hexadecimal
  std::string hash;  // hexadecimal
  int iterations = 0;

  static constexpr int kDefaultIterations = 100000;

  // A new salt from the system's random source; nothing when it or the hash fails.
  static std::optional<PasswordHash> make(const std::string& password, int iterations = kDefaultIterations);
  // True when `password` gives the stored hash; the comparison takes the same time wherever
  // the hashes differ. False for a malformed record.
  bool matches(const std::string& password) const;
};

}  // namespace tavemo::server
