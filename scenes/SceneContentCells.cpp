/*
 * Builds the row cells of a content page with fixed frames inside a 320-point width. The
 * constructors only create and place the subviews and pick their colours; the text and pictures
 * stay empty until a caller sets them through the accessors.
 */
#include "scenes/SceneContentCells.h"

#include "platform/render/Image.h"
#include "platform/ui/views/ImageView.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Image;

namespace {

std::shared_ptr<Label> clearLabel(const Rect& frame, const Color& color) {
  auto label = std::make_shared<Label>(frame);
  label->setBackgroundColor(Color::clear());
  label->setTextColor(color);
  // Zero lifts the limit on lines, so long text wraps; the heading of a catalogue entry sets it
  // back to 1.
  label->setNumberOfLines(0);
  return label;
}

// Where each text cell's label starts, as its layout places it.
Rect textFrame(int contentType) {
  // Paragraphs and indented text share a right edge: 20 + 280 and 45 + 255 both end at 300.
  switch (contentType) {
    case 1: return {20, 0, 280, 55};
    case 201: return {45, 15, 255, 20};
    default: return {20, 15, 280, 20};
  }
}

}  // namespace

ContentsImageCell::ContentsImageCell() : TableViewCell(TableViewCellStyle::Default, "ContentsImageCell") {
  setSelectionStyle(TableViewCellSelectionStyle::None);
  setBackgroundColor(Color::clear());
  // The height starts at 0, so the picture takes up no room until a caller gives the view a real
  // frame.
  contentImage_ = std::make_shared<UIHTTPImageView>(Rect{0, 0, 320, 0});
  contentView()->addSubview(contentImage_);
}

// The type picks the identifier, frame and colour together; a value other than 1 or 201 falls back
// to the paragraph layout.
ContentsTextCell::ContentsTextCell(int contentType)
    : TableViewCell(TableViewCellStyle::Default,
                    contentType == 1 ? "ContentsTitleCell" : contentType == 201 ? "ContentsIndentCell" : "ContentsTextCell") {
  setSelectionStyle(TableViewCellSelectionStyle::None);
  setBackgroundColor(Color::clear());
  contentText_ = clearLabel(textFrame(contentType), contentType == 1 ? Color::rgb(46, 84, 40) : Color::rgb(60, 60, 60));
  contentView()->addSubview(contentText_);
}

ContentsIndexCell::ContentsIndexCell() : TableViewCell(TableViewCellStyle::Default, "ContentsIndexCell") {
  setBackgroundColor(Color::clear());
  contentText_ = clearLabel({20, 18, 240, 22}, Color::rgb(46, 84, 40));
  contentText_->setNumberOfLines(1);
  subContentText_ = clearLabel({20, 50, 250, 18}, Color::rgb(110, 110, 110));
  imageView_ = std::make_shared<UIHTTPImageView>(Rect{12, 20, 30, 30});
  contentView()->addSubview(imageView_);
  contentView()->addSubview(contentText_);
  contentView()->addSubview(subContentText_);
}

void ContentsIndexCell::setBackgrounds(const std::string& normal, const std::string& selected) {
  backgroundName_ = normal;
  auto stretched = [](const std::string& name) {
    // When no picture has that name the background view is still made, with a null image.
    auto image = Image::named(name);
    return std::make_shared<ImageView>(image ? image->stretchableImageWithLeftCapWidth(0, 1) : nullptr);
  };
  setBackgroundView(stretched(normal));
  setSelectedBackgroundView(stretched(selected));
}

}  // namespace tavemo
