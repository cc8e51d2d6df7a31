#pragma once
// The frames of a GIF as they appear on screen: each one composited over what the previous
// frame left behind, by that frame's disposal method.
//
// Frames are decoded one at a time, when asked for. Opening reads the file's records and
// skips their pixel data, so the frame count and the delays are known at once, and a file
// whose frames would take more than kMaxDecodedPixels to decode in all (frames far larger
// than their screen) is refused before any pixel is decoded. A frame whose pixel data turns
// out damaged ends the decoding there.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/ImageDecoder.h"

namespace platform::render {

class GifDecoder {
 public:
  // Delays of under 20 ms (which many encoders write as "as fast as possible") play as 100 ms.
  static constexpr double kShortestDelay = 0.02;
  static constexpr double kDefaultDelay = 0.1;
  // The pixels of all kept frames' rectangles together. Frames within their screen never
  // come near it before the animation's memory budget ends them.
  static constexpr std::size_t kMaxDecodedPixels = ImageDecoder::kMaxAnimationPixels;

  explicit GifDecoder(std::string bytes);
  ~GifDecoder();
  GifDecoder(const GifDecoder&) = delete;
  GifDecoder& operator=(const GifDecoder&) = delete;

  // Whole frames within ImageDecoder's frame and memory limits; 0 when the picture is
  // unreadable or refused.
  std::size_t frameCount() const { return delays_.size(); }
  // Seconds each frame stays on screen.
  const std::vector<double>& delays() const { return delays_; }
  // The next frame; null after the last one or when it does not decode (nothing follows it
  // then). Caller destroys it.
  cairo_surface_t* next();

  // The first `limit` frames, or those before one that does not decode; none when the
  // first does not. Caller destroys the surfaces.
  static std::vector<DecodedFrame> decode(std::string_view bytes, std::size_t limit = SIZE_MAX);
  // frameCount() of a decoder on these bytes.
  static std::size_t frameCount(std::string_view bytes);

 private:
  struct State;
  void scan();

  std::string bytes_;
  std::vector<double> delays_;
  std::unique_ptr<State> state_;  // the decoding in progress
  bool ended_ = false;
};

}  // namespace platform::render
