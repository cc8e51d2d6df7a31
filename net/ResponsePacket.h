#pragma once
// The two failure tests and the server-message conventions of the response packet, shared
// by every caller of the request endpoint. They accept any parsed answer, object or not.

#include <string>

#include "common/Json.h"

namespace tavemo {

// Most callers: only "status" "failure" fails; a missing status counts as success.
bool isFailurePacket(const Json& packet);
// Food advice and password reset: only "status" "success" succeeds.
bool isSuccessPacket(const Json& packet);

// "data" when it is present and not empty (no null, {}, [] or ""); null otherwise.
const Json* packetPayload(const Json& packet);

// The text a failure alert shows: "status_msg", or `fallback` when it is empty or missing.
std::string failureMessage(const Json& packet, const std::string& fallback = {});

// "msg_type" "1": a notice with one button; "2": an offer whose affirmative button opens
// "msg_link"; anything else: no message.
struct ServerMessage {
  enum class Type { None, Notice, Offer };
  Type type = Type::None;
  std::string text;  // "msg", the alert's title
  std::string link;  // "msg_link"
};
ServerMessage serverMessageOf(const Json& packet);

}  // namespace tavemo
