#pragma once
// The frames of a GIF as they appear on screen: each one composited over what the previous
// frame left behind, by that frame's disposal method.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/render/ImageDecoder.h"

namespace platform::render {

class GifDecoder {
 public:
  // Delays of under 20 ms (which many encoders write as "as fast as possible") play as 100 ms.
  static constexpr double kShortestDelay = 0.02;
  static constexpr double kDefaultDelay = 0.1;

  // All frames, or the first `limit` (within ImageDecoder::kMaxAnimationPixels); none when the
  // picture is unreadable or a frame is cut off. Caller destroys the surfaces.
  static std::vector<DecodedFrame> decode(std::string_view bytes, std::size_t limit = SIZE_MAX);
  // The number of frames decode() would give, found without compositing them (no picture memory).
  static std::size_t frameCount(std::string_view bytes);
};

}  // namespace platform::render
