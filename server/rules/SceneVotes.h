#pragma once
// The "喜欢" votes of guide pages: one vote per account and page, counted per scene and page.
// All of its SQL is here, over the plain statement interface of the server's database.

#include <cstdint>
#include <optional>
#include <string>

#include "server/storage/ServerDatabase.h"

namespace tavemo::server {

class SceneVotes {
 public:
  explicit SceneVotes(ServerDatabase& database) : database_(database) {}

  // The number of accounts that voted for the page; nothing when the store fails.
  std::optional<std::int64_t> count(const std::string& sceneId, const std::string& pageId);
  // Records the account's vote; a second vote of the same account for the same page changes
  // nothing. False when the store fails.
  bool vote(const std::string& sceneId, const std::string& pageId, const std::string& uid, const std::string& when);

 private:
  ServerDatabase& database_;
};

}  // namespace tavemo::server
