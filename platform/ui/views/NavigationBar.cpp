/*
 * Keeps a stack of navigation items and shows the top one as a back button, side items and a
 * title. Pushing, popping, replacing or editing an item asks for a layout, and layoutSubviews()
 * then takes out the views it placed before and places them anew from the current top item. Side
 * items go first because they fix the left and right edges between which the title must fit. The
 * background is painted separately in draw(). The bar must already be owned by a shared_ptr when
 * items are added, or their change handlers cannot reach it.
 */
#include "platform/ui/views/NavigationBar.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "platform/foundation/Utf8.h"
#include "platform/render/Canvas.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/controls/BarItemButton.h"
#include "platform/ui/views/Screen.h"

namespace platform::ui {

namespace {
constexpr double kMargin = 5;
const Color kDefaultTint = Color::rgb(109, 132, 162);
const Color kBlackTint = Color::rgb(28, 28, 28);
const char* kDefaultBackTitle = "返回";

// A bar-style gradient from a lighter top to the colour at the bottom.
void fillGradient(render::Canvas& canvas, const Rect& r, const Color& base, double alpha) {
  cairo_t* cr = canvas.context();
  cairo_pattern_t* p = cairo_pattern_create_linear(0, r.y, 0, r.maxY());
  // Moves a channel 35% of the way to full: 0 becomes 0.35, 0.5 becomes 0.675 and 1 stays 1.
  auto lift = [](double v) { return std::min(1.0, v + (1 - v) * 0.35); };
  // Painting goes straight to the cairo context, so the canvas alpha is multiplied in by hand.
  double a = base.a * alpha * canvas.alpha();
  cairo_pattern_add_color_stop_rgba(p, 0, lift(base.r), lift(base.g), lift(base.b), a);
  cairo_pattern_add_color_stop_rgba(p, 0.5, base.r, base.g, base.b, a);
  cairo_pattern_add_color_stop_rgba(p, 1, base.r * 0.85, base.g * 0.85, base.b * 0.85, a);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  // Releases this function's reference; cairo_set_source took one of its own.
  cairo_pattern_destroy(p);
}
}  // namespace

NavigationBar::NavigationBar() : NavigationBar(Rect{0, 0, Screen::kWidth, kHeight}) {}
NavigationBar::NavigationBar(const Rect& frame) : View(frame) { setAutoresizingMask(AutoresizingFlexibleWidth); }

NavigationBar::~NavigationBar() {
  // Items are shared and may outlive the bar, so they should not keep its handler.
  for (auto& item : items_) item->setChangeHandler({});
}

void NavigationBar::setBarStyle(BarStyle style) {
  barStyle_ = style;
  // Buttons take their style during layout, so a redraw alone would leave them with the old look.
  setNeedsLayout();
}

void NavigationBar::setTranslucent(bool translucent) {
  translucent_ = translucent;
  setNeedsDisplay();
}

void NavigationBar::setTintColor(std::optional<Color> tint) {
  tint_ = tint;
  setNeedsLayout();
}

void NavigationBar::setBackgroundImage(std::shared_ptr<render::Image> image) {
  backgroundImage_ = std::move(image);
  setNeedsDisplay();
}

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
  return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

void NavigationBar::watch(const std::shared_ptr<NavigationItem>& item) {
  // A weak reference lets an item outlive the bar: its handler then does nothing.
  std::weak_ptr<View> weak = weak_from_this();
  item->setChangeHandler([weak] {
    if (auto bar = weak.lock()) static_cast<NavigationBar*>(bar.get())->itemsChanged();
  });
}

void NavigationBar::itemsChanged() { setNeedsLayout(); }

void NavigationBar::pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated) {
  if (!item) return;
  watch(item);
  items_.push_back(std::move(item));
  itemsChanged();
}

std::shared_ptr<NavigationItem> NavigationBar::popNavigationItem(bool animated) {
  if (items_.empty()) return nullptr;
  auto item = items_.back();
  items_.pop_back();
  // The caller may go on editing the popped item, which no longer concerns this bar.
  item->setChangeHandler({});
  itemsChanged();
  return item;
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated) {
  // Old handlers are cleared before the new items are watched, so an item in both lists ends up
  // watched.
  for (auto& item : items_) item->setChangeHandler({});
  items_ = std::move(items);
  for (auto& item : items_) watch(item);
  itemsChanged();
}

std::shared_ptr<BarItemButton> NavigationBar::backButton() const {
  // The button object is kept between layouts, so being a child of the bar is what tells whether
  // it is in use now.
  return (backButton_ && backButton_->superview().get() == this) ? backButton_ : nullptr;
}

