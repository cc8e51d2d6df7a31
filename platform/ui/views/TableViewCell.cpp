/*
 * Draws and lays out one table row and turns touches on it into messages to the table that holds
 * it. Setters mostly store a value and ask for layout or display; layoutSubviews then derives the
 * frames from style, group position, editing flag and accessory, and draw and drawOverlay paint
 * from the same state. A non-null deleteButton_ is itself the delete-confirmation state, read by
 * layout, painting and the accessory size. The highlighted look depends on selected_, the view's
 * highlighted flag and selectionStyle_ together. The table is held weakly, so touches reach nobody
 * once it is gone.
 */
#include "platform/ui/views/TableViewCell.h"

#include <algorithm>

#include "platform/render/Canvas.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {

namespace {
// Passed as both limits to sizeThatFits, so a label reports its natural width instead of one
// squeezed by the row.
constexpr double kUnbounded = 100000;
constexpr double kGroupInset = 10;
constexpr double kGroupRadius = 8;
// Room for the delete circle: draw puts it 7 in and 20 wide, so it ends at 27 of these 32.
constexpr double kEditingIndent = 32;
constexpr double kSwipeDistance = 30;
const Color kSelectedBlue = Color::rgb(5, 114, 232);
const Color kSelectedGray = Color::rgb(190, 190, 190);
const Color kGroupBorder = Color::rgb(171, 171, 171);
const Color kValue1Detail = Color::rgb(56, 84, 135);
const Color kValue2Text = Color::rgb(82, 102, 145);
const Color kDeleteRed = Color::rgb(204, 33, 33);

// Walks the tree below view but leaves view itself alone. Skipping a Control also skips everything
// inside it.
void setHighlightBelow(View& view, bool highlighted) {
  for (const auto& child : view.subviews()) {
    if (dynamic_cast<Control*>(child.get())) continue;  // buttons in a row keep their own state
    child->setHighlighted(highlighted);
    setHighlightBelow(*child, highlighted);
  }
}
}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, Screen::kWidth, TableView::kDefaultRowHeight}), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
  contentView_ = std::make_shared<View>(bounds());
  addSubview(contentView_);
}

TableViewCell::~TableViewCell() = default;

// Null once the table is gone, so callers must check. The cast is unchecked: setTable has to be
// given a real TableView.
std::shared_ptr<TableView> TableViewCell::table() const {
  return std::static_pointer_cast<TableView>(table_.lock());
}

// Merely asking for the label creates it and adds it to the content view; it gets its frame in the
// next layout pass.
std::shared_ptr<Label> TableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    bool small = style_ == TableViewCellStyle::Value2;
    textLabel_->setFont(small ? Font::boldSystemFontOfSize(12)
                              : Font::boldSystemFontOfSize(style_ == TableViewCellStyle::Default ? 20 : 17));
    if (small) {
      textLabel_->setTextColor(kValue2Text);
      textLabel_->setTextAlignment(TextAlignment::Right);
    }
    textLabel_->setHighlightedTextColor(Color::white());
    contentView()->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
  if (style_ == TableViewCellStyle::Default) return nullptr;
  if (!detailTextLabel_) {
    detailTextLabel_ = std::make_shared<Label>();
    switch (style_) {
      case TableViewCellStyle::Value1:
        detailTextLabel_->setFont(Font::systemFontOfSize(17));
        detailTextLabel_->setTextColor(kValue1Detail);
        detailTextLabel_->setTextAlignment(TextAlignment::Right);
        break;
      case TableViewCellStyle::Value2: detailTextLabel_->setFont(Font::boldSystemFontOfSize(15)); break;
      // Only Subtitle gets here, because Default has already returned null above.
      default:
        detailTextLabel_->setFont(Font::systemFontOfSize(14));
        detailTextLabel_->setTextColor(Color::rgb(128, 128, 128));
        break;
    }
    detailTextLabel_->setHighlightedTextColor(Color::white());
    contentView()->addSubview(detailTextLabel_);
    setNeedsLayout();
  }
  return detailTextLabel_;
}

