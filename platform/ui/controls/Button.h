/*
 * Declares a control that keeps its titles, colours and pictures in maps keyed by a state mask,
 * and answers the entry for the state it is asked about. The getters for the current look pass in
 * Control::state(), so they follow highlighting, disabling and selection without the button
 * storing a copy of that state. Geometry is answered by titleRect, imageRect and sizeThatFits,
 * which are const like draw, so asking for a rectangle or a size leaves the button's own fields as
 * they were.
 */
#pragma once
// A push button: custom (pictures and titles per state) or one of the system looks
// (rounded rectangle, information, detail disclosure, add).

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/Font.h"
#include "platform/render/Image.h"
#include "platform/ui/controls/Control.h"

namespace platform::ui {

enum class ButtonType { Custom, RoundedRect, DetailDisclosure, InfoLight, InfoDark, ContactAdd };
enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Button : public Control {
 public:
  // The default argument makes this the default constructor too; explicit stops a bare ButtonType
  // from converting silently into a button.
  explicit Button(ButtonType type = ButtonType::Custom);
  Button(ButtonType type, const Rect& frame);

  ButtonType buttonType() const { return type_; }

  // Per-state looks; a state without its own falls back to the normal state's.
  void setTitle(const std::string& title, unsigned state = ControlStateNormal);
  void setTitleColor(const Color& color, unsigned state = ControlStateNormal);
  void setTitleShadowColor(const Color& color, unsigned state = ControlStateNormal);
  void setImage(std::shared_ptr<render::Image> image, unsigned state = ControlStateNormal);
  void setBackgroundImage(std::shared_ptr<render::Image> image, unsigned state = ControlStateNormal);
  std::string titleForState(unsigned state) const;
  Color titleColorForState(unsigned state) const;
  std::shared_ptr<render::Image> imageForState(unsigned state) const;
  std::shared_ptr<render::Image> backgroundImageForState(unsigned state) const;
  // state() is computed at each call and may combine bits: a button that is highlighted and
  // selected asks with 1 | 4 = 5, a different mask from either state alone.
  std::string currentTitle() const { return titleForState(state()); }
  std::shared_ptr<render::Image> currentImage() const { return imageForState(state()); }
  std::shared_ptr<render::Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

  // The title label's font and shadow offset.
  const render::Font& titleFont() const { return titleFont_; }
  void setTitleFont(render::Font font);
  Size titleShadowOffset() const { return titleShadowOffset_; }
  void setTitleShadowOffset(Size offset);
  render::LineBreakMode titleLineBreakMode() const { return titleLineBreakMode_; }
  void setTitleLineBreakMode(render::LineBreakMode mode);

  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(EdgeInsets insets);
  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(EdgeInsets insets);
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(EdgeInsets insets);
  ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontal_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment alignment);
  ContentVerticalAlignment contentVerticalAlignment() const { return vertical_; }
  void setContentVerticalAlignment(ContentVerticalAlignment alignment);

  // Where the title and the picture are drawn, in bounds coordinates.
  Rect titleRect() const;
  Rect imageRect() const;

  Size sizeThatFits(Size size) const override;
  void draw(render::Canvas& canvas) const override;
  // The title, or the picture's name for a button that shows only a picture.
  std::string displayedText() const override;
  const char* className() const override { return "Button"; }

 private:
  // The pointer result leaves room for "no entry", which a reference could not express. Being
  // static, it sees only the map and the mask it is handed, so one template can serve the title,
  // colour and picture maps.
  template <class T>
  static const T* lookup(const std::map<unsigned, T>& values, unsigned state);
  Size titleSize(double maxWidth) const;
  void drawSystemLook(render::Canvas& canvas) const;

  ButtonType type_;
  // The keys of these maps are whole ControlState masks, with 0 for the normal state.
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> titleColors_;
  std::map<unsigned, Color> shadowColors_;
  // Shared ownership keeps a picture alive as long as its entry stays in the map, and lets one
  // picture serve several states or buttons.
  std::map<unsigned, std::shared_ptr<render::Image>> images_;
  std::map<unsigned, std::shared_ptr<render::Image>> backgrounds_;
  render::Font titleFont_ = render::Font::boldSystemFontOfSize(15);
  Size titleShadowOffset_{0, 0};
  render::LineBreakMode titleLineBreakMode_ = render::LineBreakMode::TruncateMiddle;
  EdgeInsets contentInsets_, titleInsets_, imageInsets_;
  ContentHorizontalAlignment horizontal_ = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment vertical_ = ContentVerticalAlignment::Center;
};

}  // namespace platform::ui
