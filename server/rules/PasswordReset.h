#pragma once
// Password reset by mail: a request mails a one-time link (valid for an hour) to the
// account's address through the outbox; the link's page takes a new password. Only a digest
// of the token is stored, and neither the token nor the link is logged.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "server/storage/ServerDatabase.h"

namespace tavemo::server {

class PasswordReset {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  static constexpr std::chrono::hours kLifetime{1};
  static constexpr const char* kPagePath = "/user/reset";

  PasswordReset(ServerDatabase& database, std::filesystem::path dataDir, std::string baseUrl)
      : db_(database), dataDir_(std::move(dataDir)), baseUrl_(std::move(baseUrl)) {}

  enum class Mailed { Sent, UnknownAccount, NotSent };
  Mailed mailLink(const std::string& email, TimePoint now);

  // The page at the link: a form while the token is good, otherwise why it is not.
  std::string page(const std::string& token, TimePoint now);
  // The form's answer: sets the password when the token is good and the two entries match.
  std::string complete(const std::string& token, const std::string& password, const std::string& repeated,
                       TimePoint now, int iterations);

 private:
  std::optional<std::string> accountOf(const std::string& token, TimePoint now);

  ServerDatabase& db_;
  std::filesystem::path dataDir_;
  std::string baseUrl_;
};

}  // namespace tavemo::server
