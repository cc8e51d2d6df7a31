/*
 * Lays out a title over a wrapped explanation and works out how high the row must be. The table
 * asks rowHeight before it has a cell, so the height comes from the text alone, with the same font
 * and width the label uses. Menu actions that reach the cell are passed up the responder chain.
 */
#include "board/YijiDetailCell.h"

#include "platform/render/Image.h"
#include "platform/ui/controls/MenuController.h"
#include "platform/ui/views/ImageView.h"

namespace tavemo {

using namespace platform::ui;

namespace {
// Shared by the label and by the height measurement; a different font in either would cut the text
// or leave a gap.
Font descFont() { return Font::named("Helvetica Neue", 15); }

std::shared_ptr<View> stretched(const char* picture) {
  auto view = std::make_shared<ImageView>(YijiDetailCell::stretchedVertically(picture));
  view->setContentMode(ContentMode::ScaleToFill);
  return view;
}
}  // namespace

// The identifier must match the one the table dequeues with, or cells are not reused.
YijiDetailCell::YijiDetailCell() : TableViewCell(TableViewCellStyle::Default, "YijiDetailCell") {
  descTitle = Label::withText({15, 13, kTextWidth, 22}, "", Font::named("Arial-BoldMT", 18), Color::black());
  descContent = Label::wrapping({15, 42}, kTextWidth, "", descFont(), Color::rgb(80, 80, 80));
  contentView()->addSubview(descTitle);
  contentView()->addSubview(descContent);
  setBackgroundView(stretched("320_3_light_border.png"));
  setSelectedBackgroundView(stretched("320_3_light_border_active.png"));
}

std::shared_ptr<platform::render::Image> YijiDetailCell::stretchedVertically(const char* picture) {
  auto image = platform::render::Image::named(picture);
  // The top and bottom rows are edges; only the middle one grows.
  return image ? image->stretchableImageWithLeftCapWidth(0, 1) : nullptr;
}

// The 58 is 42 above the explanation, where the title sits, and 16 below it: a text 36 high gives
// a row of 94.
double YijiDetailCell::rowHeight(const std::string& desc) {
  return Label::heightForText(desc, descFont(), kTextWidth) + 58;
}

void YijiDetailCell::setItem(const std::string& itemTitle, const std::string& itemDesc, const Color& titleColor) {
  title = itemTitle;
  desc = itemDesc;
  color = titleColor;
  descTitle->setText(title);
  descTitle->setTextColor(color);
  descContent->setText(desc);
  descContent->setFrame({15, 42, kTextWidth, Label::heightForText(desc, descFont(), kTextWidth)});
  Rect f = frame();
  setFrame({f.x, f.y, 320, rowHeight(desc) + 60});
}

bool YijiDetailCell::canPerformAction(std::string_view action) const {
  return action == MenuController::kCopyAction || action == "sendSms:";
}

// The search starts at the next responder, because the cell itself answers yes to these actions
// and would call itself without end. If nobody along the chain accepts, the action is dropped.
void YijiDetailCell::performAction(std::string_view action) {
  for (Responder* next = nextResponder(); next; next = next->nextResponder())
    if (next->canPerformAction(action)) return next->performAction(action);
}

}  // namespace tavemo
