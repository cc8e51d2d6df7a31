/*
 * Joins three roles in one object: table screen, web view delegate and message composer delegate.
 * The table asks it for rows, the web view's finish callback feeds webViewHeight_ back into the
 * row heights, and message links open a composer that reports back here. Instances come from
 * create, as the constructor is private. The views are null until viewDidLoad has run.
 */
#pragma once
// One food: its large picture on top and, below, the page built from the item. The page is
// laid out once to measure its height, then again at that height to be shown.

#include <memory>
#include <string>

#include "common/Json.h"
#include "foods/SuperMarket.h"
#include "kit/HeaderBackground.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/MessageComposeViewController.h"
#include "platform/ui/controllers/TableScreen.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/WebView.h"

namespace tavemo {

class SupermarketDetailViewController : public platform::ui::TableScreen,
                                        public platform::ui::WebViewDelegate,
                                        public platform::ui::MessageComposeViewControllerDelegate {
 public:
  static std::shared_ptr<SupermarketDetailViewController> create(Json foodInfo, std::string title, int cid,
                                                                 std::shared_ptr<SuperMarket> supermarket);
  ~SupermarketDetailViewController() override;

  const Json& foodInfo() const { return foodInfo_; }
  int cid() const { return cid_; }
  double webViewHeight() const { return webViewHeight_; }
  bool canSendMSG() const { return canSendMSG_; }
  const std::shared_ptr<platform::ui::WebView>& webView() const { return webView_; }
  const std::shared_ptr<platform::ui::ImageView>& detailImg() const { return detailImg_; }
  // How often the page has been loaded (measuring, then showing).
  int pageLoads() const { return pageLoads_; }

  void viewDidLoad() override;

  // Section 0 holds the picture and section 1 the page, with one row each.
  int numberOfSectionsInTableView(platform::ui::TableView& tableView) override { return 2; }
  int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override { return 1; }
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                                platform::ui::IndexPath indexPath) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;
  // An empty answer refuses the selection, so a tap on either row selects nothing.
  std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                                                  platform::ui::IndexPath indexPath) override {
    return std::nullopt;
  }

  void webViewDidFinishLoad(platform::ui::WebView& webView) override;
  bool webViewShouldStartLoadWithRequest(platform::ui::WebView& webView, const std::string& url,
                                         platform::ui::WebViewNavigationType type) override;
  void messageComposeViewControllerDidFinish(platform::ui::MessageComposeViewController& controller,
                                                       platform::ui::MessageComposeResult result) override;

  // The "loadedItemPic" observer: shows the announced file when it is there.
  void updatePic(const platform::Notification& notification);

  // Height of the page row while it is being measured, and the height kept when measuring gives no
  // positive number.
  static constexpr double kUnmeasuredPageHeight = 206;

 private:
  SupermarketDetailViewController(Json foodInfo, std::string title, int cid, std::shared_ptr<SuperMarket> supermarket);
  // Sets the web view's frame to the current height before loading, so the page is laid out at the
  // size its row has.
  void loadPage();
  void showPicture(const std::filesystem::path& file);

  Json foodInfo_;
  int cid_ = 1;
  // May be null; a picture that is not on disk is then not requested.
  std::shared_ptr<SuperMarket> supermarket_;
  // Outlives the cells, so an image that arrives between two table reloads is not lost.
  std::shared_ptr<platform::ui::ImageView> detailImg_;
  std::shared_ptr<platform::ui::WebView> webView_;
  // Added to the page cell only while the height is unknown.
  std::shared_ptr<platform::ui::ActivityIndicatorView> pageSpinner_;
  // 0 means not yet measured. The first finished load makes it positive, and that change is what
  // separates the measuring pass from the showing pass.
  double webViewHeight_ = 0;
  bool canSendMSG_ = false;
  int pageLoads_ = 0;
  // Removed in the destructor, which ends the picture notifications.
  std::shared_ptr<platform::Observation> picObservation_;
  HeaderBackground headerBackground_;
};

}  // namespace tavemo
