/*
 * Paints a solar term's picture in layers, taking the season, colours and motif function from one
 * table row. A call first lays a sky gradient, then hands the context, colours and dice to the
 * motif, which draws the landscape. A shade for the board's text and the term's name with its seal
 * go on top, so the motif cannot cover them. Text goes through one helper that builds a Pango
 * layout and another that places it about a centre line.
 */
#include "pictures/SolarTermArt.h"

#include <pango/pangocairo.h>

#include <string>

#include "calendar/SolarTermNames.h"
#include "pictures/SolarTermMotifs.h"

namespace tavemo::pictures::art {

namespace {

// A row is filled by position, so the order of these fields must match the braces in the table
// below.
struct Term {
  int id;  // its name comes from the calendar
  const char* season;
  TermPalette colors;  // sky top, sky bottom, far, near, ink, accent, light
  Motif motif;
};

// Takes seven 0xRRGGBB values in the order of the TermPalette fields. Swapping two arguments still
// compiles and just paints the wrong colours.
#define PALETTE(a, b, c, d, e, f, g) \
  {hexColor(a), hexColor(b), hexColor(c), hexColor(d), hexColor(e), hexColor(f), hexColor(g)}

// Rows must stay in id order: paintSolarTerm reads index id - 1 and doesn't compare the stored id.
// Id 18 reads row 17, the one with frostMaple.
const Term kTerms[kSolarTermCount] = {
    {1, "春", PALETTE(0x3d5a6c, 0x8fa89a, 0x5f7f74, 0x3e5a4e, 0x2f3b33, 0xb9d56e, 0xf3e6c4), willowBuds},
    {2, "春", PALETTE(0x3b4c5a, 0x7d9095, 0x5b7574, 0x3e5756, 0x243436, 0x9fb8b4, 0xdfe8ea), lightRain},
    {3, "春", PALETTE(0x2a2840, 0x5e5a7c, 0x3e4a52, 0x2c3a34, 0x2a3a2c, 0xf5e7a6, 0x9fcf78), springThunder},
    {4, "春", PALETTE(0x46587a, 0xb08c98, 0x6d6f86, 0x4a5a60, 0x3a2e32, 0xeaa0b4, 0xf6dcb8), equinoxBlossom},
    {5, "春", PALETTE(0x4c6a6a, 0x9cb3a6, 0x6f9482, 0x2f4e3e, 0x2a3a32, 0x88b090, 0xe0ebe2), mistyHills},
    {6, "春", PALETTE(0x3f5460, 0x84998c, 0x5e7868, 0x4a6440, 0x25331f, 0x9cc664, 0xdce8e0), rainOnGrain},
    {7, "夏", PALETTE(0x2d5868, 0x86b2aa, 0x3f6a5a, 0x35605a, 0x22403a, 0x4f8f56, 0xcfe6c8), youngLotus},
    {8, "夏", PALETTE(0x4a6878, 0xb8b68a, 0x6f8a66, 0x7f8f44, 0x3c4424, 0xd4c46a, 0xf4e6b0), fillingWheat},
    {9, "夏", PALETTE(0x3c5e70, 0x9dbbb0, 0x55786a, 0x3f6e44, 0x284030, 0x9ed068, 0xe6f0e0), ricePaddies},
    {10, "夏", PALETTE(0x24607e, 0x78aeb0, 0x3c6e66, 0x2e6458, 0x204a40, 0xe58ea6, 0xfff0c0), highSunLotus},
    {11, "夏", PALETTE(0x1c3040, 0x5a7a72, 0x2f4c48, 0x22383a, 0x152622, 0xe6f59a, 0xf0ecd0), fireflies},
    {12, "夏", PALETTE(0x5c2c3c, 0xc47a4e, 0x7c4a3e, 0x553232, 0x3a2226, 0xffd6a0, 0xf8c872), heatHaze},
    {13, "秋", PALETTE(0x3a5a70, 0xb0a27a, 0x6a7a5e, 0x4c5e3e, 0x33301f, 0xe8b83e, 0xb8c878), firstYellowLeaves},
    {14, "秋", PALETTE(0x36557a, 0x9fb0b8, 0x5c6e70, 0x4a5e48, 0x3a3420, 0x9c7c3a, 0xf4f2ea), autumnClouds},
    {15, "秋", PALETTE(0x1c2848, 0x4c5c80, 0x2e3c5a, 0x3a4e5a, 0x1a2636, 0xd8ecf8, 0xeef0e4), dewOnGrass},
    {16, "秋", PALETTE(0x1e2a52, 0x5a5878, 0x3a3450, 0x2a2538, 0x1c1a28, 0xb0603e, 0xf8c878), balancedSky},
    {17, "秋", PALETTE(0x2a3a52, 0x7a7c8a, 0x4c5260, 0x3a403e, 0x22282a, 0xe8b640, 0xf6e2a0), chrysanthemums},
    {18, "秋", PALETTE(0x2e3a52, 0x8a909c, 0x59606e, 0x7c8896, 0x2e2624, 0xc8402e, 0xe8f2fa), frostMaple},
    {19, "冬", PALETTE(0x394458, 0x9a9aa0, 0x5c6070, 0x3c4050, 0x1e2028, 0x888888, 0xf0e0c8), bareBranches},
    {20, "冬", PALETTE(0x34405a, 0x84909e, 0x525c70, 0x8a96a6, 0x2a3240, 0xffffff, 0xdfe6ee), lightSnow},
    {21, "冬", PALETTE(0x2c364c, 0x6c768a, 0x4c566a, 0x8894a4, 0x1f3a34, 0xffffff, 0xe6ecf2), snowPines},
    {22, "冬", PALETTE(0x0c1430, 0x3a3456, 0x1e1e36, 0x141426, 0x0e0e1a, 0xc0705a, 0xf4a878), longNight},
    {23, "冬", PALETTE(0x2a3248, 0x646a82, 0x4a5066, 0x8088a0, 0x2a1e22, 0xd83e54, 0xe8ecf2), plumInSnow},
    {24, "冬", PALETTE(0x1c3042, 0x5e7e8e, 0x40566a, 0x6f94a6, 0x1e2a34, 0xffffff, 0xd6eef6), ice},
};

#undef PALETTE

// Where the sky gradient ends, in points from the top.
constexpr double kHorizon = 215;

// Text laid out in user units, the same at every scale of the context.
PangoLayout* layoutFor(cairo_t* cr, const char* text, const char* family, double size) {
  // The caller owns the returned layout and must release it with g_object_unref. With hinting off,
  // glyph widths aren't rounded to device pixels, so line widths and heights agree between the
  // plain and the doubled scale.
  PangoLayout* layout = pango_cairo_create_layout(cr);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  cairo_font_options_destroy(options);
  // The layout must be told that its context changed, or it may keep measurements made with the
  // former font options.
  pango_layout_context_changed(layout);
  PangoFontDescription* font = pango_font_description_from_string(family);
  // An absolute size ignores the screen's dots per inch. Pango counts in 1/1024 units, so 12.5
  // becomes 12800.
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text, -1);
  return layout;
}

// A soft shade over the left, where the board writes its names and weather in white.
void shadeForText(cairo_t* cr) {
  // The shade fades from 0.2 alpha at the left edge to nothing at x = 250. Cairo extends the last
  // stop, so painting the whole surface leaves the right side as it was.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 250, 0);
  cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0.04, 0.2);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0.04, 0);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
}

