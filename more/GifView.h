#pragma once
// Plays the frames of a GIF file in a loop, one step every 0.3 seconds on the main run
// loop (the file's own delays are not used). A file that does not open or has no frames
// shows nothing and runs no timer.

#include <cstddef>
#include <filesystem>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/render/AnimatedImage.h"
#include "platform/ui/views/ImageView.h"

namespace tavemo {

class GifView : public platform::ui::ImageView {
 public:
  static constexpr double kFrameInterval = 0.3;

  // The timer starts at once and fires once immediately, so frame 1 shows first.
  static std::shared_ptr<GifView> initWithFrame(const platform::geometry::Rect& frame,
                                                const std::filesystem::path& filePath);
  explicit GifView(const platform::geometry::Rect& frame);
  ~GifView() override;

  // One step: the next frame, back to 0 after the last.
  void play();
  // Stops the timer; leaving the superview does it too.
  void stop();

  std::size_t index() const { return index_; }
  std::size_t count() const { return count_; }
  bool isPlaying() const { return timer_ && timer_->isValid(); }
  const char* className() const override { return "GifView"; }

 protected:
  void didMoveToSuperview() override;

 private:
  std::shared_ptr<platform::render::AnimatedImage> source_;
  std::size_t index_ = 0;
  std::size_t count_ = 0;
  std::shared_ptr<platform::Timer> timer_;
  bool wasInSuperview_ = false;
};

}  // namespace tavemo
