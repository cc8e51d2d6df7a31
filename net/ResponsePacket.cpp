/*
 * Reads the conventions of a response packet through one tolerant text lookup, so a missing or
 * non-string field acts like an empty one. With an empty status both status tests are false, so
 * callers must choose the test that fits their request.
 */
#include "net/ResponsePacket.h"

namespace tavemo {

namespace {
std::string textOf(const Json& packet, const char* key) {
  const Json* value = objectForKeyNotNull(packet, key);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}
}  // namespace

bool isFailurePacket(const Json& packet) { return textOf(packet, "status") == "failure"; }

bool isSuccessPacket(const Json& packet) { return textOf(packet, "status") == "success"; }

const Json* packetPayload(const Json& packet) {
  const Json* data = objectForKeyNotNull(packet, "data");
  if (!data) return nullptr;
  // Only empty containers and empty strings are dropped; a number or boolean, even 0 or false, is
  // still a payload.
  if ((data->is_object() || data->is_array()) && data->empty()) return nullptr;
  if (data->is_string() && data->get_ref<const std::string&>().empty()) return nullptr;
  return data;
}

std::string failureMessage(const Json& packet, const std::string& fallback) {
  std::string text = textOf(packet, "status_msg");
  return text.empty() ? fallback : text;
}

ServerMessage serverMessageOf(const Json& packet) {
  ServerMessage message;
  std::string type = textOf(packet, "msg_type");
  // The type must be text: a numeric 1 reads as "" and gives no message, with text and link left
  // empty.
  if (type == "1") message.type = ServerMessage::Type::Notice;
  else if (type == "2") message.type = ServerMessage::Type::Offer;
  else return message;
  message.text = textOf(packet, "msg");
  message.link = textOf(packet, "msg_link");
  return message;
}

}  // namespace tavemo
