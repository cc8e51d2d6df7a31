#include "server/rules/SceneVotes.h"

#include "common/TextConventions.h"

namespace tavemo::server {

std::optional<std::int64_t> SceneVotes::count(const std::string& sceneId, const std::string& pageId) {
  auto rows = database_.query("SELECT COUNT(*) AS votes FROM page_votes WHERE scene_id = ? AND page_id = ?",
                              {sceneId, pageId});
  if (!rows || rows->empty()) return std::nullopt;
  return parseInteger(rows->front().at("votes"));
}

bool SceneVotes::vote(const std::string& sceneId, const std::string& pageId, const std::string& uid,
                      const std::string& when) {
  return database_.execute(
      "INSERT INTO page_votes (scene_id, page_id, uid, added) VALUES (?, ?, ?, ?) "
      "ON CONFLICT (scene_id, page_id, uid) DO NOTHING",
      {sceneId, pageId, uid, when});
}

}  // namespace tavemo::server
