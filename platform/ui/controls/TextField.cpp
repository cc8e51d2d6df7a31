/*
 * Keeps a UTF-8 string with an insertion point counted in bytes, and turns keys, touches and focus
 * changes into edits, delegate calls and control events. Typing and deleting pass through one
 * private step that lets the delegate refuse before the text changes; the caller then moves the
 * insertion point. Keys are refused until the field has become first responder. Text that an input
 * method is still composing is held apart and joined to the rest only for drawing.
 */
#include "platform/ui/controls/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Canvas.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {

namespace {
// Measuring must not be limited by the field's width: drawing needs the full width of the text to
// know how far it overflows.
constexpr double kUnbounded = 100000;
constexpr double kClearButtonSize = 19;
const Color kPlaceholderColor{0.7, 0.7, 0.7, 1};

// Where char is signed, bytes from 0x80 up are negative; the cast gives the test their real value.
bool isContinuation(char c) { return isUtf8Continuation(static_cast<unsigned char>(c)); }

// The start of the code point before byte `at` (0 at the start).
std::size_t previousCodePoint(const std::string& text, std::size_t at) {
  if (at == 0) return 0;
  // In "aé" (3 bytes), from 3: byte 2 is a continuation, byte 1 is not, so the answer is 1.
  std::size_t i = at - 1;
  while (i > 0 && isContinuation(text[i])) --i;
  return i;
}

// The byte after the code point that starts at `at`.
std::size_t nextCodePoint(const std::string& text, std::size_t at) {
  if (at >= text.size()) return text.size();
  // In "aé", from 1: byte 2 is a continuation, so the answer is 3, the end of the text.
  std::size_t i = at + 1;
  while (i < text.size() && isContinuation(text[i])) ++i;
  return i;
}
}  // namespace

TextField::TextField() = default;
TextField::TextField(const Rect& frame) : Control(frame) {}

void TextField::setText(std::string text) {
  text_ = std::move(text);
  // The old byte offset could lie past the end of the new text or inside one of its characters, so
  // typing restarts at the end.
  caret_ = text_.size();
  marked_.clear();
  setNeedsDisplay();
}

void TextField::setPlaceholder(std::string placeholder) {
  placeholder_ = std::move(placeholder);
  setNeedsDisplay();
}

void TextField::setFont(render::Font font) {
  font_ = std::move(font);
  setNeedsDisplay();
}

void TextField::setTextColor(const Color& color) {
  textColor_ = color;
  setNeedsDisplay();
}

void TextField::setTextAlignment(render::TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style) {
  borderStyle_ = style;
  setNeedsDisplay();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
  clearButtonMode_ = mode;
  setNeedsDisplay();
}

// Changes only what is shown: text_ keeps the real characters, and shownText makes the dots anew
// each time.
void TextField::setSecureTextEntry(bool secure) {
  secure_ = secure;
  setNeedsDisplay();
}

bool TextField::becomeFirstResponder() {
  // A field already editing answers true without asking the delegate or sending the begin events a
  // second time.
  if (editing_) return true;
  Window* win = window();
  if (!win || !isEnabled()) return false;
  auto self = std::static_pointer_cast<TextField>(shared_from_this());
  if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
  // The delegate and the window can both still refuse up to here, so nothing in the field has
  // changed yet.
  if (!win->makeFirstResponder(self)) return false;
  editing_ = true;
  // This emptying is silent: neither the delegate's clear question nor an editing-changed event
  // goes out.
  if (clearsOnBeginEditing_) text_.clear();
  caret_ = text_.size();
  marked_.clear();
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidBegin);
  setNeedsDisplay();
  return true;
}

bool TextField::resignFirstResponder() {
  if (!editing_) return true;
  if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
  // The delegate or an action may drop the last owner of the field; this reference keeps it alive
  // until the method returns.
  auto self = weak_from_this().lock();
  // Set before anyone is told, so a nested call to resign returns at once instead of ending the
  // editing twice.
  editing_ = false;
  marked_.clear();
  if (Window* win = window()) win->firstResponderResigned(this);
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidEnd);
  setNeedsDisplay();
  return true;
}

void TextField::didMoveToWindow() {
  // Taken off the screen: editing ends without asking.
  if (editing_ && !window()) {
    editing_ = false;
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
  }
}

// `newText` is the whole resulting text; `range` and `replacement` only describe the edit to the
// delegate. On false the text is unchanged and the caller must leave the insertion point alone.
bool TextField::replace(TextRange range, const std::string& replacement, std::string newText) {
  if (auto d = delegate(); d && !d->textFieldShouldChangeCharacters(*this, range, replacement)) return false;
  text_ = std::move(newText);
  sendActionsForControlEvents(ControlEventEditingChanged);
  setNeedsDisplay();
  return true;
}

