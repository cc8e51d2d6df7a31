#pragma once
// A search field on a bar: the text field with a search key, an optional cancel button, and
// a delegate told when editing begins and ends, when the text changes (by typing or the clear
// button, not by setText), when the search key is pressed and when cancel is tapped.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/views/View.h"

namespace platform::ui {

class Button;
class SearchBar;
class TextField;

class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  virtual bool searchBarShouldBeginEditing(SearchBar& bar) { return true; }
  virtual void searchBarTextDidBeginEditing(SearchBar& bar) {}
  virtual void searchBarTextDidEndEditing(SearchBar& bar) {}
  virtual void searchBarTextDidChange(SearchBar& bar, const std::string& text) {}
  virtual void searchBarSearchButtonClicked(SearchBar& bar) {}
  virtual void searchBarCancelButtonClicked(SearchBar& bar) {}
};

class SearchBar : public View {
 public:
  static constexpr double kHeight = 44;

  SearchBar();
  explicit SearchBar(const Rect& frame);
  ~SearchBar() override;

  const std::string& text() const;
  void setText(std::string text);
  const std::string& placeholder() const;
  void setPlaceholder(std::string placeholder);

  // Not retained.
  void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

  bool showsCancelButton() const { return showsCancel_; }
  void setShowsCancelButton(bool shows, bool animated = false);
  void setCancelButtonTitle(std::string title);
  const std::optional<Color>& tintColor() const { return tint_; }
  void setTintColor(std::optional<Color> color);
  // Without its background only the field (and the cancel button) shows.
  bool isBackgroundHidden() const { return backgroundHidden_; }
  void setBackgroundHidden(bool hidden);

  // Typing goes to the field while the bar is first responder.
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool isFirstResponder() const override;

  const std::shared_ptr<TextField>& textField() const { return field_; }
  const std::shared_ptr<Button>& cancelButton() const { return cancel_; }

  void layoutSubviews() override;
  void draw(render::Canvas& canvas) const override;
  const char* className() const override { return "SearchBar"; }
  // "type" text into the field; "search" types the text (if any) and presses the search key;
  // "cancel" taps the cancel button.
  DriverActions driverActions() override;
  std::string driverValue() const override { return text(); }

 private:
  class FieldDelegate;
  void build();

  std::shared_ptr<TextField> field_;
  std::shared_ptr<Button> cancel_;
  std::shared_ptr<FieldDelegate> fieldDelegate_;
  std::weak_ptr<SearchBarDelegate> delegate_;
  bool showsCancel_ = false;
  bool backgroundHidden_ = false;
  std::optional<Color> tint_;
};

}  // namespace platform::ui
