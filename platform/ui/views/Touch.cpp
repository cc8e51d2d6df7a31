/*
 * Maps a touch's stored window points into a view's bounds coordinates by having that view convert
 * them from the window's.
 */
#include "platform/ui/views/Touch.h"

#include "platform/ui/views/View.h"

namespace platform::ui {

Point Touch::locationInView(const View* view) const {
  return view ? view->convertPointFrom(locationInWindow, nullptr) : locationInWindow;
}

Point Touch::previousLocationInView(const View* view) const {
  return view ? view->convertPointFrom(previousLocationInWindow, nullptr) : previousLocationInWindow;
}

}  // namespace platform::ui
