// A GIF as the picture views take it: its frames counted for the player, the first frame
// decoded for a still, then every frame for the animation.

#include "fuzz/DecodedPicture.h"
#include "platform/render/GifDecoder.h"

using namespace platform::render;

namespace {
void release(std::vector<DecodedFrame>& frames) {
  for (DecodedFrame& frame : frames) {
    FUZZ_CHECK(frame.surface != nullptr);
    tavemo::fuzz::checkAndRelease(frame.surface);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = tavemo::fuzz::text(data, size);
  const std::size_t count = GifDecoder::frameCount(bytes);
  std::vector<DecodedFrame> first = GifDecoder::decode(bytes, 1);
  FUZZ_CHECK(first.size() <= 1);
  release(first);
  std::vector<DecodedFrame> all = ImageDecoder::decodeFrames(bytes);
  FUZZ_CHECK(all.size() <= ImageDecoder::kMaxFrames);
  // The player is told how many frames there are: decoding never finds more.
  FUZZ_CHECK(all.size() <= count);
  release(all);
  tavemo::fuzz::checkAndRelease(ImageDecoder::decode(bytes));
  return 0;
}
