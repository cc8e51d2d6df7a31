/*
 * Draws one of two pictures, chosen by the highlight state, into a rectangle worked out from the
 * content mode. Drawing, measuring and the displayed text share that choice, so they agree on
 * which picture is current. Setters only store the value and ask for a redraw; the frame follows
 * the picture's size only in the constructor that takes one.
 */
#include "platform/ui/views/ImageView.h"

#include <algorithm>

#include "platform/render/Canvas.h"

namespace platform::ui {

ImageView::ImageView() { setUserInteractionEnabled(false); }
ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }
ImageView::ImageView(std::shared_ptr<render::Image> image) : image_(std::move(image)) {
  setUserInteractionEnabled(false);
  // Reads the member because the parameter has been moved from; a null picture leaves the frame as
  // it was.
  if (image_) setFrame({0, 0, image_->size().width, image_->size().height});
}

void ImageView::setImage(std::shared_ptr<render::Image> image) {
  image_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setHighlightedImage(std::shared_ptr<render::Image> image) {
  highlightedImage_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setContentMode(ContentMode mode) {
  contentMode_ = mode;
  setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
  View::setHighlighted(highlighted);
  setNeedsDisplay();
}

const render::Image* ImageView::shownImage() const {
  // Without a highlighted picture the normal one stays in use, and the result may be null.
  if (isHighlighted() && highlightedImage_) return highlightedImage_.get();
  return image_.get();
}

std::string ImageView::displayedText() const {
  const render::Image* image = shownImage();
  return image ? image->name() : std::string();
}

Size ImageView::sizeThatFits(Size size) const {
  const render::Image* image = shownImage();
  return image ? image->size() : Size{0, 0};
}

void ImageView::draw(render::Canvas& canvas) const {
  const render::Image* image = shownImage();
  if (!image) return;
  Rect b = bounds();
  Size s = image->size();
  // Also keeps the scale divisions below from dividing by zero.
  if (s.width <= 0 || s.height <= 0 || b.width <= 0 || b.height <= 0) return;
  Rect dest = b;
  switch (contentMode_) {
    case ContentMode::ScaleToFill: break;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      double fx = b.width / s.width, fy = b.height / s.height;
      // The smaller factor shows the whole picture, the larger covers the bounds. A 100x50 picture
      // in 100x100 bounds has factors 1 and 2: fit gives 100x50 at y 25, fill gives 200x100 at x
      // -50.
      double f = contentMode_ == ContentMode::ScaleAspectFit ? std::min(fx, fy) : std::max(fx, fy);
      dest = {b.x + (b.width - s.width * f) / 2, b.y + (b.height - s.height * f) / 2, s.width * f, s.height * f};
      break;
    }
    case ContentMode::Center:
      dest = {b.x + (b.width - s.width) / 2, b.y + (b.height - s.height) / 2, s.width, s.height};
      break;
    case ContentMode::TopLeft: dest = {b.x, b.y, s.width, s.height}; break;
  }
  canvas.drawImage(*image, dest);
}

}  // namespace platform::ui
