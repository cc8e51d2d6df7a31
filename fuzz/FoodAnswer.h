#pragma once
// The food service's answer as its client hands it to a screen: the guarded packet's "data"
// of a successful answer, or nothing; and a food screen fed with it.

#include <memory>
#include <optional>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "fuzz/ScreenHost.h"

#include "net/HiResponseGuarder.h"
#include "net/ResponsePacket.h"

namespace tavemo::fuzz {

inline std::optional<Json> foodAnswerData(std::string_view body) {
  Json packet = HiResponseGuarder::processResponsePacket(body);
  if (!isSuccessPacket(packet)) return std::nullopt;
  return packet.contains("data") ? packet["data"] : Json();
}

// Shows the screen, hands it the answer's data as the food client does, and lays it out so
// every visible row reads its item.
template <class Screen>
void feedFoodAnswer(const std::shared_ptr<Screen>& screen, std::string_view body) {
  ScreenHost& host = ScreenHost::shared();
  host.show(screen);
  if (auto answer = foodAnswerData(body)) {
    screen->supermarketReceiveListData(*answer);
    host.settle();
  }
}

}  // namespace tavemo::fuzz
