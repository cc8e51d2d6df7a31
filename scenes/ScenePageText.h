#pragma once
// A text row: title (1), paragraph (101), bold paragraph (102) or indented text (201).
// Assigning the type sets the font and the default paddings.

#include <string>

#include "platform/render/Font.h"
#include "scenes/ScenePageContentProtocol.h"

namespace tavemo {

class ScenePageText : public ScenePageContentProtocol {
 public:
  ScenePageText() = default;
  explicit ScenePageText(int contentType) { setContentType(contentType); }

  // Applies the font table; a type outside 1, 101, 102, 201 is reported and gets the
  // small fallback font.
  virtual void setContentType(int contentType);
  // Font from isBold and fontSize (the custom paragraph style).
  void setFont();

  int getContentType() const override { return contentType; }
  platform::geometry::Size getSize() const override;
  std::string description() const override;

  std::string sceneID;
  int contentType = 0;
  std::string content;
  platform::render::Font font{"Helvetica Neue", 8};
  bool isBold = false;
  int fontSize = 0;
  double paddingLeft = 0;
  double paddingTop = 0;
  double paddingRight = 0;
  double paddingBottom = 0;
};

}  // namespace tavemo
