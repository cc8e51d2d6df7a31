/*
 * Measures and paints the button face for one bar item. The setters store a value and ask for a
 * redraw but do not resize, so the owner has to call sizeThatFits again after changing content or
 * shape. draw lays down the body in fillColor, then one mark: picture, glyph or title, in that
 * order of preference. sizeThatFits picks its content in the same order, and the paddings of the
 * two have to agree.
 */
#include "platform/ui/controls/BarItemButton.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "platform/render/Canvas.h"
#include "platform/render/TextMeasurer.h"

namespace platform::ui {

namespace {
const render::Font kTitleFont = render::Font::boldSystemFontOfSize(12);
const Color kDefaultBar = Color::rgb(109, 132, 162);
const Color kDoneBlue = Color::rgb(41, 92, 220);

Color scaled(const Color& c, double f) {
  return {std::clamp(c.r * f, 0.0, 1.0), std::clamp(c.g * f, 0.0, 1.0), std::clamp(c.b * f, 0.0, 1.0), c.a};
}

// The back button's outline: a rounded rectangle with a point on the left.
void backPath(cairo_t* cr, const Rect& r) {
  // Runs clockwise from the tip at the left middle. Cairo angles grow from the x axis towards
  // positive y, which points down here, so -90° to 0 is the top right corner and 0 to 90° the
  // bottom right.
  double radius = 4, point = 10;
  double midY = r.y + r.height / 2;
  cairo_new_path(cr);
  cairo_move_to(cr, r.x, midY);
  cairo_line_to(cr, r.x + point, r.y);
  cairo_line_to(cr, r.maxX() - radius, r.y);
  cairo_arc(cr, r.maxX() - radius, r.y + radius, radius, -M_PI / 2, 0);
  cairo_line_to(cr, r.maxX(), r.maxY() - radius);
  cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
  cairo_line_to(cr, r.x + point, r.maxY());
  cairo_close_path(cr);
}
}  // namespace

BarItemButton::BarItemButton(Shape shape) : shape_(shape) {}

void BarItemButton::setShape(Shape shape) {
  shape_ = shape;
  setNeedsDisplay();
}

void BarItemButton::setTitle(std::string title) {
  title_ = std::move(title);
  setNeedsDisplay();
}

void BarItemButton::setImage(std::shared_ptr<render::Image> image) {
  image_ = std::move(image);
  setNeedsDisplay();
}

void BarItemButton::setGlyph(std::optional<BarButtonSystemItem> glyph) {
  glyph_ = glyph;
  setNeedsDisplay();
}

void BarItemButton::setBarLook(BarKind kind, BarStyle style, std::optional<Color> tint) {
  kind_ = kind;
  barStyle_ = style;
  tint_ = tint;
  setNeedsDisplay();
}

// The proposed size is ignored. A title 50 wide gives 70 by 30 when bordered (50 + 20); one 10
// wide would give 30 and is raised to the minimum of 44. Plain buttons have a minimum of 20
// instead, and are 44 high in a toolbar.
Size BarItemButton::sizeThatFits(Size) const {
  double height = 30;
  double content = 0;
  if (image_) content = image_->size().width;
  else if (glyph_) content = 20;
  else if (!title_.empty())
    content = render::TextMeasurer::sizeWithFont(title_, kTitleFont, {200, 100}, render::LineBreakMode::TruncateTail, 1).width;
  double padding = shape_ == Shape::Plain ? 12 : 20;
  if (shape_ == Shape::Back) padding = 26;
  if (shape_ == Shape::Plain && kind_ == BarKind::Toolbar) height = 44;
  return {std::max(shape_ == Shape::Plain ? 20.0 : 44.0, content + padding), height};
}

// The body is a darker shade of the bar: the default 109, 132, 162 times 0.85 is about 93, 112,
// 138. A tinted Done button uses 0.75, an untinted one its own blue, and a press multiplies the
// result by another 0.7.
Color BarItemButton::fillColor() const {
  Color base = tint_ ? *tint_ : (barStyle_ == BarStyle::Default ? kDefaultBar : Color::rgb(40, 40, 40));
  if (shape_ == Shape::Done) base = tint_ ? scaled(*tint_, 0.75) : kDoneBlue;
  else base = scaled(base, 0.85);
  if (isHighlighted()) base = scaled(base, 0.7);
  return base;
}

void BarItemButton::draw(render::Canvas& canvas) const {
  Rect b = bounds();
  bool enabled = isEnabled();
  if (!enabled) {
    canvas.save();
    // Fades the whole drawing below; the restore at the end must stay under the same condition as
    // this save.
    canvas.setAlpha(0.4);
  }
  if (shape_ != Shape::Plain) {
    // The body is 30 high and centred, so in a 44 high button it starts at 7.5. The half units
    // make the 1 wide outline cover 7 to 37 exactly instead of straddling unit borders.
    Rect r{b.x + 0.5, b.y + (b.height - 30) / 2 + 0.5, b.width - 1, 29};
    Color fill = fillColor();
    cairo_t* cr = canvas.context();
    if (shape_ == Shape::Back) {
      backPath(cr, r);
      // Direct cairo calls do not pick up the canvas's alpha, so it is multiplied in; without that
      // a disabled back button would not fade.
      cairo_set_source_rgba(cr, fill.r, fill.g, fill.b, fill.a * canvas.alpha());
      cairo_fill_preserve(cr);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.45 * canvas.alpha());
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    } else {
      canvas.fillRoundedRect(r, 5, fill);
      canvas.strokeRoundedRect(r, 5, Color{0, 0, 0, 0.45}, 1);
    }
  } else if (isHighlighted()) {
    canvas.fillEllipse({b.x + b.width / 2 - 16, b.y + b.height / 2 - 16, 32, 32}, Color{1, 1, 1, 0.25});
  }
  // The same 6 that sizeThatFits adds for Back (26 against 20). At width 76 the content is centred
  // at 6 + 70 / 2 = 41 rather than 38, clear of the point.
  double left = shape_ == Shape::Back ? 6 : 0;
  Rect content{b.x + left, b.y, b.width - left, b.height};
  Point c{content.x + content.width / 2, content.y + content.height / 2};
  Color mark = Color::white();
  if (image_) {
    Size s = image_->size();
    canvas.drawImage(*image_, {c.x - s.width / 2, c.y - s.height / 2, s.width, s.height});
  } else if (glyph_) {
    switch (*glyph_) {
      case BarButtonSystemItem::Add:
        canvas.drawLine({c.x - 8, c.y}, {c.x + 8, c.y}, mark, 3);
        canvas.drawLine({c.x, c.y - 8}, {c.x, c.y + 8}, mark, 3);
        break;
      case BarButtonSystemItem::Compose:
        canvas.strokeRect({c.x - 9, c.y - 6, 14, 14}, mark, 1.5);
        canvas.drawLine({c.x - 3, c.y + 3}, {c.x + 8, c.y - 8}, mark, 2.5);
        break;
      case BarButtonSystemItem::Trash:
        canvas.strokeRect({c.x - 6, c.y - 5, 12, 14}, mark, 1.5);
        canvas.drawLine({c.x - 8, c.y - 7}, {c.x + 8, c.y - 7}, mark, 2);
        break;
      case BarButtonSystemItem::Refresh: {
        // An open circle turning clockwise, its arrowhead at the top right.
        cairo_t* cr = canvas.context();
        cairo_save(cr);
        cairo_set_source_rgba(cr, mark.r, mark.g, mark.b, mark.a * canvas.alpha());
        cairo_set_line_width(cr, 2.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_new_path(cr);
        // Sweeps from -45° to 261°, leaving a gap of 54° before the start point at the upper
        // right, where the arrowhead is placed.
        cairo_arc(cr, c.x, c.y, 7.5, -M_PI * 0.25, M_PI * 1.45);
        cairo_stroke(cr);
        const double tipX = c.x + 7.5 * std::cos(-M_PI * 0.25), tipY = c.y + 7.5 * std::sin(-M_PI * 0.25);
        cairo_move_to(cr, tipX + 1.5, tipY - 6.5);
        cairo_line_to(cr, tipX + 2.5, tipY + 2);
        cairo_line_to(cr, tipX - 6, tipY + 0.5);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_restore(cr);
        break;
      }
      case BarButtonSystemItem::Action:
        canvas.strokeRect({c.x - 8, c.y - 4, 16, 12}, mark, 1.5);
        canvas.drawLine({c.x, c.y + 2}, {c.x + 8, c.y - 8}, mark, 2);
        break;
      case BarButtonSystemItem::Search:
        canvas.strokeRoundedRect({c.x - 8, c.y - 8, 11, 11}, 5.5, mark, 2);
        canvas.drawLine({c.x + 1, c.y + 1}, {c.x + 7, c.y + 7}, mark, 3);
        break;
      default:
        // Glyphs with no case above, such as Camera or Reply, appear as a small dot rather than an
        // empty button.
        canvas.fillEllipse({c.x - 3, c.y - 3, 6, 6}, mark);
        break;
    }
  } else if (!title_.empty()) {
    double line = render::TextMeasurer::lineHeight(kTitleFont);
    // The 4 unit margins fit inside the padding from sizeThatFits, so a title at its natural width
    // is not cut. A narrower forced width truncates it, and the max keeps the box from going
    // negative.
    Rect box{content.x + 4, c.y - line / 2, std::max(0.0, content.width - 8), line};
    canvas.drawText(title_, box.offsetBy(0, -1), kTitleFont, Color{0, 0, 0, 0.5}, render::TextAlignment::Center,
                    render::LineBreakMode::TruncateTail, 1);
    canvas.drawText(title_, box, kTitleFont, mark, render::TextAlignment::Center, render::LineBreakMode::TruncateTail, 1);
  }
  if (!enabled) canvas.restore();
}

}  // namespace platform::ui
