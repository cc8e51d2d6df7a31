/*
 * Loads a page from a string or over HTTP, lays it out in an HtmlContainer and shows it in a
 * scroll view, with native text fields laid over the page's text controls. A load passes
 * shouldStart, then begin, and continues on the main loop with fetch or directly with show, which
 * builds the page, its fields and its pictures; finishIfDone reports the end. stopLoading raises
 * generation_, and load callbacks that carry an older number do nothing. fields_ and fieldViews_
 * share their indexes, so they must be rebuilt together.
 */
#include "platform/ui/views/WebView.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include <cairo.h>

#include "platform/foundation/RunLoop.h"
#include "platform/http/HttpClient.h"
#include "platform/render/Canvas.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {

namespace {

// Gives the scheme in lower case, or an empty string when there is none: "Tel:12" gives "tel",
// while "a/b:c" gives nothing because a slash cannot be part of a scheme. The first character must
// be a letter.
std::string schemeOf(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return std::isalpha(static_cast<unsigned char>(scheme[0])) ? scheme : std::string();
}

bool isWeb(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

// A link's address as a browser hands it on: spaces, controls and every byte outside ASCII
// percent-escaped (UTF-8); escapes already in the link stay as they are.
std::string escapedURL(const std::string& url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c)) {
      out += '%';
      // The high and low four bits become one hex digit each, so the byte 0xE9 is written as %E9.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Without a '#', find returns npos and substr keeps the whole address.
std::string withoutFragment(const std::string& url) { return url.substr(0, url.find('#')); }

// Spaces and semicolons go from the end in any mix, but only spaces from the front: "
// document.title ; " becomes "document.title".
std::string trimmed(std::string text) {
  auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && (space(text.back()) || text.back() == ';')) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && space(text[start])) ++start;
  return text.substr(start);
}

// The three characters that HTML would read as markup are escaped, so the text shows as it was
// written.
std::string plainTextPage(const std::string& text) {
  std::string html = "<pre>";
  for (char c : text) {
    if (c == '<') html += "&lt;";
    else if (c == '>') html += "&gt;";
    else if (c == '&') html += "&amp;";
    else html += c;
  }
  return html + "</pre>";
}

std::string number(double value) { return std::to_string(static_cast<long long>(std::lround(value))); }

// The page itself, inside the scroll view: paints the part of the page that shows and
// passes taps on.
class WebDocumentView : public View {
 public:
  explicit WebDocumentView(WebView* owner) : owner_(owner) {}
  void draw(render::Canvas& canvas) const override {
    double x1, y1, x2, y2;
    // The clip, in this view's coordinates, limits the painting to the part of a long page that
    // needs it.
    cairo_clip_extents(canvas.context(), &x1, &y1, &x2, &y2);
    owner_->drawDocument(canvas, Rect{x1, y1, x2 - x1, y2 - y1});
  }
  // Only the end of a touch acts on the page; the earlier phases and a cancelled touch are taken
  // here and do nothing.
  void touchesBegan(const Touch& touch) override {}
  void touchesMoved(const Touch& touch) override {}
  void touchesCancelled(const Touch& touch) override {}
  void touchesEnded(const Touch& touch) override { owner_->tapAtDocumentPoint(touch.locationInView(this)); }
  const char* className() const override { return "WebDocumentView"; }

 private:
  WebView* owner_;  // owns this view
};

}  // namespace

WebView::WebView() : WebView(Rect{}) {}

WebView::WebView(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::white());
  setClipsToBounds(true);
  scrollView_ = std::make_shared<ScrollView>(Rect{0, 0, frame.width, frame.height});
  scrollView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  documentView_ = std::make_shared<WebDocumentView>(this);
  scrollView_->addSubview(documentView_);
  // This view has no shared owner during construction, so the scroll view's link back to it stays
  // empty until repairLinks runs.
  addSubview(scrollView_);
}

WebView::~WebView() { stopLoading(); }

