#pragma once
// The frames of a moving picture (GIF) with how long each stays on screen, for a view that
// plays frames 0…n-1 in a loop. A still picture is an animation of one frame.
//
// A GIF's frames are decoded as they are first asked for (on the thread that shows them), and
// kept. A frame that turns out damaged, and every one after it, shows the last good frame.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/render/Image.h"

namespace platform::render {

class GifDecoder;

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

  AnimatedImage();
  ~AnimatedImage();

  std::size_t frameCount() const { return delays_.size(); }
  // Throws std::out_of_range past the last frame.
  const Frame& frame(std::size_t index) const;
  // Frames decoded so far.
  std::size_t decodedFrameCount() const { return frames_.size(); }
  // One pass through every frame, in seconds.
  double duration() const;
  // The frame on screen `seconds` after the animation started, looping.
  std::size_t frameAt(double seconds) const;

 private:
  std::vector<double> delays_;
  double scale_ = 1;
  mutable std::vector<Frame> frames_;
  mutable std::unique_ptr<GifDecoder> decoder_;  // the frames still to decode; null once it ended
};

}  // namespace platform::render
