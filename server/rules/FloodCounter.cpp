/*
 * Keeps a sliding count of requests per limit and subject: a first pass reads every count, and a
 * second records the request only if no limit refused it. Both passes share one transaction.
 */
#include "server/rules/FloodCounter.h"

#include <algorithm>

#include "common/TextConventions.h"
#include "server/rules/Digest.h"
#include "server/rules/EpochSeconds.h"

namespace tavemo::server {

FloodCounter::Verdict FloodCounter::count(const std::vector<Check>& checks, TimePoint now) {
  const std::int64_t t = epochSeconds(now);
  Verdict verdict;
  bool ok = database_.transaction([&] {
    // Starts afresh, since the transaction may run this body again.
    verdict = Verdict{};
    for (const Check& check : checks) {
      // Subjects are kept as digests: bounded in size, and no addresses in the clear.
      auto rows = database_.query(
          "SELECT COUNT(*) AS n, MIN(at) AS oldest FROM flood_events WHERE name = ? AND subject = ? AND at > ?",
          {check.name, sha256Hex(check.subject), decimalText(t - check.limit.seconds)});
      if (!rows || rows->empty()) return false;
      if (intValue(rows->front().at("n")) >= check.limit.count) {
        // With 3 per 60 s and requests at 100, 110 and 120, one at 130 waits 100 + 60 - 130 = 30
        // s.
        std::int64_t wait = intValue(rows->front().at("oldest")) + check.limit.seconds - t;
        // The longest wait wins; at least 1, because 0 would read as failed().
        verdict.waitSeconds = std::max(verdict.waitSeconds, static_cast<int>(std::max<std::int64_t>(wait, 1)));
      }
    }
    if (verdict.waitSeconds > 0) return true;
    for (const Check& check : checks)
      if (!database_.execute("INSERT INTO flood_events (name, subject, at, expires) VALUES (?, ?, ?, ?)",
                             {check.name, sha256Hex(check.subject), decimalText(t),
                              decimalText(t + check.limit.seconds)}))
        return false;
    verdict.allowed = true;
    return true;
  });
  if (!ok) verdict = Verdict{};
  return verdict;
}

void FloodCounter::prune(TimePoint now) {
  database_.execute("DELETE FROM flood_events WHERE expires <= ?", {decimalText(epochSeconds(now))});
}

}  // namespace tavemo::server