bool WebView::shouldStart(const std::string& url, WebViewNavigationType type) {
  auto d = delegate();
  // Without a delegate every load may start.
  return !d || d->webViewShouldStartLoadWithRequest(*this, url, type);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  // The delegate is shown about:blank for a missing base address, while the source keeps the empty
  // string.
  if (!shouldStart(baseURL.empty() ? "about:blank" : baseURL, WebViewNavigationType::Other)) return;
  begin(Source::page(html, baseURL));
}

void WebView::loadRequest(const http::Request& request) {
  if (!shouldStart(request.url, WebViewNavigationType::Other)) return;
  begin(Source::fetch(request));
}

void WebView::reload() {
  const std::string& address = source_.isRequest ? source_.request.url : source_.baseURL;
  // Nothing was ever loaded, so there is nothing to repeat.
  if (!source_.isRequest && source_.html.empty() && !page_) return;
  const auto type = source_.post ? WebViewNavigationType::FormResubmitted : WebViewNavigationType::Reload;
  if (!shouldStart(address.empty() ? "about:blank" : address, type)) return;
  // begin takes its argument by value, so it works on a copy of source_ and can safely move that
  // back into place.
  begin(source_);
}

void WebView::stopLoading() {
  // Outdates the posted start and the callbacks of the running load. The delegate hears nothing
  // about the stop.
  ++generation_;
  pageCall_.reset();
  for (auto& call : pictureCalls_) call->cancel();
  pictureCalls_.clear();
  picturesPending_ = 0;
  loading_ = false;
}

void WebView::begin(Source source) {
  stopLoading();
  source_ = std::move(source);
  url_ = source_.isRequest ? source_.request.url : source_.baseURL;
  loading_ = true;
  // Read after stopLoading has raised it, so this number belongs to the new load.
  const std::uint64_t generation = generation_;
  std::weak_ptr<View> weak = weak_from_this();
  // As on the phone, the start is reported later on the main loop, never inside the call.
  RunLoop::main().post([weak, generation] {
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    // Another load or a stop may have come between the post and this moment, and the view may be
    // gone.
    if (!self || self->generation_ != generation) return;
    if (auto d = self->delegate()) d->webViewDidStartLoad(*self);
    if (self->generation_ != generation) return;  // the delegate started another load
    if (self->source_.isRequest) self->fetch(generation);
    else self->show(self->source_.html, self->source_.baseURL);
  });
}

void WebView::fetch(std::uint64_t generation) {
  http::Callbacks callbacks;
  callbacks.owner = weak_from_this();
  callbacks.finished = [this, generation](const http::Request& request, const http::Response& response) {
    if (generation_ != generation) return;
    // Cleared before show, because finishIfDone takes a set pageCall_ to mean that the page is
    // still on its way.
    pageCall_ = nullptr;
    // After redirects the page is where they led (a form's answer often is).
    if (!response.url.empty()) url_ = response.url;
    // Matched by its beginning, so a type followed by a charset still counts as plain text.
    const std::string type = response.header("Content-Type");
    show(type.starts_with("text/plain") ? plainTextPage(response.body) : response.body, url_);
  };
  callbacks.failed = [this, generation](const http::Request&, const http::Error& error) {
    if (generation_ != generation) return;
    pageCall_ = nullptr;
    // Cleared before the delegate is told, so it sees a view that is no longer loading and may
    // start a new load from the call.
    loading_ = false;
    if (auto d = delegate()) d->webViewDidFailLoadWithError(*this, error);
  };
  if (source_.post) pageCall_ = http::HttpClient::shared().postForm(source_.request, *source_.post, std::move(callbacks));
  else pageCall_ = http::HttpClient::shared().get(source_.request, std::move(callbacks));
}

void WebView::show(const std::string& html, const std::string& baseURL) {
  // The order matters from here on: the fields must exist before layOut places them, and pictures
  // are asked for after the layout, which can decide what is needed. The last call finishes a page
  // that has no pictures to wait for.
  page_ = std::make_unique<render::HtmlContainer>(html, baseURL);
  scrollView_->setContentOffset(scrollView_->minimumContentOffset());
  makeFields();
  layOut();
  fetchPictures();
  finishIfDone();
}

