/*
 * Steps through an animated picture with a repeating timer that holds the view weakly, so the
 * timer does not keep it alive. Destruction, stop() and leaving the superview each end the timer.
 */
#include "more/GifView.h"

namespace tavemo {

GifView::GifView(const platform::geometry::Rect& frame) : ImageView(frame) {}

GifView::~GifView() { stop(); }

std::shared_ptr<GifView> GifView::initWithFrame(const platform::geometry::Rect& frame,
                                                const std::filesystem::path& filePath) {
  auto view = std::make_shared<GifView>(frame);
  view->source_ = platform::render::AnimatedImage::fromFile(filePath);
  view->count_ = view->source_ ? view->source_->frameCount() : 0;
  if (view->count_ == 0) return view;
  std::weak_ptr<GifView> weak = view;
  view->timer_ = platform::RunLoop::main().scheduleTimer(kFrameInterval, true, [weak] {
    if (auto self = weak.lock()) self->play();
  });
  view->play();
  return view;
}

void GifView::play() {
  if (count_ == 0) return;
  // With 3 frames the index runs 1, 2, 0, 1.
  index_ = (index_ + 1) % count_;
  setImage(source_->frame(index_).image);
}

void GifView::stop() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void GifView::didMoveToSuperview() {
  ImageView::didMoveToSuperview();
  const bool inSuperview = superview() != nullptr;
  // Only a change from attached to detached counts, so a view not yet added keeps its timer.
  if (wasInSuperview_ && !inSuperview) stop();
  wasInSuperview_ = inSuperview;
}

}  // namespace tavemo
