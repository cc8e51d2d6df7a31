#pragma once
// The one-time requests the server has already accepted, kept in its database until their
// signature could no longer be accepted anyway, so every server process on one database
// knows them. A request is known by a key of the caller's making (a digest of what makes it
// that request), and by the account it was signed as ("" for none), whose deletion takes its
// rows along. Time comes from the caller.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "server/storage/ServerDatabase.h"

namespace tavemo::server {

class ReplayGuard {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  explicit ReplayGuard(ServerDatabase& database) : database_(database) {}

  enum class Claim { First, Repeat, Failed };
  // Marks the request used until `expires`: First the first time, Repeat after that.
  Claim claim(const std::string& key, const std::string& account, TimePoint expires);

  struct Answer {
    std::string text;
    bool keep = false;  // a success: recorded with what it changed
  };
  struct Outcome {
    std::optional<std::string> text;  // nothing: the store failed
    bool repeat = false;              // the recorded answer of the first time
  };
  // The first time, runs `apply` in one transaction with recording the answer it returns, so
  // the change and its answer are kept together or not at all. An answer not to be kept (a
  // failure) is returned but neither recorded nor left applied, and the request may come again.
  // After a kept answer, every repeat gets that answer and `apply` is not run. On PostgreSQL
  // `apply` may run again after losing a race, as any transaction's body.
  Outcome once(const std::string& key, const std::string& account, TimePoint expires,
               const std::function<Answer()>& apply);

  // Forgets requests whose time has passed.
  void prune(TimePoint now);

 private:
  ServerDatabase& database_;
};

}  // namespace tavemo::server
