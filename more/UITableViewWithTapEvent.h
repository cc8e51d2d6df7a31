#pragma once
// A table that first passes every tap on it to the screen that owns it (the next responder
// of its superview), then handles it as any table does.

#include "platform/ui/views/TableView.h"

namespace tavemo {

class UITableViewWithTapEvent : public platform::ui::TableView {
 public:
  explicit UITableViewWithTapEvent(const platform::geometry::Rect& frame,
                                   platform::ui::TableViewStyle style = platform::ui::TableViewStyle::Plain)
      : TableView(frame, style) {
    setReportsTapsToOwner(true);
  }
  const char* className() const override { return "UITableViewWithTapEvent"; }
};

}  // namespace tavemo