void WebView::fetchPictures() {
  if (!page_) return;
  for (const std::string& url : page_->takeImageRequests()) {
    // Only web addresses: a page never reads the device's files.
    if (!isWeb(schemeOf(url))) continue;
    const std::uint64_t generation = generation_;
    auto arrived = [this, generation, url](std::shared_ptr<render::Image> image) {
      if (generation_ != generation || !page_) return;
      page_->setImage(url, std::move(image));
      // Counted down before fetchPictures can count up again. If the last picture arrives and the
      // new layout asks for two more, the count goes from 1 to 0 to 2, and finishIfDone keeps
      // waiting.
      --picturesPending_;
      layOut();
      fetchPictures();  // a picture may change the layout, and so what else is asked for
      finishIfDone();
    };
    http::Callbacks callbacks;
    callbacks.owner = weak_from_this();
    callbacks.finished = [arrived](const http::Request&, const http::Response& response) {
      // One image pixel is one CSS pixel; what does not decode stays an empty picture.
      arrived(response.statusCode == 200 ? render::Image::fromData(response.body, 1) : nullptr);
    };
    // A failed picture also counts as arrived, so it cannot hold up the end of the load.
    callbacks.failed = [arrived](const http::Request&, const http::Error&) { arrived(nullptr); };
    ++picturesPending_;
    pictureCalls_.push_back(http::HttpClient::shared().get(http::Request(url, http::BodyKind::Picture), std::move(callbacks)));
  }
}

void WebView::finishIfDone() {
  if (!loading_ || pageCall_ || picturesPending_ > 0) return;
  // Cleared first, so that later calls return at the top and the delegate is told once per load.
  loading_ = false;
  pictureCalls_.clear();
  if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::layOut() {
  const double width = frame().width;
  if (page_) page_->layout(width, frame().height);
  const double height = page_ ? page_->height() : 0;
  // The document view is as tall as the whole page, so its coordinates are page coordinates and
  // scrolling needs no new layout.
  documentView_->setFrame({0, 0, width, height});
  scrollView_->setContentSize({width, height});
  placeFields();
  setNeedsDisplay();
}

// One text field per text control of the page, over its box; they scroll with the page.
void WebView::makeFields() {
  for (auto& view : fieldViews_)
    if (view) view->removeFromSuperview();
  fieldViews_.clear();
  forms_ = page_ ? page_->forms() : std::vector<render::HtmlForm>{};
  fields_ = page_ ? page_->formFields() : std::vector<render::HtmlFormField>{};
  // The field handlers hold the web view weakly; it owns the fields, so a strong reference would
  // make a cycle. shared_from_this also requires that the web view already has a shared owner.
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const auto& field = fields_[i];
    using Kind = render::HtmlFieldKind;
    std::shared_ptr<TextField> view;
    // A text area gets no submit handler, unlike the single-line fields below.
    if (field.kind == Kind::TextArea) {
      view = std::make_shared<TextView>();
    } else if (field.kind == Kind::Text || field.kind == Kind::Password) {
      view = std::make_shared<TextField>();
      view->setSecureTextEntry(field.kind == Kind::Password);
      view->addTarget(ControlEventEditingDidEndOnExit, [weak, i](Control&) {
        if (auto self = weak.lock()) self->submit(i);
      });
    }
    if (view) {
      view->setFont(render::Font{.name = "Web", .size = field.fontSize});
      view->setText(field.value);
      view->setPlaceholder(field.placeholder);
      view->setEnabled(!field.disabled);
      view->setAutocapitalizationType(TextAutocapitalizationType::None);
      view->setAutocorrectionType(TextAutocorrectionType::No);
      view->addTarget(ControlEventEditingDidBegin | ControlEventEditingDidEnd, [weak, i](Control&) {
        if (auto self = weak.lock()) self->fieldEditingChanged(i);
      });
      documentView_->addSubview(view);
    }
    // A null entry is stored for controls without a text field, which keeps the indexes in step
    // with fields_.
    fieldViews_.push_back(std::move(view));
  }
}

