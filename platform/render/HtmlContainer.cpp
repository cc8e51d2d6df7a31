/*
 * Lays out an HTML page with litehtml and paints it on a Canvas, answering litehtml's callbacks
 * for fonts, text, pictures, borders and clips. The constructor parses the page, layout() gives
 * the elements their boxes, and the measuring, text, link and form queries then walk that element
 * tree. Pictures go round outside: load_image() queues addresses, takeImageRequests() hands them
 * to the caller, setImage() brings the results back, and a new layout is needed for their sizes to
 * count. draw() passes the Canvas through litehtml as an opaque handle, and the paint callbacks
 * turn it back and apply the clip stack that set_clip() and del_clip() keep.
 */
#include "platform/render/HtmlContainer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

#include <cairo.h>
#include <glib.h>
#include <litehtml/url.h>

#include "platform/render/Canvas.h"
#include "platform/render/HtmlMasterStyle.h"
#include "platform/render/HtmlNesting.h"
#include "platform/render/TextEngine.h"

namespace platform::render {

namespace {

// One parsed master style sheet for every page (parsing it costs more than a small page).
litehtml::context& sharedContext() {
  static litehtml::context context;
  static std::once_flag once;
  // Initialising the static is thread-safe by itself, but loading the sheet is a separate step:
  // call_once makes other threads wait until the sheet is in before they get the context.
  std::call_once(once, [] { context.load_master_stylesheet(htmlMasterStyleSheet()); });
  return context;
}

// The handle is the address draw() was given, so it holds just for the length of that call.
Canvas& canvasOf(litehtml::uint_ptr hdc) { return *reinterpret_cast<Canvas*>(hdc); }

// Alpha goes from 0..255 to 0..1 (128 becomes about 0.5); the other channels pass as they are.
geometry::Color colorOf(const litehtml::web_color& c) { return geometry::Color::rgb(c.red, c.green, c.blue, c.alpha / 255.0); }

// Converts without clamping; code that adds up lengths goes through px() instead.
geometry::Rect rectOf(const litehtml::position& p) { return {double(p.x), double(p.y), double(p.width), double(p.height)}; }

// Lengths from a page's style sheet arrive as ints of any size (a border of 2^31 px): sums of
// them are taken in double, each clamped to what a page could sensibly measure.
constexpr double kMaxLength = 1e7;
// A length of 2147483647 becomes 10000000, so a few of them added together stay finite and exact
// in double, where int sums would overflow.
double px(int length) { return std::clamp(double(length), -kMaxLength, kMaxLength); }
double bottomOf(const litehtml::position& p) { return px(p.y) + px(p.height); }

bool sameColor(const litehtml::web_color& a, const litehtml::web_color& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// One rounded corner is enough to need roundedPath(); applyClips() uses a plain rectangle
// otherwise.
bool hasRadius(const litehtml::border_radiuses& r) {
  return r.top_left_x > 0 || r.top_right_x > 0 || r.bottom_right_x > 0 || r.bottom_left_x > 0;
}

// A rectangle with its own radius at each corner (CSS scales radii that do not fit).
void roundedPath(cairo_t* cr, const geometry::Rect& r, const litehtml::border_radiuses& radius) {
  // One factor scales all four corners, so their proportions hold. With a width of 100 and top
  // radii of 80 and 80, f becomes 100 / 160 = 0.625 and both shrink to 50, meeting in the middle
  // of the edge.
  double tl = radius.top_left_x, tr = radius.top_right_x, br = radius.bottom_right_x, bl = radius.bottom_left_x;
  double f = 1;
  auto fit = [&f](double a, double b, double length) {
    // The second test prevents a division by zero when the length is negative and both radii are
    // 0.
    if (a + b > length && a + b > 0) f = std::min(f, length / (a + b));
  };
  fit(tl, tr, r.width);
  fit(bl, br, r.width);
  fit(tl, bl, r.height);
  fit(tr, br, r.height);
  tl *= f, tr *= f, br *= f, bl *= f;
  // Starts a separate outline without a line from the current point. draw_borders() relies on this
  // to put two outlines in one path.
  cairo_new_sub_path(cr);
  cairo_move_to(cr, r.x + tl, r.y);
  cairo_line_to(cr, r.maxX() - tr, r.y);
  // With y pointing down, growing angles run clockwise: each arc covers a quarter turn from the
  // end of one edge to the start of the next. A corner of radius 0 needs no arc, since the lines
  // already meet there.
  if (tr > 0) cairo_arc(cr, r.maxX() - tr, r.y + tr, tr, -M_PI / 2, 0);
  cairo_line_to(cr, r.maxX(), r.maxY() - br);
  if (br > 0) cairo_arc(cr, r.maxX() - br, r.maxY() - br, br, 0, M_PI / 2);
  cairo_line_to(cr, r.x + bl, r.maxY());
  if (bl > 0) cairo_arc(cr, r.x + bl, r.maxY() - bl, bl, M_PI / 2, M_PI);
  cairo_line_to(cr, r.x, r.y + tl);
  if (tl > 0) cairo_arc(cr, r.x + tl, r.y + tl, tl, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Whether a page starts with a doctype, which puts browsers in standards mode.
bool startsWithDoctype(const std::string& html) {
  std::size_t i = 0;
  // A UTF-8 byte order mark is not white space to isspace(), so it is stepped over first.
  if (html.starts_with("\xEF\xBB\xBF")) i = 3;
  for (;;) {
    while (i < html.size() && std::isspace(static_cast<unsigned char>(html[i]))) ++i;
    // Comments may stand before the doctype, in any number and with spaces between. At the end of
    // the text i equals the size, which compare() accepts, and the mismatch ends the loop.
    if (html.compare(i, 4, "<!--") != 0) break;
    std::size_t end = html.find("-->", i + 4);
    // A comment that never closes swallows the rest of the page, doctype included.
    if (end == std::string::npos) return false;
    i = end + 3;
  }
  static constexpr char kDoctype[] = "<!doctype";
  // sizeof counts the terminating zero, so 9 characters must be left. The subtraction cannot wrap,
  // because i never passes the end.
  if (html.size() - i < sizeof(kDoctype) - 1) return false;
  for (std::size_t k = 0; k + 1 < sizeof(kDoctype); ++k)
    if (std::tolower(static_cast<unsigned char>(html[i + k])) != kDoctype[k]) return false;
  return true;
}

// Line breaking for Chinese: a break may fall between any two ideographs, but closing
// punctuation never starts a line and opening punctuation never ends one.
bool isIdeographic(gunichar c) {
  // Besides ideographs this takes in Hangul, full-width forms, curly quotes and the ellipsis.
  // split_text() asks isClosing() and isOpening() just for characters that pass here, so a mark
  // added to those tables must be covered by these ranges too.
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF) ||
         c == 0x2018 || c == 0x2019 || c == 0x201C || c == 0x201D || c == 0x2026;
}
// These marks stay attached to the word before them in split_text().
bool isClosing(gunichar c) {
  static constexpr gunichar kClosing[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF01,
                                          0xFF09, 0xFF3D, 0xFF5D, 0x300D, 0x300F, 0x3011, 0x300B, 0x3009,
                                          0x3015, 0x3017, 0x2019, 0x201D, 0x2026, 0x30FC, 0x3005};
  return std::find(std::begin(kClosing), std::end(kClosing), c) != std::end(kClosing);
}
// These marks open a new word in split_text() and hold it open for the character that follows.
bool isOpening(gunichar c) {
  static constexpr gunichar kOpening[] = {0xFF08, 0xFF3B, 0xFF5B, 0x300C, 0x300E, 0x3010,
                                          0x300A, 0x3008, 0x3014, 0x3016, 0x2018, 0x201C};
  return std::find(std::begin(kOpening), std::end(kOpening), c) != std::end(kOpening);
}

// Runs of white space become one space, and none is left at either end: "  a \n b " gives "a b".
std::string collapseSpaces(const std::string& text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      // A space is just noted here and written when another character follows, which drops
      // trailing ones; the test on out drops leading ones.
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// Depth first over the laid-out, visible elements.
template <class F>
void forEachVisible(const litehtml::element::ptr& el, const F& visit) {
  // An invisible element hides its whole subtree. When visit returns false the children are
  // skipped, but the walk goes on with the siblings.
  if (!el || !el->is_visible()) return;
  if (!visit(el)) return;
  for (std::size_t i = 0; i < el->get_children_count(); ++i) forEachVisible(el->get_child(static_cast<int>(i)), visit);
}

// A null attribute gives an empty string, so callers can pass get_attr() results straight in.
std::string loweredText(const char* text) {
  std::string out = text ? text : "";
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isTag(const litehtml::element::ptr& el, const char* name) {
  // An element without a tag name matches nothing.
  const char* tag = el->get_tagName();
  return tag && litehtml::t_strcasecmp(tag, name) == 0;
}

// The placement is the content box, so padding and border are added around it. Content at x 20 and
// 100 wide, with 5 of padding and 1 of border on each side, gives x 14 and width 112.
geometry::Rect borderBoxOf(const litehtml::element::ptr& el) {
  litehtml::position p = el->get_placement();
  const double left = px(el->padding_left()) + px(el->border_left()), top = px(el->padding_top()) + px(el->border_top());
  return {px(p.x) - left, px(p.y) - top, px(p.width) + left + px(el->padding_right()) + px(el->border_right()),
          px(p.height) + top + px(el->padding_bottom()) + px(el->border_bottom())};
}

// Every element in document order, shown or not, with the index of the form it is inside.
template <class F>
void forEachInForms(const litehtml::element::ptr& el, int& forms, int form, bool shown, const F& visit) {
  // The counter is shared by reference over the whole walk, while form is passed by value: leaving
  // a form's subtree brings back the outer index, or the caller's -1. Invisibility is handed down
  // through shown instead of ending the walk, so hidden fields are still visited.
  if (!el) return;
  shown = shown && el->is_visible();
  // The index is set before the visit, so a form element is visited with its own number, which
  // forms() depends on.
  if (isTag(el, "form")) form = forms++;
  visit(el, form, shown);
  for (std::size_t i = 0; i < el->get_children_count(); ++i)
    forEachInForms(el->get_child(static_cast<int>(i)), forms, form, shown, visit);
}

}  // namespace

HtmlContainer::HtmlContainer(const std::string& html, const std::string& baseURL)
    : baseURL_(baseURL), standards_(startsWithDoctype(html)) {
  // Parsing calls back into this object (create_element, set_base_url, load_image and others), so
  // the document is made in the body, after the members exist. The nesting is limited first
  // because the tree walks here recurse once per level.
  document_ = litehtml::document::createFromUTF8(limitHtmlNesting(html).c_str(), this, &sharedContext());
}

HtmlContainer::~HtmlContainer() {
  // The document hands its fonts back through this container: it goes first.
  document_.reset();
}

void HtmlContainer::layout(double width, double viewportHeight) {
  // The viewport must be stored before media_changed(), which asks get_media_features() for it to
  // choose the media rules that apply.
  viewportWidth_ = width;
  viewportHeight_ = viewportHeight;
  laidOutWidth_ = width;
  if (!document_) return;
  document_->media_changed();
  // litehtml lays out in whole pixels; a width that rounds to 0 is raised to 1.
  document_->render(std::max(1, static_cast<int>(std::lround(width))));
  // Measured once per layout, after the boxes have their places.
  height_ = measureHeight();
}

double HtmlContainer::width() const { return document_ ? document_->width() : 0; }

// The bottom of the root's box and of every box inside it. Text is left out: a glyph taller
// than its line (line-height below the face's own) does not lengthen a page in a browser.
double HtmlContainer::measureHeight() const {
  auto root = document_ ? document_->root() : nullptr;
  if (!root) return 0;
  double bottom = 0;
  forEachVisible(root, [&](const litehtml::element::ptr& el) {
    // The root is entered but not measured: its own box would hide how far the content reaches.
    // Its padding, border and margin are added at the end.
    if (el == root) return true;
    const bool text = el->get_children_count() == 0 && !el->is_replaced();
    if (!text && el->get_display() != litehtml::display_inline) {
      litehtml::position p = el->get_placement();
      double edge = bottomOf(p) + px(el->padding_bottom()) + px(el->border_bottom());
      // The body's bottom margin lengthens the page: a border edge at 500 with a margin of 8
      // counts as 508. Margins of other elements inside the root are not added.
      if (el->is_body()) edge += px(el->margin_bottom());
      bottom = std::max(bottom, edge);
    }
    // What an element clips does not reach beyond it.
    return el->get_overflow() == litehtml::overflow_visible;
  });
  return bottom + px(root->padding_bottom()) + px(root->border_bottom()) + px(root->margin_bottom());
}

// Counts levels with the root as 1, and gives 0 without a document. The pending list replaces
// recursion, so a deep tree cannot exhaust the call stack.
int HtmlContainer::depth() const {
  int deepest = 0;
  std::vector<std::pair<litehtml::element::ptr, int>> pending;
  if (auto root = document_ ? document_->root() : nullptr) pending.emplace_back(root, 1);
  while (!pending.empty()) {
    // The entry is moved out before pop_back() destroys it; the pushes below may also reallocate
    // the vector.
    auto [el, depth] = std::move(pending.back());
    pending.pop_back();
    deepest = std::max(deepest, depth);
    for (std::size_t i = 0; i < el->get_children_count(); ++i) pending.emplace_back(el->get_child(static_cast<int>(i)), depth + 1);
  }
  return deepest;
}

// Content, padding and border, as the DOM's offsetHeight counts them; 0 for a page without a body.
double HtmlContainer::bodyOffsetHeight() const {
  auto root = document_ ? document_->root() : nullptr;
  auto body = root ? root->select_one("body") : nullptr;
  if (!body) return 0;
  return px(body->get_position().height) + px(body->padding_top()) + px(body->padding_bottom()) +
         px(body->border_top()) + px(body->border_bottom());
}

double HtmlContainer::bodyScrollHeight(double viewportHeight) const {
  // Without a doctype the body stands for the whole page and fills at least the viewport: a page
  // of 300 in a viewport of 600.7 gives 600.
  if (!standards_) return std::max(height(), std::floor(viewportHeight));
  auto root = document_ ? document_->root() : nullptr;
  auto body = root ? root->select_one("body") : nullptr;
  if (!body) return 0;
  // In standards mode the borders are left out, which is the difference from bodyOffsetHeight().
  return px(body->get_position().height) + px(body->padding_top()) + px(body->padding_bottom());
}

void HtmlContainer::draw(Canvas& canvas, const geometry::Rect& clip) {
  if (!document_) return;
  // The extra pixel makes up for rounding the origin down. A clip from 10.6, 20 wide, ends at
  // 30.6: the area starts at 10 and is 21 wide, reaching 31, where 20 would stop at 30.
  litehtml::position area(static_cast<int>(std::floor(clip.x)), static_cast<int>(std::floor(clip.y)),
                          static_cast<int>(std::ceil(clip.width)) + 1, static_cast<int>(std::ceil(clip.height)) + 1);
  // Clips left from an earlier drawing would cut into this one.
  clips_.clear();
  document_->draw(reinterpret_cast<litehtml::uint_ptr>(&canvas), 0, 0, &area);
}

std::string HtmlContainer::textIn(const geometry::Rect& area) const {
  std::string text;
  // -1 means that no line is open, so the next box starts without a line break before it.
  double lineBottom = -1;
  bool pendingSpace = false;
  forEachVisible(document_ ? document_->root() : nullptr, [&](const litehtml::element::ptr& el) {
    // Containers are just walked through; the text comes from elements without children.
    if (el->get_children_count() > 0) return true;
    litehtml::position p = el->get_placement();
    // Glyph boxes may overhang their lines: a box counts where its middle is.
    const double middle = p.y + p.height / 2.0;
    // The vertical test includes the top and excludes the bottom, so of two areas stacked edge to
    // edge a line falls in one, not both. Horizontally it is enough to touch the area.
    if (middle < area.y || middle >= area.maxY() || p.x > area.maxX() || px(p.x) + px(p.width) < area.x) return false;
    if (el->is_break()) {
      // A break before any text is dropped, so the result never starts with an empty line.
      if (!text.empty()) text += '\n';
      lineBottom = -1;
      pendingSpace = false;
      return false;
    }
    litehtml::tstring piece;
    el->get_text(piece);
    if (piece.empty()) return false;
    if (el->is_white_space()) {
      // White space is held back until a piece follows on the same line; at the start, after a
      // line break or at the end it leaves nothing.
      pendingSpace = !text.empty() && text.back() != '\n';
      return false;
    }
    // A box below the current line starts a new one.
    if (lineBottom >= 0 && middle >= lineBottom) {
      text += '\n';
      lineBottom = -1;
    } else if (pendingSpace) {
      text += ' ';
    }
    pendingSpace = false;
    // The tallest box so far sets the line's bottom. A box without height counts as 1, so it still
    // marks a line.
    lineBottom = std::max(lineBottom, px(p.y) + std::max(1.0, px(p.height)));
    text += piece;
    return false;
  });
  return text;
}

std::vector<HtmlLink> HtmlContainer::links() const {
  std::vector<HtmlLink> found;
  forEachVisible(document_ ? document_->root() : nullptr, [&](const litehtml::element::ptr& el) {
    const char* tag = el->get_tagName();
    const char* href = el->get_attr("href");
    // Elements that are not links are searched further. A link's own subtree is not, as the visit
    // ends with false.
    if (!tag || !href || litehtml::t_strcasecmp(tag, "a") != 0) return true;
    litehtml::tstring text;
    el->get_text(text);
    // Inline links have no box of their own: they span the boxes of what they hold.
    geometry::Rect frame;
    bool first = true;
    forEachVisible(el, [&](const litehtml::element::ptr& part) {
      litehtml::position p = part->get_placement();
      // A part without area adds nothing to the frame, but its children may have boxes.
      if (p.width <= 0 || p.height <= 0) return true;
      geometry::Rect r = rectOf(p);
      if (first) {
        frame = r;
        first = false;
      } else {
        // The smallest rectangle around both: parts from 10 to 40 and from 35 to 60 give x 10 and
        // width 50. A link broken over two lines gets one frame covering both.
        double x0 = std::min(frame.x, r.x), y0 = std::min(frame.y, r.y);
        frame = {x0, y0, std::max(frame.maxX(), r.maxX()) - x0, std::max(frame.maxY(), r.maxY()) - y0};
      }
      return true;
    });
    // A link with no visible box is left out. The address is passed on as written, not resolved.
    if (!first) found.push_back({href, collapseSpaces(text), frame});
    return false;
  });
  return found;
}

std::optional<double> HtmlContainer::anchorTop(const std::string& name) const {
  std::optional<double> top;
  forEachVisible(document_ ? document_->root() : nullptr, [&](const litehtml::element::ptr& el) {
    // Returning false does not stop the walk, so this test keeps the first match in document order
    // and skips the rest.
    if (top) return false;
    const char* id = el->get_attr("id");
    const char* anchor = el->get_attr("name");
    const char* tag = el->get_tagName();
    // An id counts on any element, a name just on an "a".
    if ((id && name == id) || (anchor && name == anchor && tag && litehtml::t_strcasecmp(tag, "a") == 0)) {
      // From the content box up to the outer edge of the top border: 120 with 10 of padding and 2
      // of border gives 108.
      top = px(el->get_placement().y) - px(el->padding_top()) - px(el->border_top());
      return false;
    }
    return true;
  });
  return top;
}

std::optional<std::string> HtmlContainer::linkAt(geometry::Point point) {
  if (!document_) return std::nullopt;
  // The answer comes through on_anchor_click(), which runs inside the calls below. Clearing first
  // keeps an earlier address from being returned for a point without a link.
  clicked_.reset();
  litehtml::position::vector redraw;
  int x = static_cast<int>(std::floor(point.x)), y = static_cast<int>(std::floor(point.y));
  document_->on_lbutton_down(x, y, x, y, redraw);
  document_->on_lbutton_up(x, y, x, y, redraw);
  // Undoes the hover state that the simulated click left on the elements.
  document_->on_mouse_leave(redraw);
  auto url = std::move(clicked_);
  // A moved-from optional still holds a value, so it has to be emptied separately.
  clicked_.reset();
  return url;
}

std::vector<HtmlForm> HtmlContainer::forms() const {
  std::vector<HtmlForm> found;
  int count = 0;
  forEachInForms(document_ ? document_->root() : nullptr, count, -1, true,
                 [&](const litehtml::element::ptr& el, int form, bool) {
                   // Forms are numbered as they are met, so a new one has exactly the index
                   // found.size(); smaller indexes belong to elements inside known forms, and -1
                   // to those outside. An HtmlFormField's form is thus a position in this list.
                   if (form < static_cast<int>(found.size()) || !isTag(el, "form")) return;
                   const char* action = el->get_attr("action");
                   // Any method other than "post", a missing one included, counts as "get".
                   found.push_back({loweredText(el->get_attr("method")) == "post" ? "post" : "get", action ? action : ""});
                 });
  return found;
}

std::vector<HtmlFormField> HtmlContainer::formFields() const {
  std::vector<HtmlFormField> found;
  int count = 0;
  forEachInForms(document_ ? document_->root() : nullptr, count, -1, true,
                 [&](const litehtml::element::ptr& el, int form, bool shown) {
                   HtmlFormField field;
                   // Inputs and text areas were made as HtmlFormControl by create_element();
                   // buttons are litehtml's own elements and are handled in the next branch.
                   if (auto control = std::dynamic_pointer_cast<HtmlFormControl>(el)) {
                     field.kind = control->kind();
                     field.value = control->initialValue();
                     field.label = control->label();
                     const bool text = field.kind != HtmlFieldKind::Submit;
                     // Submit controls report the border box, other kinds the content box. A
                     // control that is not shown stays in the list with an empty frame.
                     field.frame = !shown ? geometry::Rect{} : text ? rectOf(el->get_placement()) : borderBoxOf(el);
                   } else if (isTag(el, "button")) {
                     const std::string type = loweredText(el->get_attr("type"));
                     // A button without a type submits its form; other types, such as "reset", are
                     // not listed.
                     if (!type.empty() && type != "submit") return;
                     field.kind = HtmlFieldKind::Submit;
                     const char* value = el->get_attr("value");
                     field.value = value ? value : "";
                     litehtml::tstring text;
                     el->get_text(text);
                     field.label = collapseSpaces(text);
                     if (shown) field.frame = borderBoxOf(el);
                   } else {
                     return;
                   }
                   field.form = form;
                   const char* name = el->get_attr("name");
                   const char* placeholder = el->get_attr("placeholder");
                   field.name = name ? name : "";
                   field.placeholder = placeholder ? placeholder : "";
                   // The attribute's presence decides, so disabled="false" disables too.
                   field.disabled = el->get_attr("disabled") != nullptr;
                   field.fontSize = el->get_font_size();
                   found.push_back(std::move(field));
                 });
  return found;
}

std::string HtmlContainer::resolve(const std::string& reference) const {
  // Without a base there is nothing to resolve against, and the reference stays as written.
  if (baseURL_.empty()) return reference;
  return litehtml::resolve(litehtml::url(baseURL_), litehtml::url(reference)).string();
}

// A picture's address: relative to the style sheet that names it, if it has an address of
// its own, else to the page.
std::string HtmlContainer::pictureURL(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) const {
  // The style sheet's address may itself be relative to the page, so it is resolved first. For a
  // sheet at css/main.css, ../img/a.png ends up as img/a.png beside the page. src must not be
  // null; both callers check it.
  if (!baseurl || !*baseurl) return resolve(src);
  return litehtml::resolve(litehtml::url(resolve(baseurl)), litehtml::url(src)).string();
}

// Each address is handed out once: the queue is emptied here, while images_ keeps the entry that
// stops load_image() from asking again.
std::vector<std::string> HtmlContainer::takeImageRequests() { return std::exchange(imageRequests_, {}); }

// The address must be the string takeImageRequests() gave, as look-ups compare it exactly. Storing
// null for a failed picture leaves it blank without a new request.
void HtmlContainer::setImage(const std::string& url, std::shared_ptr<Image> image) { images_[url] = std::move(image); }

std::shared_ptr<Image> HtmlContainer::imageFor(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) const {
  if (!src || !*src) return nullptr;
  auto it = images_.find(pictureURL(src, baseurl));
  // Null stands for both a picture never asked for and one that has not arrived.
  return it == images_.end() ? nullptr : it->second;
}

// document_container ------------------------------------------------------------------------

litehtml::uint_ptr HtmlContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                              litehtml::font_style italic, unsigned int decoration,
                                              litehtml::font_metrics* fm) {
  // litehtml keeps the handle's raw address, so each one is allocated separately: fonts_ may move
  // its pointers when it grows, but not what they point to.
  auto handle = std::make_unique<FontHandle>();
  // Every family the page names becomes the installed CJK face (the only one there is).
  handle->font = Font{.name = "Web", .size = double(std::max(1, size)), .weight = std::clamp(weight, 100, 900),
                      .italic = italic == litehtml::fontStyleItalic};
  handle->decoration = decoration;
  FontMetrics m = TextEngine::shared().metrics(handle->font);
  handle->ascent = m.ascent;
  handle->xHeight = m.xHeight;
  if (fm) {
    fm->height = static_cast<int>(std::lround(m.height));
    fm->ascent = static_cast<int>(std::lround(m.ascent));
    // Taken by subtraction so that both parts add up to the height after rounding: a height of
    // 23.4 and an ascent of 17.6 become 23 and 18, leaving 5.
    fm->descent = fm->height - fm->ascent;
    fm->x_height = static_cast<int>(std::lround(m.xHeight));
    // Asks litehtml to draw spaces too; otherwise an underline would have gaps between words.
    fm->draw_spaces = handle->font.italic || decoration != litehtml::font_decoration_none;
  }
  fonts_.push_back(std::move(handle));
  return reinterpret_cast<litehtml::uint_ptr>(fonts_.back().get());
}

void HtmlContainer::delete_font(litehtml::uint_ptr hFont) {
  auto* handle = reinterpret_cast<FontHandle*>(hFont);
  // Erasing the entry destroys the font, so the handle must not be used afterwards. One that is
  // not found changes nothing.
  std::erase_if(fonts_, [handle](const auto& f) { return f.get() == handle; });
}

int HtmlContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
  auto* handle = reinterpret_cast<FontHandle*>(hFont);
  if (!handle || !text) return 0;
  // Measured by the same engine and font that draw_text() uses, so the laid-out boxes fit the
  // drawn glyphs to within the rounding.
  return static_cast<int>(std::lround(TextEngine::shared().advance(text, handle->font)));
}

void HtmlContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                              litehtml::web_color color, const litehtml::position& pos) {
  auto* handle = reinterpret_cast<FontHandle*>(hFont);
  if (!handle || !text || !*text) return;
  Canvas& canvas = canvasOf(hdc);
  cairo_t* cr = canvas.context();
  cairo_save(cr);
  // The clips go inside the save and restore pair, which takes them off again for the next
  // callback.
  applyClips(canvas);
  geometry::Color c = colorOf(color);
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * canvas.alpha());
  TextEngine::shared().draw(cr, pos.x, pos.y, TextRequest{.text = text, .font = handle->font});
  const double baseline = pos.y + handle->ascent;
  // A sixteenth of the font size, at least 1: a 16 px font gets a line of 1, a 32 px font one of
  // 2.
  const double thickness = std::max(1.0, handle->font.size / 16);
  auto line = [&](double y) {
    cairo_rectangle(cr, pos.x, y, pos.width, thickness);
    cairo_fill(cr);
  };
  // The decorations are bits, so several can be drawn for the same text.
  if (handle->decoration & litehtml::font_decoration_underline) line(baseline + thickness);
  // Centred on half the x-height: with an x-height of 8 and a thickness of 1, the line runs from
  // 4.5 to 3.5 above the baseline.
  if (handle->decoration & litehtml::font_decoration_linethrough) line(baseline - handle->xHeight / 2 - thickness / 2);
  if (handle->decoration & litehtml::font_decoration_overline) line(pos.y);
  cairo_restore(cr);
}

// There are 96 pixels and 72 points to the inch, so 12 pt gives 16 px.
int HtmlContainer::pt_to_px(int pt) const { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }
int HtmlContainer::get_default_font_size() const { return 16; }
const litehtml::tchar_t* HtmlContainer::get_default_font_name() const { return "sans-serif"; }

void HtmlContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
  Canvas& canvas = canvasOf(hdc);
  canvas.save();
  applyClips(canvas);
  geometry::Rect r = rectOf(marker.pos);
  if (!marker.image.empty()) {
    // While the picture has not arrived the item has no marker; the drawn shapes do not stand in
    // for it.
    if (auto image = imageFor(marker.image.c_str(), marker.baseurl)) canvas.drawImage(*image, r);
  } else if (marker.marker_type == litehtml::list_style_type_circle) {
    cairo_t* cr = canvas.context();
    geometry::Color c = colorOf(marker.color);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * canvas.alpha());
    cairo_set_line_width(cr, 1);
    // The radius is half a pixel short because the stroke spreads to both sides of its path: in a
    // box 8 wide it is 3.5, and the line covers 3 to 4, just inside the box.
    cairo_arc(cr, r.x + r.width / 2, r.y + r.height / 2, std::max(0.5, r.width / 2 - 0.5), 0, 2 * M_PI);
    cairo_stroke(cr);
  } else if (marker.marker_type == litehtml::list_style_type_square) {
    canvas.fillRect(r, colorOf(marker.color));
  } else if (marker.marker_type == litehtml::list_style_type_disc) {
    canvas.fillEllipse(r, colorOf(marker.color));
  }
  canvas.restore();
}

void HtmlContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) {
  if (!src || !*src) return;
  std::string url = pictureURL(src, baseurl);
  // The test is for the key, not the picture, so one still on its way is not requested twice
  // however many elements use it.
  if (images_.count(url)) return;
  images_[url] = nullptr;  // asked for; empty until it arrives
  imageRequests_.push_back(std::move(url));
}

void HtmlContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) {
  if (auto image = imageFor(src, baseurl)) {
    geometry::Size size = image->size();
    sz.width = static_cast<int>(std::lround(size.width));
    sz.height = static_cast<int>(std::lround(size.height));
  } else {
    // A picture that is not there yet takes no room of its own.
    sz.width = sz.height = 0;
  }
}

void HtmlContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
  Canvas& canvas = canvasOf(hdc);
  cairo_t* cr = canvas.context();
  canvas.save();
  applyClips(canvas);
  // The rounded outline becomes the clip, so both the colour and the picture tiles below are cut
  // at the corners.
  roundedPath(cr, rectOf(bg.clip_box), bg.border_radius);
  cairo_clip(cr);
  if (bg.color.alpha > 0) canvas.fillRect(rectOf(bg.clip_box), colorOf(bg.color));
  auto image = imageFor(bg.image.c_str(), bg.baseurl.c_str());
  // The tile size divides and steps the loops below; at 0 they would never end.
  if (image && bg.image_size.width > 0 && bg.image_size.height > 0) {
    const double w = bg.image_size.width, h = bg.image_size.height;
    double x0 = bg.position_x, y0 = bg.position_y;
    const geometry::Rect box = rectOf(bg.clip_box);
    const bool repeatX = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
    const bool repeatY = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
    // Moves the first tile to the box's left edge or less than one tile before it, from either
    // side. With tiles 10 wide and the box at 0, a position of 25 moves by 3 tiles and one of -25
    // by -2 tiles, both to -5.
    if (repeatX) x0 -= std::ceil((x0 - box.x) / w) * w;
    if (repeatY) y0 -= std::ceil((y0 - box.y) / h) * h;
    // Without repetition the end lies 1 past the start, so the loop draws a single tile, as a tile
    // is at least 1 pixel wide.
    const double x1 = repeatX ? box.maxX() : x0 + 1, y1 = repeatY ? box.maxY() : y0 + 1;
    for (double y = y0; y < y1; y += h)
      for (double x = x0; x < x1; x += w) canvas.drawImage(*image, {x, y, w, h});
  }
  canvas.restore();
}

void HtmlContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                 const litehtml::position& draw_pos, bool root) {
  auto shown = [](const litehtml::border& b) {
    return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden;
  };
  if (!shown(borders.left) && !shown(borders.top) && !shown(borders.right) && !shown(borders.bottom)) return;
  Canvas& canvas = canvasOf(hdc);
  cairo_t* cr = canvas.context();
  canvas.save();
  applyClips(canvas);
  const geometry::Rect box = rectOf(draw_pos);
  const litehtml::border* sides[] = {&borders.top, &borders.right, &borders.bottom, &borders.left};
  // Four equal sides can be filled as one ring, which is also the way that follows rounded
  // corners; the trapezoids below ignore the radii.
  bool uniform = true;
  for (const auto* side : sides)
    uniform = uniform && side->width == borders.top.width && side->style == borders.top.style &&
              sameColor(side->color, borders.top.color);
  if (uniform) {
    // The ring between the outer edge and the inner edge (radii shrink by the width).
    const double w = borders.top.width;
    geometry::Color c = colorOf(borders.top.color);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * canvas.alpha());
    // With this rule the area inside both outlines stays unpainted, which leaves the ring.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    roundedPath(cr, box, borders.radius);
    litehtml::border_radiuses inner = borders.radius;
    for (int* v : {&inner.top_left_x, &inner.top_right_x, &inner.bottom_right_x, &inner.bottom_left_x})
      *v = static_cast<int>(std::max(0.0, px(*v) - w));
    // Where the borders meet or overlap there is no inner edge, and the whole box is filled.
    if (box.width > 2 * w && box.height > 2 * w) roundedPath(cr, {box.x + w, box.y + w, box.width - 2 * w, box.height - 2 * w}, inner);
    cairo_fill(cr);
  } else {
    // Sides of their own: trapezoids meeting on the corners' diagonals.
    const double l = shown(borders.left) ? borders.left.width : 0, t = shown(borders.top) ? borders.top.width : 0;
    const double r = shown(borders.right) ? borders.right.width : 0, b = shown(borders.bottom) ? borders.bottom.width : 0;
    struct Quad {
      const litehtml::border* side;
      double pts[8];
    };
    // Each side lists its two outer corners, then the two inner ones. For a box of 100 by 50 at
    // the origin, with left and right borders of 4 and a top of 2, the top side is (0,0), (100,0),
    // (96,2), (4,2).
    const Quad quads[] = {
        {&borders.top, {box.x, box.y, box.maxX(), box.y, box.maxX() - r, box.y + t, box.x + l, box.y + t}},
        {&borders.right, {box.maxX(), box.y, box.maxX(), box.maxY(), box.maxX() - r, box.maxY() - b, box.maxX() - r, box.y + t}},
        {&borders.bottom, {box.maxX(), box.maxY(), box.x, box.maxY(), box.x + l, box.maxY() - b, box.maxX() - r, box.maxY() - b}},
        {&borders.left, {box.x, box.maxY(), box.x, box.y, box.x + l, box.y + t, box.x + l, box.maxY() - b}},
    };
    for (const auto& q : quads) {
      if (!shown(*q.side)) continue;
      geometry::Color c = colorOf(q.side->color);
      cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * canvas.alpha());
      cairo_move_to(cr, q.pts[0], q.pts[1]);
      for (int i = 2; i < 8; i += 2) cairo_line_to(cr, q.pts[i], q.pts[i + 1]);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
  }
  canvas.restore();
}

