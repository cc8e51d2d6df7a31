#pragma once
// One HTML page laid out by litehtml: text measured and drawn through the text engine,
// boxes, borders and pictures painted on a Canvas. Pictures come from outside: the page
// names the URLs it wants (resolved against its base URL) and its owner hands the decoded
// pictures in; a page with new pictures is laid out again.
//
// Coordinates are CSS pixels, which are points: the page is laid out at the view's width.

#include <litehtml/litehtml.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry/Geometry.h"
#include "platform/render/Font.h"
#include "platform/render/HtmlFormControl.h"
#include "platform/render/Image.h"

namespace platform::render {

class Canvas;

struct HtmlLink {
  std::string href;  // as written in the page
  std::string text;  // its text, spaces collapsed
  geometry::Rect frame;    // document coordinates
};

// A <form> as the page has it: method "get" or "post" (lower case; "get" when missing or
// unknown) and its action as written (empty: the page itself).
struct HtmlForm {
  std::string method;
  std::string action;
};

// One control of a form, in document order. Controls outside every form belong to none (-1).
struct HtmlFormField {
  int form = -1;
  HtmlFieldKind kind = HtmlFieldKind::Text;
  std::string name;
  std::string value;        // as the page starts it
  std::string placeholder;  // text controls
  std::string label;        // buttons: what they show
  bool disabled = false;
  // Text controls: the content box, where the text goes; buttons: the border box, where a
  // tap lands. Empty when the control does not show. Document coordinates.
  geometry::Rect frame;
  double fontSize = 16;
};

class HtmlContainer final : public litehtml::document_container {
 public:
  // Parses the page (malformed markup is repaired, never refused).
  HtmlContainer(const std::string& html, const std::string& baseURL);
  ~HtmlContainer();
  HtmlContainer(const HtmlContainer&) = delete;
  HtmlContainer& operator=(const HtmlContainer&) = delete;

  // Lays the page out for a viewport of this size (width decides the layout).
  void layout(double width, double viewportHeight);
  double laidOutWidth() const { return laidOutWidth_; }
  // Width and height of everything laid out, the body's margins included (the height does
  // not grow to the viewport).
  double width() const;
  double height() const { return height_; }
  // The body's box heights as a browser reports them: offsetHeight is its border box;
  // scrollHeight in a page without a doctype (quirks mode) is the whole document, margins
  // included, and at least the viewport; with a doctype it is the body's padding box.
  double bodyOffsetHeight() const;
  double bodyScrollHeight(double viewportHeight) const;
  bool isStandardsMode() const { return standards_; }
  const std::string& title() const { return title_; }
  const std::string& baseURL() const { return baseURL_; }
  // How deeply the document's elements nest, text included (the root counts 1).
  int depth() const;

  // Paints the part of the page inside `clip` (document coordinates) at the canvas origin.
  void draw(Canvas& canvas, const geometry::Rect& clip);

  // Text of the page shown inside `area`, in document order, one line of the page per line.
  std::string textIn(const geometry::Rect& area) const;
  std::vector<HtmlLink> links() const;
  // Top of the element with this id, or of the anchor with this name.
  std::optional<double> anchorTop(const std::string& name) const;
  // A tap at a document point: the href of the link it lands on, as written.
  std::optional<std::string> linkAt(geometry::Point point);

  // The page's forms and their controls (hidden ones included), in document order; frames as
  // last laid out.
  std::vector<HtmlForm> forms() const;
  std::vector<HtmlFormField> formFields() const;

  // An absolute URL for a reference in the page.
  std::string resolve(const std::string& reference) const;
  // Picture URLs the page asked for since the last call, each once.
  std::vector<std::string> takeImageRequests();
  // A picture has arrived (nullptr: it failed and stays empty); lay out again afterwards.
  void setImage(const std::string& url, std::shared_ptr<Image> image);

  // document_container
  litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* fm) override;
  void delete_font(litehtml::uint_ptr hFont) override;
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
  void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                 litehtml::web_color color, const litehtml::position& pos) override;
  int pt_to_px(int pt) const override;
  int get_default_font_size() const override;
  const litehtml::tchar_t* get_default_font_name() const override;
  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
  void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
  void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                    bool root) override;
  void set_caption(const litehtml::tchar_t* caption) override;
  void set_base_url(const litehtml::tchar_t* base_url) override;
  void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override {}
  void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
  void set_cursor(const litehtml::tchar_t* cursor) override {}
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
  // Style sheets of other addresses are not fetched: a page styles itself.
  void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override {}
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                bool valid_y) override;
  void del_clip() override;
  void get_client_rect(litehtml::position& client) const override;
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                    const litehtml::string_map& attributes,
                                                    const std::shared_ptr<litehtml::document>& doc) override;
  void get_media_features(litehtml::media_features& media) const override;
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
  void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                  const std::function<void(const litehtml::tchar_t*)>& on_space) override;

 private:
  struct FontHandle {
    Font font;
    unsigned decoration = 0;
    double ascent = 0;
    double xHeight = 0;
  };
  struct Clip {
    litehtml::position box;
    litehtml::border_radiuses radius;
  };
  void applyClips(Canvas& canvas) const;
  double measureHeight() const;
  std::string pictureURL(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) const;
  std::shared_ptr<Image> imageFor(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) const;

  std::string baseURL_;
  std::string title_;
  bool standards_ = false;
  double laidOutWidth_ = 0;
  double height_ = 0;
  double viewportWidth_ = 0;
  double viewportHeight_ = 0;
  std::vector<std::unique_ptr<FontHandle>> fonts_;
  std::map<std::string, std::shared_ptr<Image>> images_;  // by absolute URL; null: failed
  std::vector<std::string> imageRequests_;
  std::vector<Clip> clips_;
  std::optional<std::string> clicked_;
  litehtml::document::ptr document_;
};

}  // namespace platform::render
