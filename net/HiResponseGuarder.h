#pragma once
// Turns a raw answer of the request endpoint into a response packet with every field present.

#include <string_view>

#include "common/Json.h"
#include "platform/http/Response.h"

namespace tavemo {

class HiResponseGuarder {
 public:
  // {"status", "status_msg", "data", "msg", "msg_type", "msg_link"}: texts that are
  // non-empty strings in the answer, "" otherwise; "status_msg" only with a status; "data"
  // as it came, left out when the answer has none. A body that is not a JSON object gives
  // {"status": "", "status_msg": "", "data": {}}.
  static Json processResponsePacket(std::string_view body);
  // The finished request's body, whatever its HTTP status.
  static Json processResponsePacket(const platform::http::Response& response) {
    return processResponsePacket(response.body);
  }
};

}  // namespace tavemo
