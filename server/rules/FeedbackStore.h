#pragma once
// The feedback sent from the app's feedback page, each with the account it came from (none
// for a visitor who is not signed in). Its table is the server schema's "feedback"; every
// value is bound.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/storage/ServerDatabase.h"

namespace tavemo::server {

struct Feedback {
  std::string uid;      // "" when sent without an account
  std::string content;
  std::string contact;  // optional: how to reach the sender
  std::string created;  // the server's stored text of the instant
};

class FeedbackStore {
 public:
  explicit FeedbackStore(ServerDatabase& database) : db_(database) {}

  // The new entry's id, or nothing when it could not be stored.
  std::optional<std::int64_t> add(const Feedback& feedback);
  // Every entry, oldest first; nothing when the table cannot be read.
  std::optional<std::vector<Feedback>> all();

 private:
  ServerDatabase& db_;
};

}  // namespace tavemo::server
