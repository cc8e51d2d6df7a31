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

}  // namespace tavemo::server
