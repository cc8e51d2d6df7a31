#pragma once
// One of the maker's web pages under the navigation bar: "载入中" until the menu gives it its
// title, a progress overlay while the page loads, a refresh button, and an alert when the
// page cannot be fetched (the screen stays, and refresh tries again).

#include <memory>
#include <string>

#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/ProgressHUD.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/WebView.h"

namespace tavemo {

class MoreWebViewController : public platform::ui::ViewController, public platform::ui::WebViewDelegate {
 public:
  static constexpr const char* kLoadingTitle = "载入中";
  static constexpr const char* kCacheModelKey = "webkitCacheModelPreferenceKey";

  // "full" (460 high), "withNavBar" (416) or anything else (366).
  explicit MoreWebViewController(const std::string& type);
  ~MoreWebViewController() override;

  static double heightForType(const std::string& type);

  const std::shared_ptr<platform::ui::WebView>& mainWebView() const { return mainWebView_; }
  // The maker's home page until set.
  const std::string& url() const { return url_; }
  void setUrl(std::string url) { url_ = std::move(url); }
  double webViewHeight() const { return webViewHeight_; }
  // The overlay while a page loads; nothing once it has gone.
  std::shared_ptr<platform::ui::ProgressHUD> progressOverlay() const;

  void refreshPage();

  void viewDidLoad() override;

  void webViewDidStartLoad(platform::ui::WebView& webView) override;
  void webViewDidFinishLoad(platform::ui::WebView& webView) override;
  void webViewDidFailLoadWithError(platform::ui::WebView& webView, const platform::http::Error& error) override;

 private:
  void hideOverlay();

  std::shared_ptr<platform::ui::WebView> mainWebView_;
  std::string url_;
  double webViewHeight_;
  std::shared_ptr<platform::ui::ProgressHUD> hud_;
};

}  // namespace tavemo
