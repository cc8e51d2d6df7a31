#pragma once
// The form controls of a page as page elements: text inputs (also password and hidden), text
// areas and input buttons. Each is a box of its own size, like a picture: the page draws its
// border and background, a button its label; what is typed into a text control is shown by
// the view that edits it, placed over the box.

#include <litehtml/litehtml.h>

#include <memory>
#include <string>

namespace platform::render {

enum class HtmlFieldKind { Text, Password, Hidden, TextArea, Submit, Other };

// The kind an <input> of this type attribute is (unknown types are text, as in a browser).
HtmlFieldKind inputKind(const std::string& type);

class HtmlFormControl final : public litehtml::html_tag {
 public:
  HtmlFormControl(const std::shared_ptr<litehtml::document>& doc, HtmlFieldKind kind);

  HtmlFieldKind kind() const { return kind_; }
  // What the control starts with: the value attribute, or a text area's own text.
  const std::string& initialValue() const { return initialValue_; }
  // What a button shows.
  std::string label() const;

  bool appendChild(const litehtml::element::ptr& el) override;
  void parse_attributes() override;
  void parse_styles(bool is_reparse = false) override;
  int render(int x, int y, int max_width, bool second_pass = false) override;
  void get_content_size(litehtml::size& sz, int max_width) override;
  bool is_replaced() const override { return true; }
  int line_height() const override { return height(); }
  void get_text(litehtml::tstring& text) override;
  void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override;

 private:
  litehtml::size intrinsicSize();

  HtmlFieldKind kind_;
  std::string initialValue_;
};

}  // namespace platform::render
