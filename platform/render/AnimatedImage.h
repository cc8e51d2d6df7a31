#pragma once
// The frames of a moving picture (GIF) with how long each stays on screen, for a view that
// plays frames 0…n-1 in a loop. A still picture is an animation of one frame.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/render/Image.h"

namespace platform::render {

class AnimatedImage {
 public:
  struct Frame {
    std::shared_ptr<Image> image;
    double delay = 0;  // seconds
  };

  // Nothing when the bytes or the file do not decode. `scale` pixels per point; a file named
  // "…@2x" is scale 2.
  static std::shared_ptr<AnimatedImage> fromData(std::string_view bytes, double scale = 1);
  static std::shared_ptr<AnimatedImage> fromFile(const std::filesystem::path& path);
  // The number of frames in the bytes (0 when unreadable), without keeping them in memory.
  static std::size_t frameCount(std::string_view bytes);

  std::size_t frameCount() const { return frames_.size(); }
  const Frame& frame(std::size_t index) const { return frames_.at(index); }
  // One pass through every frame, in seconds.
  double duration() const;
  // The frame on screen `seconds` after the animation started, looping.
  std::size_t frameAt(double seconds) const;

 private:
  std::vector<Frame> frames_;
};

}  // namespace platform::render
