#pragma once
// The food service's answer as its client hands it to a screen: the guarded packet's "data"
// of a successful answer, or nothing.

#include <optional>
#include <string_view>

#include "net/HiResponseGuarder.h"
#include "net/ResponsePacket.h"

namespace tavemo::fuzz {

inline std::optional<Json> foodAnswerData(std::string_view body) {
  Json packet = HiResponseGuarder::processResponsePacket(body);
  if (!isSuccessPacket(packet)) return std::nullopt;
  return packet.contains("data") ? packet["data"] : Json();
}

}  // namespace tavemo::fuzz
