#pragma once
// A one-line text entry: placeholder, secure entry, keyboard and return-key types, clear
// button, first responder. Typed text comes from the window (keyboard of the shell, or the
// test driver).

#include <cstddef>
#include <memory>
#include <string>

#include "platform/foundation/Utf8.h"
#include "platform/render/Font.h"
#include "platform/ui/controls/Control.h"

namespace platform::ui {

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class TextAutocorrectionType { Default, No, Yes };

// A range of text in UTF-16 code units (platform::utf16Length), as the delegate is told.
struct TextRange {
  std::size_t location = 0;
  std::size_t length = 0;
  bool operator==(const TextRange&) const = default;
};

class TextField;

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField& field) { return true; }
  virtual void textFieldDidBeginEditing(TextField& field) {}
  virtual bool textFieldShouldEndEditing(TextField& field) { return true; }
  virtual void textFieldDidEndEditing(TextField& field) {}
  virtual bool textFieldShouldChangeCharacters(TextField& field, TextRange range, const std::string& replacement) {
    return true;
  }
  virtual bool textFieldShouldClear(TextField& field) { return true; }
  virtual bool textFieldShouldReturn(TextField& field) { return true; }
};

class TextField : public Control {
 public:
  TextField();
  explicit TextField(const Rect& frame);

  const std::string& text() const { return text_; }
  // Sets the text without asking the delegate or sending actions.
  void setText(std::string text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder);
  const render::Font& font() const { return font_; }
  void setFont(render::Font font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  render::TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(render::TextAlignment alignment);
  TextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TextBorderStyle style);
  TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(TextFieldViewMode mode);
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure);
  bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
  void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
  TextAutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
  void setAutocapitalizationType(TextAutocapitalizationType type) { autocapitalization_ = type; }
  TextAutocorrectionType autocorrectionType() const { return autocorrection_; }
  void setAutocorrectionType(TextAutocorrectionType type) { autocorrection_ = type; }

  // Not retained.
  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

  bool isEditing() const { return editing_; }
  bool canBecomeFirstResponder() const override { return true; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool isFirstResponder() const override { return editing_; }

  // Keyboard input while editing; each answers whether the text field took it.
  bool insertText(const std::string& text) override;
  bool deleteBackward() override;
  bool returnKeyPressed() override;
  bool moveInsertionPoint(int characters) override;
  bool setMarkedText(const std::string& text) override;
  // Where typing goes, in bytes of text(); the end unless moved.
  std::size_t insertionPoint() const { return caret_; }
  const std::string& markedText() const { return marked_; }
  // The clear button's action.
  bool clear();

  bool isClearButtonVisible() const;
  Rect clearButtonRect() const;
  Rect textRect() const;

  void draw(render::Canvas& canvas) const override;
  // What a person sees: the text (dots when secure) or the placeholder.
  std::string displayedText() const override;
  const char* className() const override { return "TextField"; }
  // "tap", "type" (taps first unless editing), "clear" (the clear button's action).
  DriverActions driverActions() override;
  std::string driverValue() const override { return text_; }

 protected:
  void beganTracking(const Touch& touch) override;
  void endedTracking(const Touch& touch, bool inside) override;
  void didMoveToWindow() override;

 private:
  bool replace(TextRange range, const std::string& replacement, std::string newText);
  // What a person sees of `text`: itself, or a dot per character when secure.
  std::string shownText(const std::string& text) const;

  std::string text_;
  std::string placeholder_;
  render::Font font_ = render::Font::systemFontOfSize(17);
  Color textColor_ = Color::black();
  render::TextAlignment alignment_ = render::TextAlignment::Left;
  TextBorderStyle borderStyle_ = TextBorderStyle::None;
  TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
  bool secure_ = false;
  bool clearsOnBeginEditing_ = false;
  KeyboardType keyboardType_ = KeyboardType::Default;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  TextAutocapitalizationType autocapitalization_ = TextAutocapitalizationType::Sentences;
  TextAutocorrectionType autocorrection_ = TextAutocorrectionType::Default;
  std::weak_ptr<TextFieldDelegate> delegate_;
  bool editing_ = false;
  bool touchOnClearButton_ = false;
  std::size_t caret_ = 0;
  std::string marked_;
};

}  // namespace platform::ui
