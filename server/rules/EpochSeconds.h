#pragma once
// Instants as the server's tables keep them: whole seconds since 1970.

#include <chrono>
#include <cstdint>

namespace tavemo::server {

inline std::int64_t epochSeconds(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace tavemo::server