void WebView::fieldEditingChanged(std::size_t field) {
  bool editing = false;
  // All fields are checked, not just the one that sent the event, so the inset goes back to zero
  // only when none is being edited.
  for (const auto& view : fieldViews_) editing = editing || (view && view->isEditing());
  double covered = 0;
  if (Window* win = window(); editing && win && win->isKeyboardVisible()) {
    const Rect mine = convertRect(bounds(), nullptr);
    // A view from y 64 to 480 with a keyboard that starts at 264 has 216 points covered. The clamp
    // handles a keyboard wholly below the view or reaching above it.
    covered = std::clamp(mine.maxY() - win->keyboardFrame().y, 0.0, mine.height);
  }
  EdgeInsets inset = scrollView_->contentInset();
  inset.bottom = covered;
  scrollView_->setContentInset(inset);
  // Runs after the inset is set, because reveal subtracts it from the height.
  if (editing && field < fields_.size() && fieldViews_[field] && fieldViews_[field]->isEditing()) reveal(fields_[field].frame);
}

// Scrolls the page so that the rectangle shows in the part of the view the keyboard leaves.
void WebView::reveal(const Rect& r) {
  const double height = frame().height - scrollView_->contentInset().bottom;
  Point o = scrollView_->contentOffset();
  // With 200 points showing from offset 0, a box from 250 to 280 needs offset 80. A box taller
  // than the space is aligned at its top instead, which the min takes care of.
  if (r.maxY() > o.y + height) o.y = std::min(r.y, r.maxY() - height);
  if (r.y < o.y) o.y = r.y;
  o.y = std::clamp(o.y, scrollView_->minimumContentOffset().y, scrollView_->maximumContentOffset().y);
  scrollView_->setContentOffset(o);
}

void WebView::placeFields() {
  if (!page_ || fields_.empty()) return;
  // Only the frames are taken from the fresh list; the views stay, and with them what has been
  // typed.
  const auto now = page_->formFields();
  for (std::size_t i = 0; i < fields_.size() && i < now.size(); ++i) {
    fields_[i].frame = now[i].frame;
    if (const auto& view = fieldViews_[i]) {
      view->setFrame(now[i].frame);
      // A control without a box in the layout must not leave a stray field on the page.
      view->setHidden(now[i].frame.width <= 0 || now[i].frame.height <= 0);
    }
  }
}

// Finds the first control of that name that has a text field; buttons and hidden controls are
// passed over.
std::shared_ptr<TextField> WebView::formField(const std::string& name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fieldViews_[i] && fields_[i].name == name) return fieldViews_[i];
  return nullptr;
}

std::optional<std::size_t> WebView::buttonAt(Point point) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].kind == render::HtmlFieldKind::Submit && !fields_[i].disabled && fields_[i].frame.contains(point)) return i;
  return std::nullopt;
}

// Unlike buttonAt, this also finds disabled buttons, but not those without a visible box.
std::optional<std::size_t> WebView::buttonNamed(const std::string& label) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const auto& f = fields_[i];
    if (f.kind == render::HtmlFieldKind::Submit && f.label == label && f.frame.width > 0 && f.frame.height > 0) return i;
  }
  return std::nullopt;
}

bool WebView::submitFormWithButton(const std::string& label) {
  auto button = buttonNamed(label);
  if (!button || fields_[*button].disabled) return false;
  submit(*button);
  // True means that an enabled button was found; submit can still end without a load, for instance
  // when the delegate refuses.
  return true;
}

