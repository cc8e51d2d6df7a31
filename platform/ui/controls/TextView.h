#pragma once
// A text entry of several lines: a text field whose text wraps at its width, shows from the
// top and takes the return key as a new line. The lines around the insertion point show
// when the text is taller than the view.

#include "platform/ui/controls/TextField.h"

namespace platform::ui {

class TextView : public TextField {
 public:
  using TextField::TextField;

  bool returnKeyPressed() override;
  void draw(render::Canvas& canvas) const override;
  const char* className() const override { return "TextView"; }
};

}  // namespace platform::ui
