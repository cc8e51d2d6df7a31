/*
 * Holds a picture's frames and tells which one is due at a given time. For a GIF the delays are
 * known from the start, while the pictures are decoded one by one inside frame(), which releases
 * the decoder once it has nothing more to give. Other formats become a single frame with delay 0
 * and no decoder.
 */
#include "platform/render/AnimatedImage.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <cairo.h>

#include "platform/render/GifDecoder.h"
#include "platform/render/ImageDecoder.h"

namespace platform::render {

AnimatedImage::AnimatedImage() = default;
AnimatedImage::~AnimatedImage() = default;

std::shared_ptr<AnimatedImage> AnimatedImage::fromData(std::string_view bytes, double scale) {
  auto animation = std::make_shared<AnimatedImage>();
  animation->scale_ = scale;
  if (ImageDecoder::formatOf(bytes) != ImageFormat::GIF) {
    cairo_surface_t* surface = ImageDecoder::decode(bytes);
    if (!surface) return nullptr;
    animation->frames_.push_back({Image::fromSurface(surface, scale), 0});
    animation->delays_ = {0};
    cairo_surface_destroy(surface);
    return animation;
  }
  animation->decoder_ = std::make_unique<GifDecoder>(std::string(bytes));
  animation->delays_ = animation->decoder_->delays();
  // A picture whose first frame does not decode is no picture.
  if (animation->delays_.empty() || animation->frame(0).image == nullptr) return nullptr;
  return animation;
}

// Decodes in order up to `index`, since a GIF frame can build on those before it. Decoding may
// grow the vector, so use the reference before asking for another frame.
const AnimatedImage::Frame& AnimatedImage::frame(std::size_t index) const {
  if (index >= delays_.size()) throw std::out_of_range("AnimatedImage::frame");
  while (frames_.size() <= index && decoder_) {
    cairo_surface_t* surface = decoder_->next();
    if (!surface) {
      decoder_.reset();
      break;
    }
    // The delay is looked up before the push, so frames_.size() is still this frame's index.
    frames_.push_back({Image::fromSurface(surface, scale_), delays_[frames_.size()]});
    cairo_surface_destroy(surface);
    if (frames_.size() == delays_.size()) decoder_.reset();  // and the file's bytes with it
  }
  if (frames_.empty()) {
    static const Frame kNone;
    return kNone;
  }
  return frames_[std::min(index, frames_.size() - 1)];
}

std::shared_ptr<AnimatedImage> AnimatedImage::fromFile(const std::filesystem::path& path) {
  std::string bytes;
  if (!ImageDecoder::readFile(path, &bytes)) return nullptr;
  return fromData(bytes, Image::isDoubleNamed(path) ? 2 : 1);
}

std::size_t AnimatedImage::frameCount(std::string_view bytes) { return ImageDecoder::frameCount(bytes); }

double AnimatedImage::duration() const {
  double total = 0;
  for (double delay : delays_) total += delay;
  return total;
}

std::size_t AnimatedImage::frameAt(double seconds) const {
  const double total = duration();
  if (delays_.size() <= 1 || total <= 0 || !std::isfinite(seconds) || seconds < 0) return 0;
  // With delays 0.1 and 0.2, a time of 0.75 leaves 0.15; taking off 0.1 leaves 0.05, which falls
  // in frame 1.
  double t = std::fmod(seconds, total);
  for (std::size_t i = 0; i < delays_.size(); ++i) {
    if (t < delays_[i]) return i;
    t -= delays_[i];
  }
  // Reached only when rounding leaves t at or past the last delay.
  return delays_.size() - 1;
}

}  // namespace platform::render