// The fields of the control's form as a browser sends them: in document order, each named
// and enabled one, hidden ones too, and of the buttons only the one that submits.
void WebView::submit(std::size_t control) {
  if (!page_ || control >= fields_.size()) return;
  const int form = fields_[control].form;
  if (form < 0 || form >= static_cast<int>(forms_.size())) return;  // outside a form nothing is sent
  using Kind = render::HtmlFieldKind;
  // Return in a text field submits as the form's first button would.
  if (fields_[control].kind != Kind::Submit) {
    // If the form has no enabled button, control stays on the text field and no button value is
    // sent.
    for (std::size_t i = 0; i < fields_.size(); ++i)
      if (fields_[i].form == form && fields_[i].kind == Kind::Submit && !fields_[i].disabled) {
        control = i;
        break;
      }
  }
  http::FormFields data;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const auto& f = fields_[i];
    if (f.form != form || f.disabled || f.name.empty()) continue;
    // Hidden controls and the pressed button send the value from the page, text controls what
    // their view holds now.
    if (f.kind == Kind::Hidden || (f.kind == Kind::Submit && i == control)) data.emplace_back(f.name, f.value);
    else if (fieldViews_[i]) data.emplace_back(f.name, fieldViews_[i]->text());
  }
  const render::HtmlForm& how = forms_[form];
  // An empty action sends the form to the page's own address, which after a redirect is the final
  // one.
  const std::string action = withoutFragment(escapedURL(how.action.empty() ? url_ : page_->resolve(how.action)));
  // Forms go to the web only (no mail, no scripts).
  if (!isWeb(schemeOf(action))) return;
  if (how.method == "post") {
    if (!shouldStart(action, WebViewNavigationType::FormSubmitted)) return;
    begin(Source::fetch(http::Request(action), std::move(data)));
  } else {
    // The form data replaces a query already in the action: "find?a=1" with q=x becomes
    // "find?q=x".
    const std::string target = action.substr(0, action.find('?')) + "?" + http::encodeForm(data);
    if (!shouldStart(target, WebViewNavigationType::FormSubmitted)) return;
    begin(Source::fetch(http::Request(target)));
  }
}

void WebView::layoutSubviews() { scrollView_->setFrame({0, 0, frame().width, frame().height}); }

// At once, not at the next layout pass: a screen reads the page's height right after sizing.
void WebView::boundsSizeChanged(Size oldSize) {
  // Only a new width can change the line breaks, so a change of height alone does not lay the page
  // out again.
  if (page_ && page_->laidOutWidth() != frame().width) layOut();
}

double WebView::contentHeight() const { return page_ ? page_->height() : 0; }

// No script runs here: four exact expressions are answered from the laid-out page, and anything
// else gives an empty string.
std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) const {
  if (!page_) return {};
  const std::string expression = trimmed(script);
  if (expression == "document.body.scrollHeight") return number(page_->bodyScrollHeight(frame().height));
  if (expression == "document.body.offsetHeight") return number(page_->bodyOffsetHeight());
  if (expression == "document.documentElement.scrollHeight")
    return number(std::max(page_->height(), std::floor(frame().height)));
  if (expression == "document.title") return page_->title();
  return {};
}

std::string WebView::visibleText() const {
  if (!page_) return {};
  Point offset = scrollView_->contentOffset();
  return page_->textIn(Rect{offset.x, offset.y, frame().width, frame().height});
}

std::vector<WebLink> WebView::links() const {
  std::vector<WebLink> found;
  if (!page_) return found;
  // Link frames are moved from page to view coordinates: a link at y 500 with the page scrolled by
  // 480 is reported at 20.
  Point offset = scrollView_->contentOffset();
  for (const auto& link : page_->links())
    found.push_back({link.text, escapedURL(page_->resolve(link.href)), link.frame.offsetBy(-offset.x, -offset.y)});
  return found;
}

void WebView::drawDocument(render::Canvas& canvas, const Rect& clip) const {
  if (page_) page_->draw(canvas, clip);
}

void WebView::tapAtDocumentPoint(Point point) {
  auto self = weak_from_this().lock();  // the delegate may let go of this view while asked
  if (!page_) return;
  // A button wins over a link at the same point.
  if (auto button = buttonAt(point)) submit(*button);
  else if (auto href = page_->linkAt(point)) followLink(*href);
}