bool TextField::insertText(const std::string& text) {
  if (!editing_ || text.empty()) return false;
  // Composition ends here even when the delegate then refuses the insertion.
  marked_.clear();
  // A handler of the changed event may have shortened the text, so the stored offset is limited to
  // the present size before any substr.
  std::size_t at = std::min(caret_, text_.size());
  // Length 0 marks a pure insertion. With "éb" and the insertion point at byte 2, inserting "x"
  // reports {1, 0} and moves the point to byte 3.
  if (!replace({utf16Length(text_.substr(0, at)), 0}, text, text_.substr(0, at) + text + text_.substr(at))) return false;
  caret_ = at + text.size();
  return true;
}

bool TextField::deleteBackward() {
  std::size_t at = std::min(caret_, text_.size());
  if (!editing_ || at == 0) return false;
  std::size_t from = previousCodePoint(text_, at);
  // Bytes and UTF-16 units differ: deleting a four-byte character after "a" goes from byte 5 to
  // byte 1 and reports {1, 2}.
  std::size_t units = utf16Length(text_.substr(from, at - from));
  if (!replace({utf16Length(text_.substr(0, from)), units}, "", text_.substr(0, from) + text_.substr(at))) return false;
  caret_ = from;
  return true;
}

bool TextField::moveInsertionPoint(int characters) {
  if (!editing_ || characters == 0) return false;
  std::size_t at = std::min(caret_, text_.size());
  // Only one of the two loops runs, depending on the sign. Steps past either end stay at that end.
  for (int i = 0; i < characters; ++i) at = nextCodePoint(text_, at);
  for (int i = 0; i > characters; --i) at = previousCodePoint(text_, at);
  // At an edge the key is not taken, and nothing is redrawn.
  if (at == caret_) return false;
  caret_ = at;
  setNeedsDisplay();
  return true;
}

bool TextField::setMarkedText(const std::string& text) {
  if (!editing_) return false;
  // Each call replaces the whole composed text, and an empty one removes it. The text proper, the
  // delegate and the events are not involved.
  marked_ = text;
  setNeedsDisplay();
  return true;
}

bool TextField::returnKeyPressed() {
  if (!editing_) return false;
  auto self = weak_from_this().lock();
  bool proceed = true;
  if (auto d = delegate()) proceed = d->textFieldShouldReturn(*this);
  // Return ends editing only if the delegate agrees and somebody listens for this event; otherwise
  // the field goes on editing.
  if (proceed && hasActions(ControlEventEditingDidEndOnExit)) {
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    resignFirstResponder();
  }
  // The key counts as taken even when the delegate said no.
  return true;
}

bool TextField::clear() {
  if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
  // The delegate has been asked by now, but an empty text sends no changed event.
  if (text_.empty()) return true;
  text_.clear();
  caret_ = 0;
  sendActionsForControlEvents(ControlEventEditingChanged);
  setNeedsDisplay();
  return true;
}

bool TextField::isClearButtonVisible() const {
  // With no text the button is hidden in every mode, Always included.
  if (text_.empty()) return false;
  switch (clearButtonMode_) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::Always: return true;
    case TextFieldViewMode::WhileEditing: return editing_;
    case TextFieldViewMode::UnlessEditing: return !editing_;
  }
  return false;
}

Rect TextField::clearButtonRect() const {
  Rect b = bounds();
  // Bounds of 200 by 31 at the origin put the button at x 175 (200 - 19 - 6) and y 6.
  return {b.maxX() - kClearButtonSize - 6, b.y + (b.height - kClearButtonSize) / 2, kClearButtonSize, kClearButtonSize};
}

Rect TextField::textRect() const {
  Rect b = bounds();
  double left = borderStyle_ == TextBorderStyle::None ? 0 : 8;
  double right = borderStyle_ == TextBorderStyle::None ? 0 : 8;
  // The button, its margin of 6 and a gap of 4 take 29 on the right, border or not. A bordered
  // field 200 wide keeps 163 for text.
  if (isClearButtonVisible()) right = kClearButtonSize + 10;
  return {b.x + left, b.y, std::max(0.0, b.width - left - right), b.height};
}

void TextField::beganTracking(const Touch& touch) {
  touchOnClearButton_ = isClearButtonVisible() && clearButtonRect().contains(touch.locationInView(this));
}

void TextField::endedTracking(const Touch& touch, bool inside) {
  if (!inside) return;
  // Clearing needs the touch to begin and end on the button. A finger that slides from it to
  // elsewhere in the field starts editing instead.
  if (touchOnClearButton_ && clearButtonRect().contains(touch.locationInView(this))) {
    clear();
    return;
  }
  becomeFirstResponder();
}