void HtmlContainer::set_caption(const litehtml::tchar_t* caption) { title_ = caption ? collapseSpaces(caption) : ""; }

void HtmlContainer::set_base_url(const litehtml::tchar_t* base_url) {
  // The new base may be relative, so it is resolved against the current one. References resolved
  // afterwards use the result.
  if (base_url && *base_url) baseURL_ = resolve(base_url);
}

void HtmlContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) {
  // Kept for linkAt(), which triggers this call and collects the address.
  if (url) clicked_ = std::string(url);
}

void HtmlContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
  // Each call begins at a word start, so the first letter of every piece of text is capitalised.
  bool wordStart = true;
  for (char& c : text) {
    auto u = static_cast<unsigned char>(c);
    if (tt == litehtml::text_transform_uppercase) c = static_cast<char>(std::toupper(u));
    else if (tt == litehtml::text_transform_lowercase) c = static_cast<char>(std::tolower(u));
    else if (tt == litehtml::text_transform_capitalize && wordStart) c = static_cast<char>(std::toupper(u));
    // Judged by the byte as it was before the change; "two words" becomes "Two Words".
    wordStart = std::isspace(u) != 0;
  }
}

void HtmlContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                             bool valid_y) {
  litehtml::position box = pos;
  // An axis that does not clip spans everything.
  if (!valid_x) box.x = -1000000, box.width = 2000000;
  if (!valid_y) box.y = -1000000, box.height = 2000000;
  // Just recorded here: the paint callbacks apply the whole stack each time, so a clip holds from
  // this call until the matching del_clip().
  clips_.push_back({box, bdr_radius});
}