// A place in this page: the element of that id (or anchor of that name), "top" or nothing
// for the top of the page.
void WebView::scrollToFragment(const std::string& fragment) {
  std::optional<double> y;
  if (fragment.empty() || fragment == "top") y = 0;
  else y = page_->anchorTop(fragment);
  // An unknown name leaves the page where it is.
  if (!y) return;
  Point max = scrollView_->maximumContentOffset();
  // A target near the end stops at the maximum offset, so the page is not scrolled past its
  // bottom.
  scrollView_->setContentOffset({scrollView_->contentOffset().x, std::min(*y, max.y)});
}

DriverActions WebView::driverActions() {
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
  auto named = [](const WebView& view, const std::string& text) -> std::optional<WebLink> {
    for (auto& link : view.links())
      if (link.text == text) return link;
    return std::nullopt;
  };
  DriverActions actions = {
      {"tap link", [weak, named](DriverInput& input, const std::string& text) {
         auto self = weak.lock();
         auto link = self ? named(*self, text) : std::nullopt;
         if (!link) return false;
         // Into view first, as a person scrolls to what they want to tap.
         Point offset = self->scrollView_->contentOffset();
         // links() took the scroll offset away, so it is added back to get a rectangle in page
         // coordinates.
         self->scrollView_->scrollRectToVisible(link->frame.offsetBy(offset.x, offset.y), false);
         input.settle();
         // Looked up again because scrolling has moved the link within the view, and settling may
         // have changed the page.
         link = named(*self, text);
         if (!link) return false;
         const Rect& f = link->frame;
         return input.tapAt(*self, {f.x + f.width / 2, f.y + f.height / 2});
       }},
      {"tap button", [weak](DriverInput& input, const std::string& label) {
         auto self = weak.lock();
         auto button = self ? self->buttonNamed(label) : std::nullopt;
         if (!button) return false;
         self->reveal(self->fields_[*button].frame);
         input.settle();
         // Field frames are in page coordinates, unlike those of links, so the offset is
         // subtracted for the tap. The frame is read again in case a layout moved the button.
         const Rect f = self->fields_[*button].frame;
         const Point offset = self->scrollView_->contentOffset();
         return input.tapAt(*self, {f.x + f.width / 2 - offset.x, f.y + f.height / 2 - offset.y});
       }},
      {"wait for load", [weak](DriverInput& input, const std::string& value) {
         // An empty value waits up to 30 seconds; one that is not a number fails at once.
         auto seconds = value.empty() ? std::optional<int>(30) : parseDriverInt(value);
         auto self = weak.lock();
         if (!self || !seconds) return false;
         RunLoop::main().runUntil([&self] { return !self->isLoading(); }, *seconds);
         input.settle();
         // A load that ended in an error also counts as over, since fetch clears loading_ then
         // too.
         return !self->isLoading();
       }}};
  for (auto& action : scrollView_->driverActions()) actions.push_back(std::move(action));
  return actions;
}

void WebView::followLink(const std::string& href) {
  const std::string resolved = page_->resolve(href);
  // A place in this same page: scrolled to, nothing loads.
  if (auto hash = resolved.find('#');
      hash != std::string::npos && withoutFragment(resolved) == withoutFragment(url_)) {
    // For an address that ends in '#' this passes an empty string, which scrolls to the top.
    scrollToFragment(resolved.substr(hash + 1));
    return;
  }
  const std::string url = escapedURL(resolved);
  const std::string scheme = schemeOf(url);
  // Nothing to follow: no address, or a script (scripts do not run).
  if (scheme.empty() || scheme == "javascript") return;
  if (!shouldStart(url, WebViewNavigationType::LinkClicked)) return;
  if (isWeb(scheme)) {
    begin(Source::fetch(http::Request(url)));
  } else {
    // Other schemes, such as mailto, leave the view for the application, but only after the
    // delegate has agreed.
    Application::shared().openURL(url);
  }
}

}  // namespace platform::ui