// `top` is the upper edge of the layout, not a baseline. A width of 12800 Pango units moves the
// start 6.25 points left of the centre.
void showCentred(cairo_t* cr, PangoLayout* layout, double centreX, double top) {
  int width = 0, height = 0;
  pango_layout_get_size(layout, &width, &height);
  cairo_move_to(cr, centreX - width / 2.0 / PANGO_SCALE, top);
  pango_cairo_show_layout(cr, layout);
}

// The term's name written downwards at the top right, over a small seal of its season; this
// corner of the board stays clear of the board's own text.
void signature(cairo_t* cr, const Term& term) {
  const double x = 301, top = 58, size = 12.5;
  std::string name(calendar::solarTermName(term.id));
  // A Chinese character of these names takes three bytes in UTF-8, so the cut falls after the
  // first one and the newline stacks the rest below it.
  std::string column = name.substr(0, 3) + "\n" + name.substr(3);
  PangoLayout* layout = layoutFor(cr, column.c_str(), "Noto Serif CJK SC Bold", size);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  pango_layout_set_spacing(layout, static_cast<int>(-1.5 * PANGO_SCALE));
  cairo_set_source_rgba(cr, 1, 1, 1, 0.88);
  showCentred(cr, layout, x, top);
  // The height has to be read before the layout is released, since the seal hangs below the
  // column.
  int width = 0, height = 0;
  pango_layout_get_size(layout, &width, &height);
  g_object_unref(layout);

  // A column 30 points high puts the seal's top at 58 + 30 + 3 = 91.
  const double seal = 11, sealTop = top + height / double(PANGO_SCALE) + 3;
  cairo_new_path(cr);
  cairo_rectangle(cr, x - seal / 2, sealTop, seal, seal);
  cairo_set_source_rgba(cr, 0.76, 0.2, 0.16, 0.9);
  cairo_fill(cr);
  PangoLayout* mark = layoutFor(cr, term.season, "Noto Serif CJK SC Bold", 8);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
  showCentred(cr, mark, x, sealTop - 0.6);
  g_object_unref(mark);
}

}  // namespace

// An id out of range returns before the context is touched. Otherwise the save and restore pair
// keeps the line caps, widths and sources set by a motif from reaching the caller.
bool paintSolarTerm(cairo_t* cr, int id) {
  if (id < 1 || id > kSolarTermCount) return false;
  const Term& term = kTerms[id - 1];
  cairo_save(cr);
  verticalGradient(cr, 0, kHorizon, term.colors.skyTop, term.colors.skyBottom);
  // The id seeds the dice, so the scatter of a picture depends on its term and not on the time or
  // on earlier paints.
  Scene scene{cr, term.colors, Dice(static_cast<std::uint32_t>(id))};
  term.motif(scene);
  shadeForText(cr);
  signature(cr, term);
  cairo_restore(cr);
  return true;
}

}  // namespace tavemo::pictures::art
