/*
 * Fills a two-section table whose picture and web view are made once in viewDidLoad and moved into
 * each new cell. Building the page cell loads the page. The first finished load stores a height
 * and reloads the table, which builds that cell and loads the page again; the next finish reveals
 * it. The picture comes from disk at once or later through a notification.
 */
#include "foods/SupermarketDetailViewController.h"

#include "foods/FoodPage.h"
#include "foods/FoodsListViewController.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Image.h"
#include "protocol/UrlEscaping.h"

namespace tavemo {

using namespace platform::ui;
namespace fs = std::filesystem;

// The observer takes a weak pointer, which needs an existing shared_ptr, so it is registered here
// and not in the constructor. The screen owns the observation; a strong pointer in it would keep
// the screen alive for good.
std::shared_ptr<SupermarketDetailViewController> SupermarketDetailViewController::create(
    Json foodInfo, std::string title, int cid, std::shared_ptr<SuperMarket> supermarket) {
  auto screen = std::shared_ptr<SupermarketDetailViewController>(
      new SupermarketDetailViewController(std::move(foodInfo), std::move(title), cid, std::move(supermarket)));
  std::weak_ptr<SupermarketDetailViewController> weak = screen;
  screen->picObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
      weak, SuperMarket::kLoadedItemPic,
      std::function<void(SupermarketDetailViewController&, const platform::Notification&)>(
          [](SupermarketDetailViewController& self, const platform::Notification& n) { self.updatePic(n); }));
  return screen;
}

// A cid of 0 becomes 1; other values are kept as given.
SupermarketDetailViewController::SupermarketDetailViewController(Json foodInfo, std::string title, int cid,
                                                                 std::shared_ptr<SuperMarket> supermarket)
    : foodInfo_(std::move(foodInfo)), cid_(cid == 0 ? 1 : cid), supermarket_(std::move(supermarket)) {
  // Laid out for an opaque bar; the scene container's is translucent.
  setExtendsUnderTranslucentBar(false);
  setTitle(std::move(title));
}

SupermarketDetailViewController::~SupermarketDetailViewController() {
  if (picObservation_) picObservation_->remove();
  // The web view is null if viewDidLoad never ran. Its delegate is cleared first, so stopping the
  // load cannot call back into a screen that is being destroyed.
  if (webView_) {
    webView_->setDelegate({});
    webView_->stopLoading();
  }
}

void SupermarketDetailViewController::viewDidLoad() {
  headerBackground_.setImage(*this, platform::render::Image::named(FoodsListViewController::headerPicture(cid_)));
  // Asked once and kept, so the page's HTML and the link handling go by the same answer.
  canSendMSG_ = MessageComposeViewController::canSendText();
  tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
  detailImg_ = std::make_shared<ImageView>(Rect{0, 0, 320, 160});
  webView_ = std::make_shared<WebView>(Rect{0, 0, 320, kUnmeasuredPageHeight});
  webView_->setHidden(true);
  // shared_from_this works only on an object held by a shared_ptr, which create ensures.
  webView_->setDelegate(std::dynamic_pointer_cast<WebViewDelegate>(shared_from_this()));
  pageSpinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  pageSpinner_->setCenter({160, 100});
  pageSpinner_->startAnimating();

  std::string id = stringForKey(foodInfo_, "foodid");
  auto file = SuperMarket::picturePath(id);
  // A picture already on disk is shown at once. Otherwise it is requested here, and updatePic
  // shows it when its file is announced.
  if (file && fs::exists(*file)) showPicture(*file);
  else if (supermarket_) supermarket_->getPicForItemID(id);
}

std::optional<double> SupermarketDetailViewController::heightForRowAtIndexPath(TableView&, IndexPath indexPath) {
  if (indexPath.section == 0) return 160;
  return webViewHeight_ > 0 ? webViewHeight_ : kUnmeasuredPageHeight;
}

