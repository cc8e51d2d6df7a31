#pragma once
// Today's shopping list: tick items off one by one or all at once, delete them with a
// swipe, rename them, and send the whole list as a text message. The add screen and the
// history are pushed from here.

#include <map>
#include <memory>
#include <string>

#include "platform/ui/controllers/ActionSheet.h"
#include "platform/ui/controllers/MessageComposeViewController.h"
#include "platform/ui/controllers/TableScreen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Toolbar.h"
#include "store/dao.h"

namespace tavemo {

class ShoppingCartMainViewController : public platform::ui::TableScreen,
                                       public platform::ui::ActionSheetDelegate,
                                       public platform::ui::MessageComposeViewControllerDelegate {
 public:
  static constexpr int kBackButtonTag = 1004;
  // The toolbar's buttons, found again by these tags (the tick buttons carry row numbers).
  static constexpr int kAddItemTag = 1021;
  static constexpr int kComposeItemTag = 1022;
  static constexpr int kCheckAllItemTag = 1023;
  // The tick animation: the picture grows by this much on every side, then shrinks back.
  static constexpr double kTickGrowPoints = 15;
  static constexpr double kTickShrinkSeconds = 0.1;
  static constexpr double kTickReloadSeconds = 0.1;

  ShoppingCartMainViewController();
  ~ShoppingCartMainViewController() override;

  const Rows& todayList() const { return todayList_; }
  const std::shared_ptr<platform::ui::Toolbar>& toolBar() const { return toolBar_; }
  // The guide over an empty list; nothing while the list has items.
  const std::shared_ptr<platform::ui::ImageView>& readmeView() const { return readme_; }

  void loadTodoList();
  void add();
  void goToHistory();
  void checkAll();
  void sendMsg();
  void checkTodo(platform::ui::Button& sender);
  void back();

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;
  bool canEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return true; }
  void commitEditingStyle(platform::ui::TableView& tableView, platform::ui::TableViewCellEditingStyle style,
                          platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;

  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& actionSheet, int buttonIndex) override;
  void messageComposeViewControllerDidFinish(platform::ui::MessageComposeViewController& controller,
                                             platform::ui::MessageComposeResult result) override;

 private:
  void pushItemScreen(const std::string& todoID, const std::string& title, const std::string& name);
  void updateReadme();

  Rows todayList_;
  std::map<std::string, std::string> unsynced_;  // item id → the server's refusal
  std::shared_ptr<platform::ui::Toolbar> toolBar_;
  std::shared_ptr<platform::ui::ImageView> readme_;
};

}  // namespace tavemo
