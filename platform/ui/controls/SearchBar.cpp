#include "platform/ui/controls/SearchBar.h"

#include <algorithm>

#include "platform/render/Canvas.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"

namespace platform::ui {

namespace {
constexpr double kFieldHeight = 31;
constexpr double kMargin = 6;
const Color kDefaultTint = Color::rgb(176, 188, 205);
}  // namespace

// Passes the field's events on to the bar's delegate.
class SearchBar::FieldDelegate : public TextFieldDelegate {
 public:
  explicit FieldDelegate(SearchBar* bar) : bar_(bar) {}
  void detach() { bar_ = nullptr; }
  SearchBar* bar() const { return bar_; }
  bool textFieldShouldBeginEditing(TextField&) override {
    auto d = bar_ ? bar_->delegate() : nullptr;
    return !d || d->searchBarShouldBeginEditing(*bar_);
  }
  void textFieldDidBeginEditing(TextField&) override {
    if (auto d = bar_ ? bar_->delegate() : nullptr) d->searchBarTextDidBeginEditing(*bar_);
  }
  void textFieldDidEndEditing(TextField&) override {
    if (auto d = bar_ ? bar_->delegate() : nullptr) d->searchBarTextDidEndEditing(*bar_);
  }
  bool textFieldShouldReturn(TextField&) override {
    if (auto d = bar_ ? bar_->delegate() : nullptr) d->searchBarSearchButtonClicked(*bar_);
    return false;  // the delegate decides whether the keyboard goes
  }

 private:
  SearchBar* bar_;
};

SearchBar::SearchBar() : SearchBar(Rect{0, 0, 320, kHeight}) {}

SearchBar::SearchBar(const Rect& frame) : View(frame) { build(); }

SearchBar::~SearchBar() { fieldDelegate_->detach(); }

void SearchBar::build() {
  field_ = std::make_shared<TextField>();
  field_->setBorderStyle(TextBorderStyle::RoundedRect);
  field_->setReturnKeyType(ReturnKeyType::Search);
  field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
  field_->setAutocorrectionType(TextAutocorrectionType::No);
  field_->setAutocapitalizationType(TextAutocapitalizationType::None);
  field_->setFont(render::Font::systemFontOfSize(15));
  fieldDelegate_ = std::make_shared<FieldDelegate>(this);
  field_->setDelegate(fieldDelegate_);
  // The field and the button may outlive the bar (a touch in flight holds them): they reach it
  // through the field delegate, which forgets the bar when it goes.
  std::weak_ptr<FieldDelegate> link = fieldDelegate_;
  field_->addTarget(ControlEventEditingChanged, [link](Control& c) {
    auto fd = link.lock();
    SearchBar* bar = fd ? fd->bar() : nullptr;
    if (auto d = bar ? bar->delegate() : nullptr) d->searchBarTextDidChange(*bar, static_cast<TextField&>(c).text());
  });
  addSubview(field_);

  cancel_ = std::make_shared<Button>(ButtonType::Custom);
  cancel_->setTitle("取消");
  cancel_->setTitleColor(Color::white());
  cancel_->setTitleFont(render::Font::boldSystemFontOfSize(13));
  cancel_->setHidden(true);
  cancel_->addTarget(ControlEventTouchUpInside, [link](Control&) {
    auto fd = link.lock();
    SearchBar* bar = fd ? fd->bar() : nullptr;
    if (auto d = bar ? bar->delegate() : nullptr) d->searchBarCancelButtonClicked(*bar);
  });
  addSubview(cancel_);
}

const std::string& SearchBar::text() const { return field_->text(); }
void SearchBar::setText(std::string text) { field_->setText(std::move(text)); }
const std::string& SearchBar::placeholder() const { return field_->placeholder(); }
void SearchBar::setPlaceholder(std::string placeholder) { field_->setPlaceholder(std::move(placeholder)); }

void SearchBar::setShowsCancelButton(bool shows, bool animated) {
  if (shows == showsCancel_) return;
  showsCancel_ = shows;
  if (animated) {
    Animator::shared().begin("SearchBar.cancelButton");
    Animator::shared().setDuration(0.2);
  }
  cancel_->setHidden(!shows);
  layoutSubviews();
  if (animated) Animator::shared().commit();
}

void SearchBar::setCancelButtonTitle(std::string title) {
  cancel_->setTitle(title);
  setNeedsLayout();
}

void SearchBar::setTintColor(std::optional<Color> color) {
  tint_ = color;
  setNeedsDisplay();
}

void SearchBar::setBackgroundHidden(bool hidden) {
  backgroundHidden_ = hidden;
  setNeedsDisplay();
}

bool SearchBar::becomeFirstResponder() { return field_->becomeFirstResponder(); }
bool SearchBar::resignFirstResponder() { return field_->resignFirstResponder(); }
bool SearchBar::isFirstResponder() const { return field_->isFirstResponder(); }

void SearchBar::layoutSubviews() {
  Rect b = bounds();
  double right = b.width - kMargin;
  if (showsCancel_) {
    double w = std::max(
        52.0, render::TextMeasurer::sizeWithFont(cancel_->currentTitle(), cancel_->titleFont(), {200, 100}).width + 20);
    cancel_->setFrame({b.width - kMargin - w, (b.height - 30) / 2, w, 30});
    right = cancel_->frame().x - kMargin;
  }
  field_->setFrame({kMargin, (b.height - kFieldHeight) / 2, std::max(0.0, right - kMargin), kFieldHeight});
}

DriverActions SearchBar::driverActions() {
  std::weak_ptr<SearchBar> weak = std::static_pointer_cast<SearchBar>(shared_from_this());
  auto typeInto = [weak](DriverInput& input, const std::string& text) {
    auto self = weak.lock();
    if (!self) return false;
    if (!self->field_->isFirstResponder() && !input.tap(*self->field_)) return false;
    return self->field_->isFirstResponder() && (text.empty() || input.typeText(text));
  };
  return {{"type", [typeInto](DriverInput& input, const std::string& text) { return !text.empty() && typeInto(input, text); }},
          {"search", [typeInto](DriverInput& input, const std::string& text) {
             // A line break is the search key.
             return typeInto(input, "") && input.typeText(text + "\n");
           }},
          {"cancel", [weak](DriverInput& input, const std::string&) {
             auto self = weak.lock();
             return self && self->showsCancel_ && input.tap(*self->cancel_);
           }}};
}

void SearchBar::draw(render::Canvas& canvas) const {
  Rect b = bounds();
  if (!backgroundHidden_) {
    canvas.fillRect(b, tint_.value_or(kDefaultTint));
    canvas.drawLine({b.x, b.maxY() - 0.5}, {b.maxX(), b.maxY() - 0.5}, Color{0, 0, 0, 0.3}, 1);
  }
  if (showsCancel_) {
    Color c = tint_.value_or(kDefaultTint);
    Rect r = cancel_->frame();
    canvas.fillRoundedRect(r, 5, Color{c.r * 0.75, c.g * 0.75, c.b * 0.75, 1});
  }
}

}  // namespace platform::ui