void HtmlContainer::del_clip() {
  if (!clips_.empty()) clips_.pop_back();
}

void HtmlContainer::applyClips(Canvas& canvas) const {
  cairo_t* cr = canvas.context();
  for (const auto& clip : clips_) {
    if (hasRadius(clip.radius)) roundedPath(cr, rectOf(clip.box), clip.radius);
    else cairo_rectangle(cr, clip.box.x, clip.box.y, clip.box.width, clip.box.height);
    // Each clip narrows the one before, so nested clips leave their common area; cairo_clip() also
    // clears the path for the next one. Callers save the context beforehand, as cairo cannot widen
    // a clip except by restoring.
    cairo_clip(cr);
  }
}

void HtmlContainer::get_client_rect(litehtml::position& client) const {
  client = litehtml::position(0, 0, static_cast<int>(std::lround(viewportWidth_)),
                              static_cast<int>(std::lround(viewportHeight_)));
}

std::shared_ptr<litehtml::element> HtmlContainer::create_element(const litehtml::tchar_t* tag_name,
                                                                 const litehtml::string_map& attributes,
                                                                 const std::shared_ptr<litehtml::document>& doc) {
  // Null lets litehtml build its own element for the tag.
  if (!tag_name) return nullptr;
  if (litehtml::t_strcasecmp(tag_name, "textarea") == 0) return std::make_shared<HtmlFormControl>(doc, HtmlFieldKind::TextArea);
  if (litehtml::t_strcasecmp(tag_name, "input") != 0) return nullptr;
  auto type = attributes.find("type");
  // An input without a type is looked up with an empty string. Kinds reported as Other stay
  // litehtml's elements, and formFields() does not list them.
  HtmlFieldKind kind = inputKind(type == attributes.end() ? std::string() : type->second);
  if (kind == HtmlFieldKind::Other) return nullptr;
  return std::make_shared<HtmlFormControl>(doc, kind);
}