std::shared_ptr<TableViewCell> SupermarketDetailViewController::cellForRowAtIndexPath(TableView&, IndexPath indexPath) {
  auto cell = std::make_shared<TableViewCell>();
  cell->setSelectionStyle(TableViewCellSelectionStyle::None);
  // The spinner is added before the picture view, so the picture lies on top and covers it once an
  // image is set.
  if (indexPath.section == 0) {
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    spinner->setCenter({160, 80});
    spinner->startAnimating();
    cell->contentView()->addSubview(spinner);
    cell->contentView()->addSubview(detailImg_);
    return cell;
  }
  if (webViewHeight_ == 0) cell->contentView()->addSubview(pageSpinner_);
  cell->contentView()->addSubview(webView_);
  // Each build of this cell starts a load, which is how reloading the table brings about the
  // second pass.
  loadPage();
  return cell;
}

void SupermarketDetailViewController::loadPage() {
  double height = webViewHeight_ > 0 ? webViewHeight_ : kUnmeasuredPageHeight;
  webView_->setFrame({0, 0, 320, height});
  ++pageLoads_;
  webView_->loadHTMLString(FoodPage::html(foodInfo_, title(), canSendMSG_, platform::DeviceInfo::current().displayName), "");
}

// With a stored height of 0 this is the measuring pass: a script answer of "540" makes the row 540
// high, and the web view stays hidden until the next finish.
void SupermarketDetailViewController::webViewDidFinishLoad(WebView& webView) {
  auto defaults = platform::UserDefaults::standard();
  defaults->setInteger(0, "webkitCacheModelPreferenceKey");
  if (webViewHeight_ == 0) {
    double measured = 0;
    try {
      measured = std::stod(webView.stringByEvaluatingJavaScriptFromString("document.body.scrollHeight;"));
    } catch (...) {
    }
    // Text that is no number makes stod throw and leaves measured at 0, so 206 is stored instead.
    // The stored height must not stay 0, or each finish would measure and reload again.
    webViewHeight_ = measured > 0 ? measured : kUnmeasuredPageHeight;
    tableView()->reloadData();
    return;
  }
  pageSpinner_->removeFromSuperview();
  webView_->setHidden(false);
}

bool SupermarketDetailViewController::webViewShouldStartLoadWithRequest(WebView&, const std::string& url,
                                                                        WebViewNavigationType type) {
  const std::string prefix = std::string(FoodPage::kMessageScheme) + ":";
  // Tapped links are refused, while other loads, such as the page's own HTML, go ahead.
  if (!url.starts_with(prefix)) return type != WebViewNavigationType::LinkClicked;
  // Our own message links: the composer holds the advice; nothing else is followed.
  auto message = percentUnescape(url.substr(prefix.size()));
  if (!message || !canSendMSG_) return false;
  auto composer = std::make_shared<MessageComposeViewController>();
  composer->setBody(*message);
  composer->setMessageComposeDelegate(std::dynamic_pointer_cast<MessageComposeViewControllerDelegate>(shared_from_this()));
  presentModalViewController(composer, true);
  // The composer has taken over the link, so the web view must not navigate to it.
  return false;
}

// Closes the composer whatever the result was.
void SupermarketDetailViewController::messageComposeViewControllerDidFinish(MessageComposeViewController&,
                                                                           MessageComposeResult) {
  dismissModalViewControllerAnimated(true);
}

// With no path in the notification, or no file there, the current picture stays.
void SupermarketDetailViewController::updatePic(const platform::Notification& notification) {
  const auto* path = platform::userInfoValue<std::string>(notification.userInfo, "filepath");
  if (path && fs::exists(*path)) showPicture(*path);
}

void SupermarketDetailViewController::showPicture(const fs::path& file) {
  // A truncated or oversized file gives no picture; the spinner stays.
  if (auto image = platform::render::Image::fromFile(file)) detailImg_->setImage(image);
}

}  // namespace tavemo
