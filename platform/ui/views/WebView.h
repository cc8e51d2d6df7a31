#pragma once
// A web view: an HTML page laid out and painted by the page engine, loaded from a text or
// from a URL through the HTTP client, shown in a scroll view of its own. Pictures in a page
// come through the HTTP client too (relative URLs against the page's base URL). A tapped
// link is offered to the delegate first; web links (http, https) then load here, and any
// other scheme goes to the application's URL opener, as a phone's web view does.
//
// Scripts do not run. The few expressions screens evaluate are answered from the layout:
// "document.body.scrollHeight", "document.body.offsetHeight",
// "document.documentElement.scrollHeight" and "document.title"; anything else answers "".
//
// Forms: text inputs (password ones shown as dots) and text areas are edited in text fields
// placed over their boxes; a submit button sends its form's fields, hidden ones included, in
// document order, URL-encoded as UTF-8: as the query of a GET or the body of a POST to the
// form's action, after the delegate has been asked with FormSubmitted. The return key in a
// one-line field submits its form, as in a browser.
//
// Loads report on the main run loop: started, then finished once the page and its pictures
// have arrived (a picture that fails stays empty), or failed when the page itself could not
// be fetched (an HTTP error page is still a page, and finishes). A new load or stopLoading()
// ends the running one without a callback.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/Call.h"
#include "platform/http/FormEncoding.h"
#include "platform/http/Request.h"
#include "platform/http/Response.h"
#include "platform/render/HtmlContainer.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/ScrollView.h"

namespace platform::ui {

class WebView;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  // Asked before every load; false leaves the page as it is.
  virtual bool webViewShouldStartLoadWithRequest(WebView& webView, const std::string& url,
                                                 WebViewNavigationType navigationType) {
    return true;
  }
  virtual void webViewDidStartLoad(WebView& webView) {}
  virtual void webViewDidFinishLoad(WebView& webView) {}
  virtual void webViewDidFailLoadWithError(WebView& webView, const http::Error& error) {}
};

// A link as a person sees it: its text, where it leads (absolute) and where it shows, in
// the web view's coordinates.
struct WebLink {
  std::string text;
  std::string url;
  Rect frame;
};

class WebView : public View {
 public:
  WebView();
  explicit WebView(const Rect& frame);
  ~WebView() override;

  // Not retained.
  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

  // `baseURL` resolves the page's relative links and pictures (empty: they stay unresolved).
  void loadHTMLString(const std::string& html, const std::string& baseURL);
  void loadRequest(const http::Request& request);
  void loadRequest(const std::string& url) { loadRequest(http::Request(url)); }
  // Loads the last request again (or the last HTML text).
  void reload();
  void stopLoading();
  bool isLoading() const { return loading_; }
  // The page's address: the request's URL, or the base URL of an HTML text.
  const std::string& url() const { return url_; }

  std::string stringByEvaluatingJavaScriptFromString(const std::string& script) const;

  const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }
  // Height of the laid-out page (body margins included); 0 with no page.
  double contentHeight() const;

  // What the page shows inside the visible part of the web view.
  std::string visibleText() const;
  // Every link of the page, wherever it is scrolled.
  std::vector<WebLink> links() const;

  // The field editing the form control of this name (text inputs and text areas), or null.
  std::shared_ptr<TextField> formField(const std::string& name) const;
  // Submits the form of the first shown submit button with this label; false when none.
  bool submitFormWithButton(const std::string& label);

  std::string displayedText() const override { return visibleText(); }
  // "tap link" (its text): scrolled into view and tapped; "wait for load" (seconds, 30 when
  // empty; real time, pages come from a server): runs the main loop until the load has ended;
  // "tap button" (its label): a form's submit button scrolled into view and tapped;
  // "scroll to" ("x,y") and "drag" ("dx,dy") move the page.
  DriverActions driverActions() override;
  const char* className() const override { return "WebView"; }
  void layoutSubviews() override;

  // The page's view calls these for a touch on the page (document coordinates).
  void tapAtDocumentPoint(Point point);
  void drawDocument(render::Canvas& canvas, const Rect& clip) const;

 protected:
  void boundsSizeChanged(Size oldSize) override;

 private:
  struct Source {
    bool isRequest = false;
    http::Request request;
    std::string html;
    std::string baseURL;
    std::optional<http::FormFields> post;  // a form's fields, posted
    static Source page(std::string html, std::string baseURL) {
      Source s;
      s.html = std::move(html);
      s.baseURL = std::move(baseURL);
      return s;
    }
    static Source fetch(http::Request request, std::optional<http::FormFields> post = std::nullopt) {
      Source s;
      s.isRequest = true;
      s.request = std::move(request);
      s.request.bodyKind = http::BodyKind::Page;
      s.post = std::move(post);
      return s;
    }
  };
  bool shouldStart(const std::string& url, WebViewNavigationType type);
  void begin(Source source);
  void fetch(std::uint64_t generation);
  void show(const std::string& html, const std::string& baseURL);
  void fetchPictures();
  void layOut();
  void finishIfDone();
  void followLink(const std::string& href);
  void scrollToFragment(const std::string& fragment);
  void makeFields();
  // While one of the page's fields is edited the page scrolls above the keyboard.
  void fieldEditingChanged(std::size_t field);
  void reveal(const Rect& documentRect);
  void placeFields();
  void submit(std::size_t submitter);
  std::optional<std::size_t> buttonAt(Point point) const;
  std::optional<std::size_t> buttonNamed(const std::string& label) const;

  std::shared_ptr<ScrollView> scrollView_;
  std::shared_ptr<View> documentView_;
  std::unique_ptr<render::HtmlContainer> page_;
  std::weak_ptr<WebViewDelegate> delegate_;
  Source source_;
  std::string url_;
  bool loading_ = false;
  std::uint64_t generation_ = 0;
  http::ScopedCall pageCall_;
  std::vector<std::shared_ptr<http::Call>> pictureCalls_;
  int picturesPending_ = 0;
  std::vector<render::HtmlForm> forms_;
  std::vector<render::HtmlFormField> fields_;
  std::vector<std::shared_ptr<TextField>> fieldViews_;  // by field; null where nothing is typed
};

}  // namespace platform::ui
