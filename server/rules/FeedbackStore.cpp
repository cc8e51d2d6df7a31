/*
 * Stores feedback rows and reads them back in id order, handing a database failure to the caller
 * as an empty optional.
 */
#include "server/rules/FeedbackStore.h"

namespace tavemo::server {

std::optional<std::int64_t> FeedbackStore::add(const Feedback& feedback) {
  // No account is stored as NULL, not as a made-up uid.
  return db_.insert("INSERT INTO feedback (uid, content, contact, created) VALUES (NULLIF(?, ''), ?, ?, ?)",
                    {feedback.uid, feedback.content, feedback.contact, feedback.created});
}

std::optional<std::vector<Feedback>> FeedbackStore::all() {
  auto rows = db_.query("SELECT uid, content, contact, created FROM feedback ORDER BY id");
  // An empty table gives an empty vector; only a failed query gives nothing.
  if (!rows) return std::nullopt;
  std::vector<Feedback> entries;
  for (auto& row : *rows) entries.push_back({row["uid"], row["content"], row["contact"], row["created"]});
  return entries;
}

}  // namespace tavemo::server