// An image view without an image takes no space: layoutSubviews leaves it unplaced and starts the
// text as if it were absent.
std::shared_ptr<ImageView> TableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    contentView()->addSubview(imageView_);
    setNeedsLayout();
  }
  return imageView_;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
  accessoryType_ = type;
  setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
  // Has to happen before the pointer is overwritten, or the old view would stay a subview with
  // nothing here left to remove it.
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  if (accessoryView_) addSubview(accessoryView_);
  setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  // Index 0 keeps it beneath the content view and pushes a selected background that is already
  // there up to 1.
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  // Above the normal background if there is one, so the stacking is the same whichever of the two
  // is set first.
  if (selectedBackgroundView_) insertSubview(selectedBackgroundView_, backgroundView_ ? 1 : 0);
  setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool animated) {
  if (selected == selected_) return;
  selected_ = selected;
  propagateHighlight();
}

void TableViewCell::setHighlighted(bool highlighted) {
  if (highlighted == isHighlighted()) return;
  View::setHighlighted(highlighted);
  propagateHighlight();
}

// Selection and highlight share one look, so clearing one while the other is still set changes
// nothing visible. With selection style None the flags are kept but nothing shows. The same
// condition is repeated in layoutSubviews, draw and drawOverlay and has to change in all of them
// together.
void TableViewCell::propagateHighlight() {
  bool on = (selected_ || isHighlighted()) && selectionStyle_ != TableViewCellSelectionStyle::None;
  setHighlightBelow(*contentView_, on);
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!on);
  setNeedsDisplay();
}

void TableViewCell::prepareForReuse() {
  // Writes the flag and calls the base setter directly, going round the early returns, so the look
  // is refreshed once, after both flags are down.
  selected_ = false;
  View::setHighlighted(false);
  propagateHighlight();
  hideDeleteConfirmation();
}

void TableViewCell::setPlacement(GroupPosition position, TableViewCellSeparatorStyle separator, const Color& color) {
  // Compared before the fields are overwritten; afterwards there would be no difference left to
  // find.
  if (position_ != position || separator_ != separator || !(separatorColor_ == color)) setNeedsDisplay();
  position_ = position;
  separator_ = separator;
  separatorColor_ = color;
}

void TableViewCell::setEditing(bool editing) {
  if (editing == editing_) return;
  editing_ = editing;
  // Reached only when editing really ends. A button shown while editing_ was already false is not
  // removed by setEditing(false), which returns earlier.
  if (!editing) hideDeleteConfirmation();
  setNeedsLayout();
}

void TableViewCell::showDeleteConfirmation(const std::string& title) {
  // A second call while the button is up only changes its title and adds no second target.
  if (!deleteButton_) {
    deleteButton_ = std::make_shared<Button>(ButtonType::Custom);
    deleteButton_->setTitleFont(Font::boldSystemFontOfSize(15));
    // The cell owns the button and the button owns this handler, so a strong pointer here would
    // form a cycle and keep the cell alive forever.
    std::weak_ptr<View> weakCell = weak_from_this();
    deleteButton_->addTarget(ControlEventTouchUpInside, [weakCell](Control&) {
      auto cell = std::static_pointer_cast<TableViewCell>(weakCell.lock());
      if (!cell) return;
      auto table = cell->table();
      if (!table) return;
      // The row is looked up at the moment of the press, since its index may have changed after
      // the button appeared. The local cell pointer keeps the cell alive throughout the call.
      if (auto ip = table->indexPathForCell(*cell)) table->deleteConfirmed(*ip);
    });
    addSubview(deleteButton_);
  }
  deleteButton_->setTitle(title);
  setNeedsLayout();
}

void TableViewCell::hideDeleteConfirmation() {
  if (!deleteButton_) return;
  deleteButton_->removeFromSuperview();
  deleteButton_.reset();
  setNeedsLayout();
}

// Width taken from the content view, without the group inset. The delete button replaces the
// accessory, and a custom view wins over the type: a view 50 wide gives 60, the extra 10 being the
// gap to the content.
double TableViewCell::accessoryWidth() const {
  if (deleteButton_) return 0;
  if (accessoryView_) return accessoryView_->frame().width + 10;
  switch (accessoryType_) {
    case TableViewCellAccessoryType::None: return 0;
    case TableViewCellAccessoryType::DisclosureIndicator:
    case TableViewCellAccessoryType::Checkmark: return 20;
    case TableViewCellAccessoryType::DetailDisclosureButton: return 33;
  }
  return 0;
}

