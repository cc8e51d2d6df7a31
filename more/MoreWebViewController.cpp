#include "more/MoreWebViewController.h"

#include "net/Settings.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/views/ImageView.h"

namespace tavemo {

using namespace platform::ui;

namespace {
// Pictures inside the web view's own views are its page-edge shadows.
void hidePictureViews(View& view) {
  // The walk also goes on below a picture it has just hidden, so pictures at every depth are
  // reached.
  for (const auto& child : view.subviews()) {
    if (std::dynamic_pointer_cast<ImageView>(child)) child->setHidden(true);
    hidePictureViews(*child);
  }
}
}  // namespace

MoreWebViewController::MoreWebViewController(const std::string& type)
    : url_(Settings::current().homePageURL()), webViewHeight_(heightForType(type)) {
  setTitle(kLoadingTitle);
}

// The delegate is detached before the load is stopped, so that stopping cannot call back into a
// half-destroyed screen. The web view is null when the screen's view was never loaded.
MoreWebViewController::~MoreWebViewController() {
  if (mainWebView_) {
    mainWebView_->setDelegate({});
    mainWebView_->stopLoading();
  }
}

double MoreWebViewController::heightForType(const std::string& type) {
  if (type == "full") return 460;
  if (type == "withNavBar") return 416;
  return 366;
}

// hud_ still points at an overlay that has faded, so having a superview is the test for being on
// the page.
std::shared_ptr<ProgressHUD> MoreWebViewController::progressOverlay() const {
  return hud_ && hud_->superview() ? hud_ : nullptr;
}

void MoreWebViewController::viewDidLoad() {
  mainWebView_ = std::make_shared<WebView>(Rect{0, 0, 320, webViewHeight_});
  mainWebView_->setBackgroundColor(Color::white());
  hidePictureViews(*mainWebView_);
  mainWebView_->setDelegate(weakSelf<MoreWebViewController>());
  view()->addSubview(mainWebView_);
  mainWebView_->loadRequest(url_);

  std::weak_ptr<MoreWebViewController> weak = weakSelf<MoreWebViewController>();
  // The button is held through the screen's own navigation item; a strong capture here would keep
  // the screen alive through its own button.
  navigationItem()->setRightBarButtonItem(BarButtonItem::withSystemItem(BarButtonSystemItem::Refresh, [weak](BarButtonItem&) {
    if (auto self = weak.lock()) self->refreshPage();
  }));
}

void MoreWebViewController::refreshPage() {
  if (mainWebView_) mainWebView_->reload();
}

void MoreWebViewController::webViewDidStartLoad(WebView&) {
  // A page may start several loads; they share the overlay while it shows. One that has been
  // hidden leaves the page, so a new one is made.
  if (!hud_ || !hud_->isShowing()) hud_ = ProgressHUD::over(view());
  hud_->show(true);
}

void MoreWebViewController::webViewDidFinishLoad(WebView&) {
  platform::UserDefaults::standard()->setInteger(0, kCacheModelKey);
  hideOverlay();
}

void MoreWebViewController::webViewDidFailLoadWithError(WebView&, const platform::http::Error&) {
  hideOverlay();
  auto alert = std::make_shared<AlertView>(platform::localizedString("networkError"), "", std::weak_ptr<AlertViewDelegate>(),
                                           platform::localizedString("cancelButtonTitle.iSee"), std::vector<std::string>{});
  alert->show();
}

void MoreWebViewController::hideOverlay() {
  // Removed from the page once it has faded.
  if (hud_) hud_->hide(true);
}

}  // namespace tavemo
