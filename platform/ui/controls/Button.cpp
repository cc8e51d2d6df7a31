/*
 * Draws and measures a push button whose title, colours and pictures can differ by control state.
 * Each kind of value sits in a map keyed by state bits, and lookup picks the entry for a state
 * with fallbacks. The layout comes from place, which titleRect, imageRect and draw share, so the
 * reported rectangles match the painted ones as long as they are given the same content. The
 * setters change one value and ask for a redraw; none of them resizes the button, so callers who
 * want a fitting size use sizeThatFits.
 */
#include "platform/ui/controls/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Canvas.h"
#include "platform/render/TextMeasurer.h"

namespace platform::ui {

namespace {
constexpr double kUnbounded = 100000;
const Color kRoundedTitle = Color::rgb(50, 79, 133);
const Color kSystemBlue = Color::rgb(36, 112, 216);

// Insets larger than the rectangle stop at size 0: a width of 20 with insets 15 and 10 gives 0,
// not -5. The origin still moves by the left and top insets.
Rect inset(const Rect& r, const EdgeInsets& e) {
  return {r.x + e.left, r.y + e.top, std::max(0.0, r.width - e.left - e.right),
          std::max(0.0, r.height - e.top - e.bottom)};
}

bool isSystemGlyph(ButtonType type) {
  return type == ButtonType::InfoDark || type == ButtonType::InfoLight || type == ButtonType::DetailDisclosure ||
         type == ButtonType::ContactAdd;
}

Size glyphSize(ButtonType type) {
  switch (type) {
    case ButtonType::InfoDark:
    case ButtonType::InfoLight: return {18, 19};
    case ButtonType::DetailDisclosure:
    case ButtonType::ContactAdd: return {29, 31};
    default: return {0, 0};
  }
}
}  // namespace

Button::Button(ButtonType type) : type_(type) {
  // Glyph types start at the origin with their own fixed size, so they show without the caller
  // setting a frame.
  if (isSystemGlyph(type)) {
    Size s = glyphSize(type);
    setFrame({0, 0, s.width, s.height});
  }
}

Button::Button(ButtonType type, const Rect& frame) : Control(frame), type_(type) {}

// Tries the exact combination of bits first, then single bits in the order below, then the normal
// state. With entries for Selected and Normal, a state of Highlighted and Selected yields the
// Selected one. An entry that holds a null picture or an empty string still counts as found and
// stops the search. The result points into the map, so it must not be kept across changes to it;
// null means that no entry applies.
template <class T>
const T* Button::lookup(const std::map<unsigned, T>& values, unsigned state) {
  if (auto it = values.find(state); it != values.end()) return &it->second;
  // Highlighted and selected together fall back to either one before the normal state.
  for (unsigned single : {ControlStateHighlighted, ControlStateSelected, ControlStateDisabled})
    if (state & single)
      if (auto it = values.find(single); it != values.end()) return &it->second;
  if (auto it = values.find(ControlStateNormal); it != values.end()) return &it->second;
  return nullptr;
}

// An empty title is an entry like any other: set for the highlighted state, it hides the normal
// title during a press instead of falling back to it.
void Button::setTitle(const std::string& title, unsigned state) {
  titles_[state] = title;
  setNeedsDisplay();
}

void Button::setTitleColor(const Color& color, unsigned state) {
  titleColors_[state] = color;
  setNeedsDisplay();
}

void Button::setTitleShadowColor(const Color& color, unsigned state) {
  shadowColors_[state] = color;
  setNeedsDisplay();
}

void Button::setImage(std::shared_ptr<render::Image> image, unsigned state) {
  images_[state] = std::move(image);
  setNeedsDisplay();
}

void Button::setBackgroundImage(std::shared_ptr<render::Image> image, unsigned state) {
  backgrounds_[state] = std::move(image);
  setNeedsDisplay();
}

std::string Button::titleForState(unsigned state) const {
  const std::string* t = lookup(titles_, state);
  return t ? *t : std::string();
}

// Colours set by the caller win. Without one, a rounded button turns its title white when
// highlighted, because drawSystemLook then paints the face blue.
Color Button::titleColorForState(unsigned state) const {
  if (const Color* c = lookup(titleColors_, state)) return *c;
  if (type_ == ButtonType::RoundedRect) return (state & ControlStateHighlighted) ? Color::white() : kRoundedTitle;
  return Color::white();
}

// Null both when no entry applies and when the entry found holds no picture, so callers need just
// one check.
std::shared_ptr<render::Image> Button::imageForState(unsigned state) const {
  const auto* i = lookup(images_, state);
  return i ? *i : nullptr;
}

std::shared_ptr<render::Image> Button::backgroundImageForState(unsigned state) const {
  const auto* i = lookup(backgrounds_, state);
  return i ? *i : nullptr;
}

void Button::setTitleFont(render::Font font) {
  titleFont_ = std::move(font);
  setNeedsDisplay();
}

void Button::setTitleShadowOffset(Size offset) {
  titleShadowOffset_ = offset;
  setNeedsDisplay();
}

void Button::setTitleLineBreakMode(render::LineBreakMode mode) {
  titleLineBreakMode_ = mode;
  setNeedsDisplay();
}

void Button::setContentEdgeInsets(EdgeInsets insets) {
  contentInsets_ = insets;
  setNeedsDisplay();
}

void Button::setTitleEdgeInsets(EdgeInsets insets) {
  titleInsets_ = insets;
  setNeedsDisplay();
}

void Button::setImageEdgeInsets(EdgeInsets insets) {
  imageInsets_ = insets;
  setNeedsDisplay();
}

void Button::setContentHorizontalAlignment(ContentHorizontalAlignment alignment) {
  horizontal_ = alignment;
  setNeedsDisplay();
}

void Button::setContentVerticalAlignment(ContentVerticalAlignment alignment) {
  vertical_ = alignment;
  setNeedsDisplay();
}

Size Button::titleSize(double maxWidth) const {
  std::string title = currentTitle();
  if (title.empty()) return {0, 0};
  // A maxWidth of 0 or less means no limit. The title is measured as a single line, so long text
  // makes the button wider, never taller.
  return render::TextMeasurer::sizeWithFont(title, titleFont_, {maxWidth > 0 ? maxWidth : kUnbounded, kUnbounded},
                                           titleLineBreakMode_, 1);
}

// Picture and title side by side, placed as a group by the content alignment; each then
// moved by its own insets.
namespace {
struct Placement {
  Rect image, title;
};
}  // namespace

// Works in the coordinates of the content rectangle and does not look at the button itself, so a
// change here moves the drawing and the reported rectangles together.
static Placement place(Size imageSize, Size titleSizeFull, const Rect& content,
                       ContentHorizontalAlignment h, ContentVerticalAlignment v, const EdgeInsets& imageInsets,
                       const EdgeInsets& titleInsets) {
  // The picture keeps its full width and the title gets what is left. In content 100 wide, a
  // picture of 30 and a title of 90 leave 70 for the title. A title of 40 makes a group of 70,
  // which starts at 15 when centred.
  double titleWidth = std::min(titleSizeFull.width, std::max(0.0, content.width - imageSize.width));
  double total = imageSize.width + titleWidth;
  double x = content.x;
  if (h == ContentHorizontalAlignment::Center) x = content.x + (content.width - total) / 2;
  if (h == ContentHorizontalAlignment::Right) x = content.maxX() - total;
  auto top = [&](double height) {
    switch (v) {
      case ContentVerticalAlignment::Top: return content.y;
      case ContentVerticalAlignment::Bottom: return content.maxY() - height;
      // Fill behaves as Top here: nothing is stretched in height.
      case ContentVerticalAlignment::Fill: return content.y;
      default: return content.y + (content.height - height) / 2;
    }
  };
  Placement p;
  p.image = {x, top(imageSize.height), imageSize.width, imageSize.height};
  p.title = {x + imageSize.width, top(titleSizeFull.height), titleWidth, titleSizeFull.height};
  // Without a picture the title's rectangle spans the content. draw aligns text left inside it, so
  // this widens the rectangle without moving the text.
  if (h == ContentHorizontalAlignment::Fill && imageSize.width == 0) p.title.width = content.width;
  // These insets shift and do not shrink: left 10 and right 4 move the picture 6 to the right, and
  // equal values on both sides cancel out.
  p.image = p.image.offsetBy(imageInsets.left - imageInsets.right, imageInsets.top - imageInsets.bottom);
  p.title = p.title.offsetBy(titleInsets.left - titleInsets.right, titleInsets.top - titleInsets.bottom);
  return p;
}

Rect Button::titleRect() const {
  Rect content = inset(bounds(), contentInsets_);
  auto image = currentImage();
  Size is = image ? image->size() : Size{0, 0};
  return place(is, titleSize(0), content, horizontal_, vertical_, imageInsets_, titleInsets_).title;
}

Rect Button::imageRect() const {
  Rect content = inset(bounds(), contentInsets_);
  auto image = currentImage();
  Size is = image ? image->size() : Size{0, 0};
  return place(is, titleSize(0), content, horizontal_, vertical_, imageInsets_, titleInsets_).image;
}

// The proposed size is ignored, and title and picture insets do not count since they only shift. A
// background picture sets a minimum size. For a rounded button with a 60 by 18 title and no
// insets, the result is 84 by 37: 60 + 24, and 18 + 12 raised to 37.
Size Button::sizeThatFits(Size size) const {
  if (isSystemGlyph(type_)) return glyphSize(type_);
  auto image = currentImage();
  Size is = image ? image->size() : Size{0, 0};
  Size ts = titleSize(0);
  Size s{is.width + ts.width + contentInsets_.left + contentInsets_.right,
         std::max(is.height, ts.height) + contentInsets_.top + contentInsets_.bottom};
  if (auto bg = currentBackgroundImage()) {
    s.width = std::max(s.width, bg->size().width);
    s.height = std::max(s.height, bg->size().height);
  }
  if (type_ == ButtonType::RoundedRect) {
    s.width += 24;
    s.height = std::max(s.height + 12, 37.0);
  }
  return s;
}

void Button::drawSystemLook(render::Canvas& canvas) const {
  Rect b = bounds();
  bool down = isHighlighted();
  if (type_ == ButtonType::RoundedRect) {
    // draw has already painted the background picture by now, and the rounded face would cover it.
    if (currentBackgroundImage()) return;
    canvas.fillRoundedRect(b, 9, down ? kSystemBlue : Color::white());
    canvas.strokeRoundedRect(b, 9, Color::rgb(150, 150, 150), 1);
    return;
  }
  Size g = glyphSize(type_);
  // The circle is smaller than the glyph's nominal size: 18 - 2 = 16 for the info types, 29 - 6 =
  // 23 for the other two. It is centred in the bounds, so a larger frame adds room around it
  // without scaling it.
  double d = std::min(g.width, g.height) - (type_ == ButtonType::InfoDark || type_ == ButtonType::InfoLight ? 2 : 6);
  Rect circle{b.x + (b.width - d) / 2, b.y + (b.height - d) / 2, d, d};
  Color fill = type_ == ButtonType::InfoLight ? Color::white() : type_ == ButtonType::InfoDark ? Color::rgb(90, 90, 90) : kSystemBlue;
  if (down) fill = Color{fill.r * 0.7, fill.g * 0.7, fill.b * 0.7, 1};
  Color mark = type_ == ButtonType::InfoLight ? Color::rgb(90, 90, 90) : Color::white();
  canvas.fillEllipse(circle, fill);
  Point c{circle.x + d / 2, circle.y + d / 2};
  switch (type_) {
    case ButtonType::InfoDark:
    case ButtonType::InfoLight:
      canvas.fillEllipse({c.x - 1.2, circle.y + d * 0.2, 2.4, 2.4}, mark);
      canvas.drawLine({c.x, circle.y + d * 0.42}, {c.x, circle.y + d * 0.8}, mark, 2.2);
      break;
    case ButtonType::DetailDisclosure:
      // Two strokes that meet at the right, 3 units past the centre, form the arrow.
      canvas.drawLine({c.x - 2, c.y - 5}, {c.x + 3, c.y}, mark, 2.5);
      canvas.drawLine({c.x + 3, c.y}, {c.x - 2, c.y + 5}, mark, 2.5);
      break;
    case ButtonType::ContactAdd:
      canvas.drawLine({c.x - 6, c.y}, {c.x + 6, c.y}, mark, 2.5);
      canvas.drawLine({c.x, c.y - 6}, {c.x, c.y + 6}, mark, 2.5);
      break;
    default: break;
  }
}

void Button::draw(render::Canvas& canvas) const {
  Rect b = bounds();
  unsigned s = state();
  bool dim = !isEnabled() && !lookup(backgrounds_, ControlStateDisabled) && !lookup(images_, ControlStateDisabled);
  if (dim) {
    canvas.save();
    canvas.setAlpha(0.4);
  }
  // Painted from back to front: background, system look, picture, then title, so the order of
  // these calls matters.
  if (auto bg = backgroundImageForState(s)) canvas.drawImage(*bg, b);
  drawSystemLook(canvas);
  auto image = imageForState(s);
  Size is = image ? image->size() : Size{0, 0};
  Rect content = inset(b, contentInsets_);
  Placement p = place(is, titleSize(0), content, horizontal_, vertical_, imageInsets_, titleInsets_);
  if (image) canvas.drawImage(*image, p.image);
  std::string title = titleForState(s);
  if (!title.empty()) {
    // The shadow goes under the title, so it is drawn first; with no entry or a clear colour it is
    // skipped.
    if (const Color* shadow = lookup(shadowColors_, s); shadow && !shadow->isClear())
      canvas.drawText(title, p.title.offsetBy(titleShadowOffset_.width, titleShadowOffset_.height), titleFont_, *shadow,
                      render::TextAlignment::Left, titleLineBreakMode_, 1);
    canvas.drawText(title, p.title, titleFont_, titleColorForState(s), render::TextAlignment::Left, titleLineBreakMode_, 1);
  }
  if (dim) canvas.restore();
}

std::string Button::displayedText() const {
  std::string title = currentTitle();
  // An empty title for the current state counts as none, so the search moves on to the picture's
  // name.
  if (!title.empty()) return title;
  if (auto image = currentImage()) return image->name();
  // A button drawn only by its background picture is known by that picture.
  if (auto background = currentBackgroundImage()) return background->name();
  return {};
}

}  // namespace platform::ui
