/*
 * Builds the name label for both lists; its left edge at 45 starts where the 45 point wide tick
 * button ends.
 */
#include "shopping/ShoppingItemLabel.h"

namespace tavemo {

using namespace platform::ui;

std::shared_ptr<Label> shoppingItemLabel(const std::string& name, bool done) {
  auto label = Label::withText({45, 0, 185, 45}, name, Font::named("Arial-BoldMT", 18),
                               done ? Color::rgb(128, 128, 128) : Color::black());
  label->setBackgroundColor(Color::clear());
  label->setHighlightedTextColor(Color::white());
  return label;
}

}  // namespace tavemo
