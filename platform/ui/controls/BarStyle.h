#pragma once
// Looks of navigation bars, toolbars and the status bar.

namespace platform::ui {

enum class BarStyle { Default, Black, BlackTranslucent };

}  // namespace platform::ui
