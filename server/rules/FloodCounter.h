#pragma once
// Counts requests against flood limits in the server's database, one row per counted request
// with its time, so every server process on one database counts together. A limit holds over
// any stretch of its length, not only over fixed windows. Time comes from the caller.

#include <chrono>
#include <string>
#include <vector>

#include "server/rules/RequestLimits.h"
#include "server/storage/ServerDatabase.h"

namespace tavemo::server {

class FloodCounter {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  explicit FloodCounter(ServerDatabase& database) : database_(database) {}

  struct Check {
    std::string name;     // the limit's settings key ("registerPerClient")
    Limit limit;
    std::string subject;  // whom it counts: a client address, a device, an e-mail, a link
  };
  struct Verdict {
    bool allowed = false;
    int waitSeconds = 0;  // refused by a limit: until the oldest request it counts leaves its stretch
    bool failed() const { return !allowed && waitSeconds == 0; }  // the count could not be read or kept
  };
  // Counts one request against every check, all or none: when any of them has reached its
  // limit nothing is counted. Runs in one transaction (part of the caller's, if any).
  Verdict count(const std::vector<Check>& checks, TimePoint now);

  // Forgets requests that no limit counts any more.
  void prune(TimePoint now);

 private:
  ServerDatabase& database_;
};

}  // namespace tavemo::server
