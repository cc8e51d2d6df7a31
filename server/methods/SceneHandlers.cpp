// "tavemo.scene.list", "tavemo.scene.get" and "tavemo.scene.favorite": the shelf of guides
// chosen for the user the request describes, one guide's document, and the page votes.

#include <algorithm>
#include <ctime>

#include "common/TextConventions.h"
#include "server/catalog/SceneCatalog.h"
#include "server/methods/MethodHandlers.h"
#include "server/methods/Packet.h"
#include "server/rules/SceneVotes.h"

namespace tavemo::server {

namespace {

constexpr const char* kNoContent = "指南暂时无法读取，请稍后再试";
constexpr const char* kBadUid = "用户编号不对";
constexpr const char* kUnknownScene = "没有这个指南";
constexpr const char* kUnknownPage = "没有这一页";
constexpr const char* kVoteNeedsLogin = "请登录后再点喜欢";
constexpr const char* kStoreFailed = "暂时无法保存，请稍后再试";
// Longer than any id of the shelf; a longer one is refused before it is looked up.
constexpr std::size_t kMaxId = 64;

std::shared_ptr<const SceneCatalog> catalogFor(const RequestContext& context, Json& packet) {
  std::string error;
  auto catalog = SceneCatalog::forContent(context.contentDir, error);
  if (!catalog) packet = failurePacket(kNoContent);
  return catalog;
}

// The "uid" parameter: an account id, or "0" for a device without one.
bool uidOf(const RequestContext& context, Json& packet, std::string& uid) {
  uid = context.request.parameter("uid");
  if (isDigits(uid, 20)) return true;
  packet = failurePacket(kBadUid);
  return false;
}

// The user's day in China Standard Time, unless the day-stable URL names a real day.
std::string todayOf(const RequestContext& context) {
  const std::string& day = context.request.currentDate;
  if (day.size() == 8 && isDigits(day) && parseDay(day)) return day;
  auto china = std::chrono::floor<std::chrono::seconds>(context.instant + std::chrono::hours(8));
  std::time_t seconds = std::chrono::system_clock::to_time_t(china);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &utc);
  return text;
}

SceneCatalog::Viewer viewerOf(const RequestContext& context) {
  const SignedRequest& r = context.request;
  return {r.parameter("tizhi"), r.parameter("gender"), r.parameter("birthday"),
          r.parameter("provincename"), r.parameter("cityname"), todayOf(context)};
}

}  // namespace

void handleSceneList(const RequestContext& context, Json& packet) {
  std::string uid;
  if (!uidOf(context, packet, uid)) return;
  auto catalog = catalogFor(context, packet);
  if (!catalog) return;
  packet = successPacket(catalog->shelf(viewerOf(context), context.baseUrl));
}

void handleSceneGet(const RequestContext& context, Json& packet) {
  std::string uid;
  if (!uidOf(context, packet, uid)) return;
  auto catalog = catalogFor(context, packet);
  if (!catalog) return;
  std::string sceneId = context.request.parameter("sceneId");
  auto document = sceneId.size() <= kMaxId ? catalog->document(sceneId, viewerOf(context), context.baseUrl)
                                           : std::nullopt;
  packet = document ? successPacket(std::move(*document)) : failurePacket(kUnknownScene);
}

// A vote counts only for the account the request is signed with, so nobody votes in another's
// name; asking for the count needs no account.
void handleSceneFavorite(const RequestContext& context, Json& packet) {
  std::string uid;
  if (!uidOf(context, packet, uid)) return;
  auto catalog = catalogFor(context, packet);
  if (!catalog) return;
  const std::string sceneId = context.request.parameter("sceneId"), pageId = context.request.parameter("pageId");
  if (sceneId.size() > kMaxId || !catalog->hasGuide(sceneId)) {
    packet = failurePacket(kUnknownScene);
    return;
  }
  if (pageId.size() > kMaxId || !catalog->hasPage(sceneId, pageId)) {
    packet = failurePacket(kUnknownPage);
    return;
  }
  SceneVotes votes(context.database);
  if (context.request.parameter("vote") == "doVote") {
    if (!context.request.hasUser() || context.request.uid != uid) {
      packet = failurePacket(kVoteNeedsLogin);
      return;
    }
    if (!votes.vote(sceneId, pageId, uid, context.now)) {
      packet = failurePacket(kStoreFailed);
      return;
    }
  }
  auto count = votes.count(sceneId, pageId);
  packet = count ? successPacket({{"count", *count}}) : failurePacket(kStoreFailed);
}

}  // namespace tavemo::server
