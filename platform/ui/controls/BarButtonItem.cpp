/*
 * Holds what a bar entry is (system kind, title, picture, style, action) apart from the button
 * that shows it. A factory fills in the item; the first call to view builds a BarItemButton, and
 * refresh copies the item's state into it. The setters here also end in refresh, which does
 * nothing until that button exists. A tap travels from the button through a weak reference to
 * activate, which runs the stored action.
 */
#include "platform/ui/controls/BarButtonItem.h"

#include "platform/ui/controls/BarItemButton.h"

namespace platform::ui {

namespace {
// Items the phone shows as words (in the interface language), the others as pictures.
const char* systemTitle(BarButtonSystemItem item) {
  // A null result means something to refresh: the item is a space or is drawn as a glyph. Giving
  // an item a word here therefore also takes away its glyph and, in a toolbar, its plain shape.
  switch (item) {
    case BarButtonSystemItem::Done: return "完成";
    case BarButtonSystemItem::Cancel: return "取消";
    case BarButtonSystemItem::Edit: return "编辑";
    case BarButtonSystemItem::Save: return "存储";
    case BarButtonSystemItem::Undo: return "撤销";
    case BarButtonSystemItem::Redo: return "重做";
    default: return nullptr;
  }
}
}  // namespace

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(BarButtonSystemItem item, Action action) {
  // The constructor is private, so make_shared could not reach it. The item must live in a
  // shared_ptr, because activate and view depend on shared_from_this and weak_from_this.
  auto b = std::shared_ptr<BarButtonItem>(new BarButtonItem());
  b->systemItem_ = item;
  if (const char* t = systemTitle(item)) b->title_ = t;
  b->style_ = item == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered;
  b->action_ = std::move(action);
  return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, BarButtonItemStyle style, Action action) {
  auto b = std::shared_ptr<BarButtonItem>(new BarButtonItem());
  b->title_ = std::move(title);
  b->style_ = style;
  b->action_ = std::move(action);
  return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(std::shared_ptr<render::Image> image, BarButtonItemStyle style,
                                                       Action action) {
  auto b = std::shared_ptr<BarButtonItem>(new BarButtonItem());
  b->image_ = std::move(image);
  b->style_ = style;
  b->action_ = std::move(action);
  return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
  auto b = std::shared_ptr<BarButtonItem>(new BarButtonItem());
  b->customView_ = std::move(view);
  return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width) {
  auto b = std::shared_ptr<BarButtonItem>(new BarButtonItem());
  b->systemItem_ = BarButtonSystemItem::FixedSpace;
  b->width_ = width;
  return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::flexibleSpace() {
  auto b = std::shared_ptr<BarButtonItem>(new BarButtonItem());
  b->systemItem_ = BarButtonSystemItem::FlexibleSpace;
  return b;
}

bool BarButtonItem::isSpace() const {
  return systemItem_ == BarButtonSystemItem::FixedSpace || systemItem_ == BarButtonSystemItem::FlexibleSpace;
}

bool BarButtonItem::isFlexibleSpace() const { return systemItem_ == BarButtonSystemItem::FlexibleSpace; }

void BarButtonItem::setTitle(std::string title) {
  title_ = std::move(title);
  refresh();
}

void BarButtonItem::setImage(std::shared_ptr<render::Image> image) {
  image_ = std::move(image);
  refresh();
}

void BarButtonItem::setStyle(BarButtonItemStyle style) {
  style_ = style;
  refresh();
}

void BarButtonItem::setWidth(double width) {
  width_ = width;
  refresh();
}

void BarButtonItem::setEnabled(bool enabled) {
  enabled_ = enabled;
  refresh();
}

void BarButtonItem::activate() {
  if (!enabled_ || !action_) return;
  auto self = shared_from_this();  // the action may replace the bar's items
  // A copy, because the action may call setAction on this item, which would otherwise destroy the
  // function while it runs.
  auto action = action_;
  action(*this);
}

// Brings the made button in line with the item's title, picture, style and state.
void BarButtonItem::refresh() {
  auto* button = dynamic_cast<BarItemButton*>(button_.get());
  if (!button) return;
  using Shape = BarItemButton::Shape;
  Shape shape = style_ == BarButtonItemStyle::Done       ? Shape::Done
                : style_ == BarButtonItemStyle::Bordered ? Shape::Bordered
                                                         : Shape::Plain;
  // In a navigation bar every item has a border; in a toolbar only bordered ones do.
  if (kind_ == BarKind::NavigationBar && shape == Shape::Plain) shape = Shape::Bordered;
  // Comes last so that it wins over the style: Add is Bordered and stays so in a navigation bar,
  // but turns Plain in a toolbar, while Done has a word and keeps its shape.
  if (kind_ == BarKind::Toolbar && systemItem_ && !systemTitle(*systemItem_)) shape = Shape::Plain;
  button->setShape(shape);
  button->setTitle(title_);
  button->setImage(image_);
  std::optional<BarButtonSystemItem> glyph;
  if (systemItem_ && !systemTitle(*systemItem_) && !isSpace()) glyph = systemItem_;
  button->setGlyph(glyph);
  button->setEnabled(enabled_);
  button->setTag(tag_);
  // Measured after the setters above, since shape, title, picture and glyph decide the size. A
  // positive width replaces the natural one, 0 or less keeps it, and the origin stays where it
  // was.
  Size s = button->sizeThatFits({});
  if (width_ > 0) s.width = width_;
  Rect f = button->frame();
  button->setFrame({f.x, f.y, s.width, s.height});
}

std::shared_ptr<View> BarButtonItem::view(BarKind kind) {
  if (customView_) return customView_;
  if (isSpace()) return nullptr;
  if (!button_) {
    auto button = std::make_shared<BarItemButton>(BarItemButton::Shape::Bordered);
    // The item owns the button and the button owns this handler, so a strong reference would form
    // a cycle and neither would be freed.
    std::weak_ptr<BarButtonItem> weak = weak_from_this();
    button->addTarget(ControlEventTouchUpInside, [weak](Control&) {
      if (auto item = weak.lock()) item->activate();
    });
    button_ = button;
  }
  // refresh reads the kind, so it is stored first; the same button is reused and takes the look of
  // the latest call.
  kind_ = kind;
  refresh();
  return button_;
}

}  // namespace platform::ui
