// The response packet: any body through the guarder and the packet tests every caller uses.

#include "fuzz/FuzzSupport.h"
#include "net/HiResponseGuarder.h"
#include "net/ResponsePacket.h"

using namespace tavemo;

namespace {
void readAsEveryCallerDoes(const Json& packet) {
  const bool failed = isFailurePacket(packet);
  const bool succeeded = isSuccessPacket(packet);
  // A packet may be neither a failure nor a success, but it must not count as both.
  FUZZ_CHECK(!(failed && succeeded));
  // No payload is a normal outcome; a payload that is returned must hold something.
  if (const Json* data = packetPayload(packet)) FUZZ_CHECK(!data->is_null() && !data->empty());
  failureMessage(packet, "网络错误");
  serverMessageOf(packet);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body = fuzz::text(data, size);
  Json packet = HiResponseGuarder::processResponsePacket(body);
  FUZZ_CHECK(packet.is_object());
  FUZZ_CHECK(packet["status"].is_string() && packet["status_msg"].is_string());
  readAsEveryCallerDoes(packet);
  // The readers also get the body without the guarder's pass, so the status checks above promise
  // them nothing here.
  if (auto raw = parseJson(body)) readAsEveryCallerDoes(*raw);
  return 0;
}
