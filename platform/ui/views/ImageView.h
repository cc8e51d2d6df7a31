#pragma once
// Shows a picture (and another while highlighted), scaled to its bounds by default.

#include <memory>

#include "platform/render/Image.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, TopLeft };

class ImageView : public View {
 public:
  ImageView();
  explicit ImageView(const Rect& frame);
  // Sized to the picture (at the origin).
  explicit ImageView(std::shared_ptr<render::Image> image);

  const std::shared_ptr<render::Image>& image() const { return image_; }
  void setImage(std::shared_ptr<render::Image> image);
  const std::shared_ptr<render::Image>& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<render::Image> image);
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode);

  // The picture's size.
  Size sizeThatFits(Size size) const override;
  void draw(render::Canvas& canvas) const override;
  void setHighlighted(bool highlighted) override;
  const char* className() const override { return "ImageView"; }
  // The shown picture's name, so tests can find pictures like texts.
  std::string displayedText() const override;

 private:
  const render::Image* shownImage() const;
  std::shared_ptr<render::Image> image_;
  std::shared_ptr<render::Image> highlightedImage_;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
};

}  // namespace platform::ui
