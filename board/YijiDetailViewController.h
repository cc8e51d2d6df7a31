/*
 * Declares a two-section table screen that is also the delegate of the message composer. Its owner
 * fills contents, the table callbacks read it, and a tap leaves its text in message for the copy
 * and text actions.
 */
#pragma once
// Every 宜 and 忌 item of one person's board with its explanation; a tapped item can be
// copied or sent as a text message.

#include <memory>
#include <string>

#include "common/Json.h"
#include "platform/ui/controllers/MessageComposeViewController.h"
#include "platform/ui/controllers/TableScreen.h"

namespace tavemo {

class YijiDetailViewController : public platform::ui::TableScreen,
                                 public platform::ui::MessageComposeViewControllerDelegate {
 public:
  // The cell compares against the same literal, so the two must change together.
  static constexpr const char* kSendSmsAction = "sendSms:";

  YijiDetailViewController();

  // [the 宜 items, the 忌 items].
  Json contents = Json::array({Json::array(), Json::array()});
  // Text of the last tapped item, already formatted; empty until the first tap.
  std::string message;
  std::string yijiType;

  void viewWillAppear(bool animated) override;

  // Fixed at two whatever contents holds; a missing list shows as a section with no rows.
  int numberOfSectionsInTableView(platform::ui::TableView& tableView) override { return 2; }
  int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                                platform::ui::IndexPath indexPath) override;
  // Matches the height of the view built in viewForHeaderInSection.
  std::optional<double> heightForHeaderInSection(platform::ui::TableView& tableView, int section) override {
    return 25;
  }
  std::shared_ptr<platform::ui::View> viewForHeaderInSection(platform::ui::TableView& tableView, int section) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;

  bool canBecomeFirstResponder() const override { return true; }
  bool canPerformAction(std::string_view action) const override;
  void performAction(std::string_view action) override;

  void copy();
  void sendSms();
  void messageComposeViewControllerDidFinish(platform::ui::MessageComposeViewController& controller,
                                             platform::ui::MessageComposeResult result) override;
  void back();

  static platform::ui::Color sectionColor(int section);

 private:
  // The reference points into contents, or to a shared empty array when the path does not exist,
  // so it must not be kept across a change of contents.
  const Json& item(platform::ui::IndexPath indexPath) const;
};

}  // namespace tavemo
