#pragma once
// Response packets as the server writes them.

#include <string>

#include "common/Json.h"

namespace tavemo::server {

// {"status": "success", "status_msg": "", "data": data}
Json successPacket(Json data);
// {"status": "failure", "status_msg": message, "data": {}}
Json failurePacket(const std::string& message);

}  // namespace tavemo::server