// A full-height strip at the right edge, moved in by the inset for grouped rows. On a grouped row
// 320 wide a checkmark gets x from 290 to 310.
Rect TableViewCell::accessoryRect() const {
  double w = accessoryWidth();
  if (w <= 0) return {};
  Rect b = bounds();
  double inset = position_ == GroupPosition::Plain ? 0 : kGroupInset;
  return {b.maxX() - inset - w, b.y, w, b.height};
}

void TableViewCell::layoutSubviews() {
  Rect b = bounds();
  bool grouped = position_ != GroupPosition::Plain;
  double inset = grouped ? kGroupInset : 0;
  double accessory = accessoryWidth();
  // The group inset is added here only while editing; otherwise the content view starts at 0 and x
  // below takes the inset into account.
  double left = editing_ ? kEditingIndent + inset : 0;
  double right = accessory > 0 ? accessory + inset : 0;
  // The button is 63 wide and ends 8 before the edge, so reserving 73 leaves a gap of 2 after the
  // content.
  if (deleteButton_) right = 63 + 10 + inset;
  contentView_->setFrame({left, 0, std::max(0.0, b.width - left - right), b.height});
  if (backgroundView_) backgroundView_->setFrame(b);
  if (selectedBackgroundView_) {
    // A background set while the row is already selected has not been through propagateHighlight,
    // so its visibility is settled here.
    selectedBackgroundView_->setFrame(b);
    selectedBackgroundView_->setHidden(!((selected_ || isHighlighted()) && selectionStyle_ != TableViewCellSelectionStyle::None));
  }

  Rect c = contentView_->bounds();
  double x = (editing_ ? 0 : inset) + 10;
  if (imageView_ && imageView_->image()) {
    Size is = imageView_->image()->size();
    imageView_->setFrame({editing_ ? 0 : inset, (c.height - is.height) / 2, is.width, is.height});
    x = imageView_->frame().maxX() + 10;
  }
  double width = std::max(0.0, c.width - x - 10);
  switch (style_) {
    case TableViewCellStyle::Default:
      if (textLabel_) textLabel_->setFrame({x, 0, width, c.height});
      break;
    case TableViewCellStyle::Value1: {
      double detailWidth = 0;
      if (detailTextLabel_ && !detailTextLabel_->text().empty())
        detailWidth = std::min(width, detailTextLabel_->sizeThatFits({kUnbounded, kUnbounded}).width);
      // The detail text takes its width first and the main text gets the rest less a gap of 6.
      // With width 200 and detail 60, the text is 134 wide and the detail starts at x + 140.
      if (textLabel_) textLabel_->setFrame({x, 0, std::max(0.0, width - detailWidth - 6), c.height});
      if (detailTextLabel_) detailTextLabel_->setFrame({x + width - detailWidth, 0, detailWidth, c.height});
      break;
    }
    case TableViewCellStyle::Value2:
      // A fixed column of 67 plus a gap of 10 lines up the details of all such rows, hence the 77
      // below.
      if (textLabel_) textLabel_->setFrame({x, 0, 67, c.height});
      if (detailTextLabel_) detailTextLabel_->setFrame({x + 77, 0, std::max(0.0, width - 77), c.height});
      break;
    case TableViewCellStyle::Subtitle:
      // Shares of the height, so both lines grow with the row.
      if (textLabel_) textLabel_->setFrame({x, c.height * 0.12, width, c.height * 0.45});
      if (detailTextLabel_) detailTextLabel_->setFrame({x, c.height * 0.55, width, c.height * 0.35});
      break;
  }
  if (accessoryView_) {
    Size s = accessoryView_->frame().size();
    Rect a = accessoryRect();
    // Flush with the right end of the strip, which leaves its spare 10 on the content side. The
    // view keeps its own size.
    accessoryView_->setFrame({a.maxX() - s.width, (b.height - s.height) / 2, s.width, s.height});
    accessoryView_->setHidden(deleteButton_ != nullptr);
  }
  if (deleteButton_) deleteButton_->setFrame({b.maxX() - inset - 63 - 8, (b.height - 32) / 2, 63, 32});
}

