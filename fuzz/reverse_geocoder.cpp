// The web reverse geocoder's answer ("tavemo.geo.reverseGeocode"), fetched from a server that
// answers with the input: the delegate hears exactly once, a place with a city or a failure.

#include "board/WebReverseGeocoder.h"
#include "fuzz/AnswerServer.h"
#include "fuzz/FuzzSupport.h"
#include "platform/foundation/RunLoop.h"

using namespace tavemo;

namespace {
struct Listener : WebReverseGeocoder::Delegate {
  void webGeocoderDidFindPlacemark(WebReverseGeocoder&, const platform::device::Placemark& placemark) override {
    FUZZ_CHECK(!placemark.city.empty());
    ++heard;
  }
  void webGeocoderDidFail(WebReverseGeocoder&) override { ++heard; }
  int heard = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::AnswerServer& server = fuzz::AnswerServer::shared();
  server.answerWith(fuzz::text(data, size));
  auto listener = std::make_shared<Listener>();
  auto geocoder = std::make_shared<WebReverseGeocoder>(platform::device::LocationCoordinate{30.27, 120.15});
  geocoder->delegate = listener;
  geocoder->start();
  FUZZ_CHECK(platform::RunLoop::main().runUntil([&] { return listener->heard > 0; }, 30));
  platform::RunLoop::main().runUntilIdle();
  FUZZ_CHECK(listener->heard == 1);
  return 0;
}