void NavigationBar::layoutSubviews() {
  for (auto& v : placed_)
    if (v->superview().get() == this) v->removeFromSuperview();
  placed_.clear();
  auto top = topItem();
  if (!top) return;
  double w = frame().width, h = frame().height;
  // Keeps the view's size and centres it vertically on a whole point: 30 high in a bar of 44 gives
  // y 7.
  auto place = [&](const std::shared_ptr<View>& v, double x) {
    Size s = v->frame().size();
    v->setFrame({x, std::round((h - s.height) / 2), s.width, s.height});
    addSubview(v);
    placed_.push_back(v);
  };
  auto look = [&](const std::shared_ptr<View>& v) {
    // Custom views that are not a BarItemButton keep their own look.
    if (auto* b = dynamic_cast<BarItemButton*>(v.get())) b->setBarLook(BarKind::NavigationBar, barStyle_, tint_);
  };

  double left = kMargin;
  auto back = backItem();
  // Left items take the back button's place unless the top item says they supplement it.
  if (back && !top->hidesBackButton() && (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton())) {
    // The title comes from the item below the top one; its back item wins over its own title, even
    // when that back item's title is empty.
    std::string title = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
    // Counts code points, not bytes: eight Chinese characters take 24 bytes in UTF-8 and still
    // fit.
    if (title.empty() || codePointCount(title) > 8) title = kDefaultBackTitle;
    // Created once, so the target is added once; backAction_ is read at tap time and may change
    // later.
    if (!backButton_) {
      backButton_ = std::make_shared<BarItemButton>(BarItemButton::Shape::Back);
      std::weak_ptr<View> weak = weak_from_this();
      backButton_->addTarget(ControlEventTouchUpInside, [weak](Control&) {
        auto bar = std::static_pointer_cast<NavigationBar>(weak.lock());
        if (bar && bar->backAction_) bar->backAction_();
      });
    }
    backButton_->setTitle(title);
    look(backButton_);
    Size s = backButton_->sizeThatFits({});
    // Long titles are capped at 110 wide. A button 60 wide at x 5 moves the left edge to 5 + 60 +
    // 5 = 70.
    backButton_->setFrame({0, 0, std::min(s.width, 110.0), 30});
    place(backButton_, left);
    left += backButton_->frame().width + kMargin;
  }
  for (const auto& item : top->leftBarButtonItems()) {
    if (item->isSpace()) {
      // Fixed spaces shift the edge by their width; flexible ones take no room here.
      if (!item->isFlexibleSpace()) left += item->width();
      continue;
    }
    auto v = item->view(BarKind::NavigationBar);
    if (!v) continue;
    look(v);
    place(v, left);
    // Custom views get no margin after them, so neighbours touch.
    left += v->frame().width + (item->customView() ? 0 : kMargin);
  }
  double right = w - kMargin;
  // Works inward from the right edge, so the first item ends up outermost. The edge moves by the
  // view's width before placing, since x is the view's left side.
  for (const auto& item : top->rightBarButtonItems()) {
    if (item->isSpace()) {
      if (!item->isFlexibleSpace()) right -= item->width();
      continue;
    }
    auto v = item->view(BarKind::NavigationBar);
    if (!v) continue;
    look(v);
    right -= v->frame().width;
    place(v, right);
    if (!item->customView()) right -= kMargin;
  }

  // The title sits in the middle of the bar when the items leave room, else between them.
  if (auto tv = top->titleView()) {
    Size s = tv->frame().size();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. A view too wide for the gap starts at the left edge and keeps its width.
    double x = std::clamp((w - s.width) / 2, left, std::max(left, right - s.width));
    place(tv, x);
    return;
  }
  if (top->title().empty()) return;
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::boldSystemFontOfSize(20));
    titleLabel_->setShadowColor(Color{0, 0, 0, 0.5});
    titleLabel_->setShadowOffset({0, -1});
    titleLabel_->setTextAlignment(TextAlignment::Center);
  }
  titleLabel_->setTextColor(Color::white());
  titleLabel_->setText(top->title());
  double textWidth = titleLabel_->sizeThatFits({}).width;
  // With edges 70 and 315 the room is 315 - 70 - 10 = 235. In a bar 320 wide, a text of 260 is cut
  // to 235 and its centred x of 42.5 is clamped to 75, while a text of 100 stays centred at 110.
  double space = std::max(0.0, right - left - kMargin * 2);
  double width = std::min(textWidth, space);
  double x = std::clamp((w - width) / 2, left + kMargin, std::max(left + kMargin, right - kMargin - width));
  titleLabel_->setFrame({x, 0, width, h});
  addSubview(titleLabel_);
  placed_.push_back(titleLabel_);
}

void NavigationBar::draw(render::Canvas& canvas) const {
  Rect b = bounds();
  if (backgroundImage_) {
    // A background image replaces the gradient, the tint and the bottom line alike.
    canvas.drawImage(*backgroundImage_, b);
    return;
  }
  // An explicit tint wins over the bar style.
  Color base = tint_ ? *tint_ : (barStyle_ == BarStyle::Default ? kDefaultTint : kBlackTint);
  fillGradient(canvas, b, base, isTranslucent() ? 0.6 : 1);
  canvas.fillRect({b.x, b.maxY() - 1, b.width, 1}, Color{0, 0, 0, 0.35});
}

}  // namespace platform::ui