// Grouped rows fill their own rounded shape in draw; a plain fill of the bounds would also colour
// the margins and corners.
bool TableViewCell::fillsBackgroundColor() const { return position_ == GroupPosition::Plain; }

void TableViewCell::draw(render::Canvas& canvas) const {
  Rect b = bounds();
  bool on = (selected_ || isHighlighted()) && selectionStyle_ != TableViewCellSelectionStyle::None;
  Color selectedFill = selectionStyle_ == TableViewCellSelectionStyle::Gray ? kSelectedGray : kSelectedBlue;
  if (position_ == GroupPosition::Plain) {
    // A selected background view stands in for this fill. The separator comes afterwards so that
    // it stays visible on a selected row.
    if (on && !selectedBackgroundView_) canvas.fillRect(b, selectedFill);
    if (separator_ != TableViewCellSeparatorStyle::None)
      canvas.fillRect({b.x, b.maxY() - 1, b.width, 1}, separatorColor_);
  } else {
    // The rounded piece of the section this row is part of.
    Rect piece{b.x + kGroupInset, b.y, b.width - 2 * kGroupInset, b.height};
    Rect shape = piece;
    // The shape is stretched past the open end of the piece, and the clip below cuts off the
    // rounded corners there. A Top row 44 high gets a shape 60 high, of which the upper 44 show;
    // Single keeps all four corners.
    if (position_ == GroupPosition::Top) shape.height += kGroupRadius * 2;
    if (position_ == GroupPosition::Bottom) {
      shape.y -= kGroupRadius * 2;
      shape.height += kGroupRadius * 2;
    }
    if (position_ == GroupPosition::Middle) shape = {piece.x, piece.y - 20, piece.width, piece.height + 40};
    Color fill = backgroundColor().isClear() ? Color::white() : backgroundColor();
    canvas.save();
    canvas.clipRect(piece);
    if (!backgroundView_) canvas.fillRoundedRect(shape, kGroupRadius, fill);
    if (on && !selectedBackgroundView_) canvas.fillRoundedRect(shape, kGroupRadius, selectedFill);
    if (separator_ != TableViewCellSeparatorStyle::None) {
      canvas.strokeRoundedRect(shape, kGroupRadius, kGroupBorder, 1);
      // The lower edge of these shapes lies outside the clip, so the line to the next row is drawn
      // separately.
      if (position_ == GroupPosition::Top || position_ == GroupPosition::Middle)
        canvas.fillRect({piece.x, piece.maxY() - 1, piece.width, 1}, separatorColor_);
    }
    canvas.restore();
  }

  if (editing_) {
    double inset = position_ == GroupPosition::Plain ? 0 : kGroupInset;
    Rect circle{b.x + inset + 7, b.y + (b.height - 20) / 2, 20, 20};
    canvas.fillEllipse(circle, kDeleteRed);
    canvas.fillRect({circle.x + 5, circle.y + 8.5, 10, 3}, Color::white());
  }
  // The cell paints the red plate itself at the button's frame, so it follows whatever
  // layoutSubviews set.
  if (deleteButton_) canvas.fillRoundedRect(deleteButton_->frame(), 6, kDeleteRed);
}

// Over the subviews, so a background picture does not hide the arrow or the checkmark.
void TableViewCell::drawOverlay(render::Canvas& canvas) const {
  if (deleteButton_ || accessoryView_) return;
  Rect a = accessoryRect();
  if (a.width <= 0) return;
  bool on = (selected_ || isHighlighted()) && selectionStyle_ != TableViewCellSelectionStyle::None;
  // The marks are centred 2 left of the middle of the strip.
  double cx = a.x + a.width / 2 - 2, cy = a.y + a.height / 2;
  Color mark = on ? Color::white() : Color::rgb(128, 128, 128);
  switch (accessoryType_) {
    case TableViewCellAccessoryType::DisclosureIndicator:
      canvas.drawLine({cx - 3, cy - 5}, {cx + 2, cy}, mark, 2.5);
      canvas.drawLine({cx + 2, cy}, {cx - 3, cy + 5}, mark, 2.5);
      break;
    case TableViewCellAccessoryType::Checkmark: {
      Color check = on ? Color::white() : kValue1Detail;
      canvas.drawLine({cx - 6, cy}, {cx - 2, cy + 5}, check, 2.5);
      canvas.drawLine({cx - 2, cy + 5}, {cx + 6, cy - 6}, check, 2.5);
      break;
    }
    case TableViewCellAccessoryType::DetailDisclosureButton: {
      Rect circle{cx - 12, cy - 12, 24, 24};
      canvas.fillEllipse(circle, Color::rgb(36, 112, 216));
      canvas.drawLine({cx - 2, cy - 5}, {cx + 3, cy}, Color::white(), 2.5);
      canvas.drawLine({cx + 3, cy}, {cx - 2, cy + 5}, Color::white(), 2.5);
      break;
    }
    case TableViewCellAccessoryType::None: break;
  }
}

