#pragma once
// The small "未同步" mark on a row the server refused: a tap tells why, and that an edit
// sends the row again.

#include <memory>
#include <string>

#include "platform/ui/controls/Button.h"

namespace tavemo {

std::shared_ptr<platform::ui::Button> unsyncedMark(const platform::ui::Point& origin, const std::string& reason);

}  // namespace tavemo
