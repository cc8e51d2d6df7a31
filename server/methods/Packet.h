#pragma once
// Response packets as the server writes them.

#include <string>

#include "common/Json.h"

namespace tavemo::server {

// {"status": "success", "status_msg": "", "data": data}
Json successPacket(Json data);
// {"status": "failure", "status_msg": message, "data": {}}
Json failurePacket(const std::string& message);
// `text` with its "%d" replaced by `count`: "请%d分钟后再试".
std::string withCount(const std::string& text, int count);
// "请N分钟后再试", or in hours beyond an hour; whole units, rounded up.
std::string retryAfter(int seconds);

}  // namespace tavemo::server
