#pragma once
// The "more" menu, presented from the main screen inside a plain navigation controller:
// rating the app, sharing it by text message (or copying its link), the maker's four web
// pages with signed addresses, the account's own screens while one is signed in (password,
// address, sign-out everywhere, deletion), and signing out through one last upload.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "account/DataUploadProcessor.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/MessageComposeViewController.h"
#include "platform/ui/controllers/TableScreen.h"

namespace tavemo {

class MoreViewController : public platform::ui::TableScreen,
                           public platform::ui::AlertViewDelegate,
                           public platform::ui::MessageComposeViewControllerDelegate {
 public:
  static constexpr int kShareAlertTag = 1;
  static constexpr int kLogoutAlertTag = 2;
  static constexpr int kVersionLabelTag = 3;
  // The share alert's button that copies the link, and the sign-out alert's that signs out.
  static constexpr int kCopyButtonIndex = 1;
  static constexpr int kLogoutButtonIndex = 0;
  static constexpr double kSectionHeaderHeight = 25;
  static constexpr double kFooterHeight = 50;

  MoreViewController();
  ~MoreViewController() override;

  // Three sections of row titles, the section titles ("" for none), the first section's icons.
  const std::vector<std::vector<std::string>>& cellTitle() const { return cellTitle_; }
  const std::vector<std::string>& sectionTitle() const { return sectionTitle_; }
  const std::vector<std::string>& cellImages() const { return cellImages_; }
  // Link key → signed page address, rebuilt each time the screen is about to appear.
  const std::map<std::string, std::string>& urls() const { return urls_; }
  // Made on the first sign-out.
  const std::shared_ptr<DataUploadProcessor>& uploadProcessor() const { return uploadProcessor_; }

  void makeLinks();
  void closeMore();
  void displayShareAppSMSComposerSheet();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  int numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
  int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForHeaderInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::View> viewForHeaderInSection(platform::ui::TableView& tableView, int section) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;

  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alertView, int buttonIndex) override;
  void messageComposeViewControllerDidFinish(platform::ui::MessageComposeViewController& controller,
                                             platform::ui::MessageComposeResult result) override;

 private:
  void openReviewPage();
  void share();
  void openPage(const std::string& key, const std::string& title);
  void openAccountScreen(const std::string& name);
  // The rows to show: the account's own only while one is signed in. True when they changed.
  bool buildMenu();
  void askToLogOut();
  void logOut();

  std::vector<std::vector<std::size_t>> shownRows_;  // per section, indexes of its shown rows
  std::vector<std::vector<std::string>> cellTitle_;
  std::vector<std::string> sectionTitle_;
  std::vector<std::string> cellImages_;
  std::map<std::string, std::string> urls_;
  std::shared_ptr<DataUploadProcessor> uploadProcessor_;
};

}  // namespace tavemo
