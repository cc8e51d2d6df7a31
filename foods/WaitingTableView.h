#pragma once
// A food or recipe screen's table that also lets a driver wait for the screen's answer, as a
// person waits: its "wait for list" action runs the loop until the screen is no longer busy.

#include <functional>

#include "platform/ui/views/TableView.h"

namespace tavemo {

class WaitingTableView : public platform::ui::TableView {
 public:
  // `busy` is asked until it answers false; it must not keep its screen alive.
  WaitingTableView(const platform::ui::Rect& frame, std::function<bool()> busy);
  platform::ui::DriverActions driverActions() override;

 private:
  std::function<bool()> busy_;
};

}  // namespace tavemo