std::string TextField::shownText(const std::string& text) const {
  if (!secure_) return text;
  std::string dots;
  // One dot per code point, so pieces cut at code point boundaries give as many dots as the whole;
  // draw relies on this when it joins them.
  for (std::size_t i = 0, n = codePointCount(text); i < n; ++i) dots += "\u25CF";
  return dots;
}

std::string TextField::displayedText() const { return text_.empty() ? placeholder_ : shownText(text_); }

void TextField::draw(render::Canvas& canvas) const {
  Rect b = bounds();
  switch (borderStyle_) {
    case TextBorderStyle::None: break;
    case TextBorderStyle::Line: canvas.strokeRect(b, Color::black(), 1); break;
    case TextBorderStyle::Bezel:
      canvas.fillRect(b, Color::white());
      canvas.strokeRect(b, Color::rgb(120, 120, 120), 1);
      break;
    case TextBorderStyle::RoundedRect:
      canvas.fillRoundedRect(b, 6, Color::white());
      canvas.strokeRoundedRect(b, 6, Color::rgb(160, 160, 160), 1);
      break;
  }
  Rect area = textRect();
  const std::size_t at = std::min(caret_, text_.size());
  // While an input method composes, its text stands at the insertion point, underlined.
  const std::string before = shownText(text_.substr(0, at));
  const std::string composed = before + shownText(marked_);
  const std::string all = composed + shownText(text_.substr(at));
  // Composed text counts, so the placeholder goes away as soon as composition starts.
  bool empty = all.empty();
  std::string shown = empty ? placeholder_ : all;
  double line = render::TextMeasurer::lineHeight(font_);
  Rect box{area.x, area.y + std::floor((area.height - line) / 2), area.width, line};
  if (!shown.empty())
    canvas.drawText(shown, box, font_, empty ? kPlaceholderColor : textColor_, alignment_,
                    render::LineBreakMode::TruncateHead, 1);
  auto widthOf = [&](const std::string& text) {
    if (text.empty()) return 0.0;
    Size s = render::TextMeasurer::sizeWithFont(text, font_, {kUnbounded, kUnbounded}, render::LineBreakMode::Clip, 1);
    return s.width;
  };
  if (editing_) {
    // Capped at the area's width, so a text too wide starts at the left edge whatever the
    // alignment.
    double total = std::min(widthOf(all), area.width);
    double start = area.x;
    if (alignment_ == render::TextAlignment::Center) start = area.x + (area.width - total) / 2;
    else if (alignment_ == render::TextAlignment::Right) start = area.maxX() - total;
    // A text wider than the field shows its end, so positions count from the right edge.
    double overflow = std::max(0.0, widthOf(all) - area.width);
    // With an area 100 wide at x 0 and a text of 130, the overflow is 30: a prefix of 130 lands at
    // 100, one of 20 would land at -10 and is held at 0.
    auto xAt = [&](const std::string& prefix) {
      return std::clamp(start + widthOf(prefix) - overflow, area.x, area.maxX());
    };
    if (!marked_.empty()) {
      double from = xAt(before), to = xAt(composed);
      canvas.fillRect({from, box.maxY() - 1, std::max(0.0, to - from), 1}, textColor_);
    }
    // The insertion bar stands after the composed text, not before it.
    canvas.fillRect({xAt(composed), box.y + 1, 2, std::max(0.0, line - 2)}, Color::rgb(66, 107, 242));
  }
  if (isClearButtonVisible()) {
    Rect c = clearButtonRect();
    canvas.fillEllipse(c, Color::rgb(178, 178, 178));
    double m = 6;
    canvas.drawLine({c.x + m, c.y + m}, {c.maxX() - m, c.maxY() - m}, Color::white(), 1.8);
    canvas.drawLine({c.maxX() - m, c.y + m}, {c.x + m, c.maxY() - m}, Color::white(), 1.8);
  }
}

DriverActions TextField::driverActions() {
  DriverActions actions = Control::driverActions();
  // Weak, so that a kept action does not keep the field alive; once the field is gone the action
  // answers false.
  std::weak_ptr<TextField> weak = std::static_pointer_cast<TextField>(shared_from_this());
  actions.push_back({"type", [weak](DriverInput& input, const std::string& text) {
                       auto self = weak.lock();
                       if (!self) return false;
                       if (!self->isFirstResponder() && !input.tap(*self)) return false;
                       // The tap may succeed while the delegate or the window refuses editing;
                       // without this check the text could go to another field.
                       if (!self->isFirstResponder()) return false;
                       return input.typeText(text);
                     }});
  actions.push_back({"clear", [weak](DriverInput& input, const std::string&) {
                       auto self = weak.lock();
                       if (!self) return false;
                       // Runs the clear action directly rather than by touch, so it works while
                       // the button is hidden.
                       bool cleared = self->clear();
                       input.settle();
                       return cleared;
                     }});
  return actions;
}

}  // namespace platform::ui
