#pragma once
// The item name of a shopping-list row, as today's list and the history show it.

#include <memory>
#include <string>

#include "platform/ui/views/Label.h"

namespace tavemo {

// At (45, 0), 185 × 45, bold 18; black for an open item, grey for a done one, white when
// the row is highlighted.
std::shared_ptr<platform::ui::Label> shoppingItemLabel(const std::string& name, bool done);

}  // namespace tavemo