void HtmlContainer::get_media_features(litehtml::media_features& media) const {
  media.type = litehtml::media_type_screen;
  media.width = media.device_width = static_cast<int>(std::lround(viewportWidth_));
  media.height = media.device_height = static_cast<int>(std::lround(viewportHeight_));
  media.color = 8;
  media.color_index = 256;
  media.monochrome = 0;
  // A screen scale of 2 gives 192 dots per inch, which resolution media queries are matched
  // against.
  media.resolution = static_cast<int>(96 * Image::screenScale());
}

void HtmlContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
  language = "zh";
  culture = "zh-CN";
}

void HtmlContainer::split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                               const std::function<void(const litehtml::tchar_t*)>& on_space) {
  if (!text) return;
  std::string word;
  // An ideograph leaves its word open instead of ending it, since closing punctuation may still
  // follow. "你好，ok" thus gives "你", "好，" and "ok".
  bool endsIdeographic = false;  // the word's last character allows a break after it
  bool openingOnly = false;      // the word is opening punctuation waiting for what it opens
  auto flush = [&] {
    if (!word.empty()) on_word(word.c_str());
    word.clear();
    endsIdeographic = openingOnly = false;
  };
  const char* p = text;
  while (*p) {
    const char* next = g_utf8_find_next_char(p, nullptr);
    if (!next) next = p + std::strlen(p);
    // Malformed bytes give -1 or -2 and fall to the last branch, where they join the word like
    // Latin letters, so no part of the text is lost.
    gunichar c = g_utf8_get_char_validated(p, next - p);
    const std::string piece(p, next);
    p = next;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      flush();
      // Spaces are reported one character at a time, after the word before them.
      on_space(piece.c_str());
    } else if (c != gunichar(-1) && c != gunichar(-2) && isIdeographic(c)) {
      if (isClosing(c)) {
        // No flush comes first, whatever the word holds, so the mark cannot start a line after an
        // ideograph or a Latin word.
        word += piece;
        endsIdeographic = true;
        openingOnly = false;
      } else {
        // Waiting opening punctuation takes this character into its word: "「你" stays whole, and so
        // does a run of several opening marks with what follows them.
        if (!openingOnly) flush();
        const bool opening = isOpening(c);
        word += piece;
        endsIdeographic = true;
        openingOnly = opening;
      }
    } else {
      // A break may fall between an ideograph and a Latin letter, but not after an opening mark:
      // "（ok" stays one word.
      if (endsIdeographic && !openingOnly) flush();
      word += piece;
      endsIdeographic = openingOnly = false;
    }
  }
  // The last word has nothing after it to push it out.
  flush();
}

}  // namespace platform::render
