/*
 * Frames are decoded up front into images paired with their delays, and playback then asks
 * frameAt() which one to show at a given time. The animation repeats without end, with the sum of
 * the delays as its period.
 */
#include "platform/render/AnimatedImage.h"

#include <cmath>
#include <string>

#include <cairo.h>

#include "platform/render/ImageDecoder.h"

namespace platform::render {

std::shared_ptr<AnimatedImage> AnimatedImage::fromData(std::string_view bytes, double scale) {
  auto decoded = ImageDecoder::decodeFrames(bytes);
  if (decoded.empty()) return nullptr;
  auto animation = std::make_shared<AnimatedImage>();
  for (const auto& frame : decoded) {
    animation->frames_.push_back({Image::fromSurface(frame.surface, scale), frame.delay});
    // The decoder's surface reference is released here, after the image has been made from it.
    cairo_surface_destroy(frame.surface);
  }
  return animation;
}

std::shared_ptr<AnimatedImage> AnimatedImage::fromFile(const std::filesystem::path& path) {
  std::string bytes;
  if (!ImageDecoder::readFile(path, &bytes)) return nullptr;
  return fromData(bytes, Image::isDoubleNamed(path) ? 2 : 1);
}

std::size_t AnimatedImage::frameCount(std::string_view bytes) { return ImageDecoder::frameCount(bytes); }

double AnimatedImage::duration() const {
  double total = 0;
  for (const auto& frame : frames_) total += frame.delay;
  return total;
}

// With delays 0.1 and 0.2, a time of 0.5 wraps to 0.2; taking off the first delay leaves 0.1,
// which falls in frame 1. A negative or non-finite time shows the first frame.
std::size_t AnimatedImage::frameAt(double seconds) const {
  const double total = duration();
  if (frames_.size() <= 1 || total <= 0 || !std::isfinite(seconds) || seconds < 0) return 0;
  double t = std::fmod(seconds, total);
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    if (t < frames_[i].delay) return i;
    t -= frames_[i].delay;
  }
  // Reached when rounding leaves a remainder past the last delay.
  return frames_.size() - 1;
}

}  // namespace platform::render
