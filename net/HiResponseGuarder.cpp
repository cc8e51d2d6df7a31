/*
 * Parses the answer once and rebuilds it key by key, so callers can read the texts without
 * checking JSON types again.
 */
#include "net/HiResponseGuarder.h"

namespace tavemo {

namespace {
std::string nonEmptyText(const Json& packet, const char* key) {
  // Values are not converted: a number such as 1 gives "" just as a missing key does.
  const Json* value = objectForKeyNotNull(packet, key);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}
}  // namespace

Json HiResponseGuarder::processResponsePacket(std::string_view body) {
  Json normalised = Json::object();
  auto packet = parseJson(body);
  if (!packet || !packet->is_object()) {
    normalised["status"] = "";
    normalised["status_msg"] = "";
    normalised["data"] = Json::object();
    return normalised;
  }
  std::string status = nonEmptyText(*packet, "status");
  normalised["status"] = status;
  normalised["status_msg"] = status.empty() ? std::string() : nonEmptyText(*packet, "status_msg");
  // Without "data" the key stays absent rather than null, so readers must look it up before using
  // it.
  if (const Json* data = objectForKeyNotNull(*packet, "data")) normalised["data"] = *data;
  for (const char* key : {"msg", "msg_type", "msg_link"}) normalised[key] = nonEmptyText(*packet, key);
  return normalised;
}

}  // namespace tavemo
