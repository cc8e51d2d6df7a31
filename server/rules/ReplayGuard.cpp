#include "server/rules/ReplayGuard.h"

#include "common/TextConventions.h"
#include "server/rules/EpochSeconds.h"

namespace tavemo::server {

namespace {

// Inserting first, rather than looking first, takes no read lock on the key's neighbours:
// requests of different keys at the same moment never make each other run again.
constexpr const char* kMark =
    "INSERT INTO used_requests (request_key, uid, expires, answer) VALUES (?, ?, ?, '') "
    "ON CONFLICT (request_key) DO NOTHING RETURNING request_key";

}  // namespace

ReplayGuard::Claim ReplayGuard::claim(const std::string& key, const std::string& account, TimePoint expires) {
  auto marked = database_.query(kMark, {key, account, decimalText(epochSeconds(expires))});
  if (!marked) return Claim::Failed;
  return marked->empty() ? Claim::Repeat : Claim::First;
}

ReplayGuard::Outcome ReplayGuard::once(const std::string& key, const std::string& account, TimePoint expires,
                                       const std::function<Answer()>& apply) {
  Outcome outcome;
  bool notKept = false;
  bool ok = database_.transaction([&] {
    outcome = Outcome{};
    notKept = false;
    auto marked = database_.query(kMark, {key, account, decimalText(epochSeconds(expires))});
    if (!marked) return false;
    if (marked->empty()) {
      auto stored = database_.query("SELECT answer FROM used_requests WHERE request_key = ?", {key});
      if (!stored || stored->empty()) return false;
      outcome.text = stored->front().at("answer");
      outcome.repeat = true;
      return true;
    }
    Answer answer = apply();
    outcome.text = answer.text;
    if (!answer.keep) {
      notKept = true;
      return false;  // rolls back the mark and whatever `apply` did
    }
    return database_.execute("UPDATE used_requests SET answer = ? WHERE request_key = ?", {answer.text, key});
  });
  if (!ok && !notKept) outcome = Outcome{};
  return outcome;
}

void ReplayGuard::prune(TimePoint now) {
  database_.execute("DELETE FROM used_requests WHERE expires <= ?", {decimalText(epochSeconds(now))});
}

}  // namespace tavemo::server