void TableViewCell::touchesBegan(const Touch& touch) {
  swiped_ = false;
  touchStart_ = touch.locationInWindow;
  if (auto t = table()) t->cellTouchBegan(*this);
}

void TableViewCell::touchesMoved(const Touch& touch) {
  if (swiped_) return;
  double dx = touch.locationInWindow.x - touchStart_.x, dy = touch.locationInWindow.y - touchStart_.y;
  // A swipe must be long and clearly sideways: 40 across and 15 down counts, 40 across and 25 down
  // does not.
  if (std::abs(dx) > kSwipeDistance && std::abs(dx) > 2 * std::abs(dy)) {
    swiped_ = true;
    if (auto t = table()) {
      // The table drops the pressed state before it hears of the swipe, and swiped_ then keeps
      // touchesEnded from also reporting a tap.
      t->cellTouchCancelled(*this);
      t->cellSwiped(*this);
    }
  }
}

void TableViewCell::touchesEnded(const Touch& touch) {
  if (swiped_) return;
  if (auto t = table()) {
    t->reportTap(touch);
    t->cellTapped(*this, touch.locationInView(this));
  }
}

void TableViewCell::touchesCancelled(const Touch& touch) {
  if (auto t = table()) t->cellTouchCancelled(*this);
}

// Tries points along the middle line of the visible part of the row and returns the first that the
// window's hit test gives to this cell and not to a control. Something covering the row makes a
// point fail too.
std::optional<Point> TableViewCell::tapPoint() const {
  Window* w = window();
  if (!w) return std::nullopt;
  Rect shown = bounds();
  if (auto t = table()) {
    // Only the part of the row inside the table's visible bounds can be touched.
    Rect visible = t->bounds();
    Point o = t->convertPointFrom({0, 0}, this);
    Rect inTable{o.x, o.y, shown.width, shown.height};
    Rect cut = inTable.intersection(visible);
    if (cut.width <= 0 || cut.height <= 0) return std::nullopt;
    // Back to cell coordinates. For a row 44 high with its upper 30 scrolled out of view, this
    // leaves y from 30 to 44, and the points are tried at 37.
    shown = {cut.x - o.x, cut.y - o.y, cut.width, cut.height};
  }
  double y = shown.y + shown.height / 2;
  // Centre first, then outwards, so a button in the middle or at one end still leaves other
  // candidates.
  for (double fx : {0.5, 0.75, 0.25, 0.9, 0.1}) {
    Point p{shown.x + shown.width * fx, y};
    auto hit = w->hitTest(convertPoint(p, nullptr));
    if (!hit || !(hit.get() == this || hit->isDescendantOf(this))) continue;
    bool onControl = false;
    for (auto v = hit; v && v.get() != this; v = v->superview())
      if (dynamic_cast<Control*>(v.get())) onControl = true;
    if (!onControl) return p;
  }
  return std::nullopt;
}

DriverActions TableViewCell::driverActions() {
  // Held weakly so the action does not keep the cell alive; it reports false when the cell is gone
  // or has no free point. The cell must already be owned by a shared_ptr.
  std::weak_ptr<TableViewCell> weak = std::static_pointer_cast<TableViewCell>(shared_from_this());
  return {{"tap", [weak](DriverInput& input, const std::string&) {
             auto self = weak.lock();
             if (!self) return false;
             auto point = self->tapPoint();
             return point && input.tapAt(*self, *point);
           }}};
}

}  // namespace platform::ui
