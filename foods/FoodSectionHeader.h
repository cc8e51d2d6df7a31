#pragma once
// The header of a food section: its title on a coloured flag running off the right edge.

#include <memory>

#include "common/Json.h"
#include "platform/ui/views/View.h"

namespace tavemo {

// 320 × 40; `section` holds "title" and "color" (the flag picture "flag<color>.png").
std::shared_ptr<platform::ui::View> foodSectionHeader(const Json& section);

}  // namespace tavemo
