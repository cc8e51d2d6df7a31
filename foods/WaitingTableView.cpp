/*
 * Adds one action to those of the base table. It runs the main loop until `busy` answers false or
 * the limit of 30 is reached, settles the input, then asks again to report success.
 */
#include "foods/WaitingTableView.h"

#include "platform/foundation/RunLoop.h"

namespace tavemo {

using namespace platform::ui;

WaitingTableView::WaitingTableView(const Rect& frame, std::function<bool()> busy)
    : TableView(frame, TableViewStyle::Plain), busy_(std::move(busy)) {}

DriverActions WaitingTableView::driverActions() {
  DriverActions actions = TableView::driverActions();
  // Copied so that the action does not reach back into this table.
  std::function<bool()> busy = busy_;
  actions.push_back({"wait for list", [busy](DriverInput& input, const std::string&) {
                       platform::RunLoop::main().runUntil([&] { return !busy(); }, 30);
                       input.settle();
                       return !busy();
                     }});
  return actions;
}

}  // namespace tavemo
