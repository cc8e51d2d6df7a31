/*
 * Builds the success and failure envelopes that handlers answer with, and the waiting texts put
 * into them.
 */
#include "server/methods/Packet.h"

namespace tavemo::server {

Json successPacket(Json data) {
  Json packet = Json::object();
  packet["status"] = "success";
  packet["status_msg"] = "";
  packet["data"] = std::move(data);
  return packet;
}

Json failurePacket(const std::string& message) {
  Json packet = Json::object();
  packet["status"] = "failure";
  packet["status_msg"] = message;
  packet["data"] = Json::object();
  return packet;
}

std::string withCount(const std::string& text, int count) {
  std::string filled = text;
  // Only the first "%d" is replaced; text without one comes back unchanged.
  if (auto at = filled.find("%d"); at != std::string::npos) filled.replace(at, 2, std::to_string(count));
  return filled;
}

std::string retryAfter(int seconds) {
  // 61 seconds give 2 minutes; 3601 give 61 minutes, hence 2 hours.
  const int minutes = (seconds + 59) / 60;
  if (minutes <= 60) return withCount("请%d分钟后再试", minutes);
  return withCount("请%d小时后再试", (minutes + 59) / 60);
}

}  // namespace tavemo::server
