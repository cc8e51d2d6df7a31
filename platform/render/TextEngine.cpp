/*
 * Lays out text with Pango and keeps the results in a least-recently-used cache, so measuring and
 * drawing the same request use the same layout. A request is normalised into a key and looked up;
 * a miss lays the text out, counts the lines that fit, and ellipsizes or marks it for clipping.
 * Measuring, drawing, advance and caret all read that one cached record. Font metrics have their
 * own map, outside the cache's capacity. Public methods take the mutex and the Impl methods assume
 * it is held, because a returned record lasts only until the next eviction or clear.
 */
#include "platform/foundation/Environment.h"
#include "platform/render/TextEngine.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include <pango/pangocairo.h>

#include "platform/render/FontTable.h"

namespace platform::render {

namespace {

// Beyond this a width or height is no limit at all.
constexpr double kUnbounded = 100000;
// Enough for every label of several screens; a frame never lays out its text twice.
constexpr std::size_t kCacheCapacity = 4096;

// Folds zero, negative, NaN and huge values into 0, so requests that are all unbounded share one
// cache entry.
double limit(double v) { return (v > 0 && v < kUnbounded) ? v : 0; }

bool truncates(LineBreakMode mode) {
  return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateTail ||
         mode == LineBreakMode::TruncateMiddle;
}

PangoEllipsizeMode ellipsizeFor(LineBreakMode mode) {
  switch (mode) {
    case LineBreakMode::TruncateHead: return PANGO_ELLIPSIZE_START;
    case LineBreakMode::TruncateMiddle: return PANGO_ELLIPSIZE_MIDDLE;
    case LineBreakMode::TruncateTail: return PANGO_ELLIPSIZE_END;
    default: return PANGO_ELLIPSIZE_NONE;
  }
}

PangoAlignment alignmentFor(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Center: return PANGO_ALIGN_CENTER;
    case TextAlignment::Right: return PANGO_ALIGN_RIGHT;
    default: return PANGO_ALIGN_LEFT;
  }
}

// Whole points, ignoring the rounding noise of Pango units.
double roundUp(int pangoUnits) { return std::ceil(static_cast<double>(pangoUnits) / PANGO_SCALE - 1e-3); }

// Everything that can change a layout; a new request field that affects it must be added here, in
// the hash and in keyFor. The strings are owned, because a request only views its text. Sizes
// compare exactly, so widths 100 and 100.5 are two entries.
struct Key {
  std::string text;
  std::string fontName;
  double fontSize;
  int fontWeight;
  bool italic;
  double width;
  double height;
  LineBreakMode mode;
  int lines;
  TextAlignment alignment;
  bool operator==(const Key&) const = default;
};

struct KeyHash {
  std::size_t operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>()(k.text);
    // Mixing depends on order, so swapping width and height gives a different sequence instead of
    // cancelling out as a plain xor would.
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<std::string>()(k.fontName));
    mix(std::hash<double>()(k.fontSize));
    mix(static_cast<std::size_t>(k.fontWeight) * 2 + (k.italic ? 1 : 0));
    mix(std::hash<double>()(k.width));
    mix(std::hash<double>()(k.height));
    mix(static_cast<std::size_t>(k.mode));
    mix(static_cast<std::size_t>(k.lines));
    mix(static_cast<std::size_t>(k.alignment));
    return h;
  }
};

// The layout is a counted reference held by the cache with no destructor to drop it: whoever
// removes an entry must unref it first.
struct Laid {
  PangoLayout* layout = nullptr;
  geometry::Size size;
  double advance = 0;  // unrounded width of an unwrapped text
  int clipHeight = 0;  // Pango units; 0 when every line is shown
};

}  // namespace

struct TextEngine::Impl {
  std::mutex mutex;
  PangoFontMap* fontMap = nullptr;
  PangoContext* context = nullptr;

  using Order = std::list<Key>;
  // The position points at this entry's node in the order list, so a hit moves to the front
  // without a search.
  struct Slot {
    Laid laid;
    Order::iterator position;
  };
  Order order;  // most recently used first
  std::unordered_map<Key, Slot, KeyHash> cache;
  std::map<std::tuple<std::string, double, int, bool>, FontMetrics> metrics;

  Impl() {
    fontMap = pango_cairo_font_map_new();
    context = pango_font_map_create_context(fontMap);
    // Unhinted metrics and unrounded positions: sizes do not depend on the drawing scale.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_context_set_language(context, pango_language_from_string("zh-cn"));
    pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
  }

  // Layouts go first, then the context they were made from, then the font map.
  ~Impl() {
    clear();
    g_object_unref(context);
    g_object_unref(fontMap);
  }

  void clear() {
    metrics.clear();
    for (auto& [key, slot] : cache) g_object_unref(slot.laid.layout);
    cache.clear();
    order.clear();
  }

  // A negative line limit becomes 0, which means no limit, so both share an entry.
  static Key keyFor(const TextRequest& r) {
    return Key{std::string(r.text), r.font.name,    r.font.size,     r.font.weight,
               r.font.italic,       limit(r.width), limit(r.height), r.mode,
               std::max(0, r.numberOfLines),        r.alignment};
  }

  // Finds or creates the record for a request and makes it the most recent. The reference survives
  // rehashing, but not eviction of its entry, so callers use it or copy from it before releasing
  // the mutex.
  const Laid& lookup(const TextRequest& request) {
    Key key = keyFor(request);
    if (auto it = cache.find(key); it != cache.end()) {
      // Splicing relinks the node without copying the key, and the stored iterator stays valid.
      order.splice(order.begin(), order, it->second.position);
      return it->second.laid;
    }
    if (cache.size() >= kCacheCapacity) {
      // The key in the list's last node is needed to find the map entry, so the node is popped
      // last.
      auto oldest = cache.find(order.back());
      g_object_unref(oldest->second.laid.layout);
      cache.erase(oldest);
      order.pop_back();
    }
    // The list keeps its own copy of the key; the slot records that node and the layout is built
    // from it.
    order.push_front(key);
    auto [it, inserted] = cache.emplace(std::move(key), Slot{layOut(order.front()), order.begin()});
    return it->second.laid;
  }

  // Pango answers nonsense line heights when no font at all is installed: keep sizes sane.
  static int saneHeight(int height, double fontSize) {
    // For a 16-point font anything above 48 points, or negative, is replaced by about 19.2 points.
    const double limit = 3 * fontSize * PANGO_SCALE;  // real fonts stay under 2×
    return (height >= 0 && height <= limit) ? height : static_cast<int>(1.2 * fontSize * PANGO_SCALE);
  }

  // Counts the lines that fit the height and the line limit (at least one) and answers
  // the bottom of the last of them, in Pango units.
  static int fittingLines(PangoLayout* layout, const Key& key, int* bottom) {
    int count = 0;
    *bottom = 0;
    // One extra Pango unit absorbs rounding, so a height that exactly matches the lines still
    // holds them. With 20-point lines and a height of 45, the bottoms are 20, 40 and 60: two lines
    // fit and the answer is 40.
    const double maxBottom = key.height * PANGO_SCALE + 1;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(iter, nullptr, &logical);
      int lineBottom = *bottom + saneHeight(logical.height, key.fontSize);
      if (key.lines > 0 && count >= key.lines) break;
      if (count > 0 && key.height > 0 && lineBottom > maxBottom) break;
      ++count;
      *bottom = lineBottom;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return count;
  }

  // Widest of the first `count` lines, in Pango units.
  static int widestLine(PangoLayout* layout, int count) {
    int widest = 0;
    int index = 0;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(iter, nullptr, &logical);
      widest = std::max(widest, logical.width);
    } while (++index < count && pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return widest;
  }

  // Builds the layout, then settles how many lines show. The caller owns the layout reference in
  // the result.
  Laid layOut(const Key& key) {
    Laid laid;
    laid.layout = pango_layout_new(context);
    PangoLayout* layout = laid.layout;
    PangoFontDescription* desc =
        FontTable::describe(Font{.name = key.fontName, .size = key.fontSize, .weight = key.fontWeight, .italic = key.italic});
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    const auto length = static_cast<gssize>(key.text.size());
    // A zero byte inside the text also fails this check, since the length is given.
    if (g_utf8_validate(key.text.data(), length, nullptr)) {
      pango_layout_set_text(layout, key.text.data(), static_cast<int>(length));
    } else {
      // Text from outside may be broken: show replacement marks rather than have Pango complain.
      gchar* valid = g_utf8_make_valid(key.text.data(), length);
      // The repaired copy can differ in length from the original, so Pango reads it up to its
      // terminator.
      pango_layout_set_text(layout, valid, -1);
      g_free(valid);
    }
    if (key.width > 0) {
      // The width stays below 100000 points here, so its value in Pango units fits an int.
      pango_layout_set_width(layout, static_cast<int>(key.width * PANGO_SCALE));
      pango_layout_set_wrap(layout, key.mode == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(layout, alignmentFor(key.alignment));
    // Empty text has size zero, yet its layout is kept because caret() still asks it for a cursor
    // position.
    if (key.text.empty()) return laid;
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // Taken before any ellipsis is set, so it covers the whole text.
    laid.advance = static_cast<double>(logical.width) / PANGO_SCALE;

    int bottom = 0;
    int visible = fittingLines(layout, key, &bottom);
    if (visible < pango_layout_get_line_count(layout) && truncates(key.mode)) {
      // Pango shows the lines that fit this height and ellipsizes the last of them.
      pango_layout_set_ellipsize(layout, ellipsizeFor(key.mode));
      // The height is the bottom of the last fitting line, not the requested one, so a line limit
      // cuts here too. The lines are counted again because ellipsizing changes the layout.
      pango_layout_set_height(layout, bottom);
      visible = std::min(visible, fittingLines(layout, key, &bottom));
    }
    // Lines beyond the visible ones are still in the layout and would be painted. Five wrapped
    // 20-point lines limited to two give a clip of 40 points, the same height that is reported.
    if (visible < pango_layout_get_line_count(layout)) laid.clipHeight = bottom;
    laid.size = {roundUp(widestLine(layout, visible)), roundUp(bottom)};
    return laid;
  }
};

TextEngine::TextEngine() : impl_(std::make_unique<Impl>()) {}
TextEngine::~TextEngine() = default;

TextEngine& TextEngine::shared() { return *Environment::current().object<TextEngine>(); }

geometry::Size TextEngine::measure(const TextRequest& request) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->lookup(request).size;
}

geometry::Size TextEngine::draw(cairo_t* cr, double x, double y, const TextRequest& request) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  const Laid& laid = impl_->lookup(request);
  if (request.text.empty()) return laid.size;
  cairo_save(cr);
  if (laid.clipHeight > 0) {
    // Only the height needs cutting, so without a wrap width the clip is made wide enough not to
    // trim the line.
    double width = limit(request.width) > 0 ? request.width : kUnbounded;
    cairo_rectangle(cr, x, y, width, static_cast<double>(laid.clipHeight) / PANGO_SCALE);
    cairo_clip(cr);
  }
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, laid.layout);
  cairo_restore(cr);
  return laid.size;
}

// Goes through measure(), which takes the mutex itself, so this must not be called with the mutex
// held. The result is rounded up to whole points.
double TextEngine::lineHeight(const Font& font) {
  return measure(TextRequest{.text = "字", .font = font}).height;
}

FontMetrics TextEngine::metrics(const Font& font) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto key = std::make_tuple(font.name, font.size, font.weight, font.italic);
  if (auto it = impl_->metrics.find(key); it != impl_->metrics.end()) return it->second;
  PangoLayout* layout = pango_layout_new(impl_->context);
  PangoFontDescription* desc = FontTable::describe(font);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout, "x", 1);
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  const int baseline = pango_layout_get_baseline(layout);
  FontMetrics m;
  m.height = static_cast<double>(Impl::saneHeight(logical.height, font.size)) / PANGO_SCALE;
  // The height may have been replaced by a sane one, so the ascent is capped to stay inside the
  // line.
  m.ascent = std::min(m.height, static_cast<double>(baseline) / PANGO_SCALE);
  // Both values count down from the top of the layout: a baseline at 15 points and ink starting at
  // 7 give an x-height of 8.
  m.xHeight = std::max(0.0, static_cast<double>(baseline - ink.y) / PANGO_SCALE);
  g_object_unref(layout);
  impl_->metrics.emplace(std::move(key), m);
  return m;
}

double TextEngine::advance(std::string_view text, const Font& font) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->lookup(TextRequest{.text = text, .font = font}).advance;
}

geometry::Rect TextEngine::caret(const TextRequest& request, std::size_t index) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  const Laid& laid = impl_->lookup(request);
  const char* text = pango_layout_get_text(laid.layout);
  // Broken text was laid out repaired: its bytes no longer match, so the cursor goes last.
  const std::size_t length = std::strlen(text);
  // An index past the end also goes last: 9 in a 5-byte text becomes 5, while 5 itself is kept.
  const int at = static_cast<int>(std::min(index, length) == index && text == std::string_view(request.text) ? index : length);
  PangoRectangle strong;
  pango_layout_get_cursor_pos(laid.layout, at, &strong, nullptr);
  return {static_cast<double>(strong.x) / PANGO_SCALE, static_cast<double>(strong.y) / PANGO_SCALE, 0,
          static_cast<double>(Impl::saneHeight(strong.height, request.font.size)) / PANGO_SCALE};
}

std::string TextEngine::resolvedFamily(const Font& font) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  PangoFontDescription* desc = FontTable::describe(font);
  PangoFont* loaded = pango_font_map_load_font(impl_->fontMap, impl_->context, desc);
  pango_font_description_free(desc);
  if (!loaded) return {};
  PangoFontDescription* actual = pango_font_describe(loaded);
  // The family name belongs to the description, so it is copied before that is freed.
  std::string family = pango_font_description_get_family(actual) ? pango_font_description_get_family(actual) : "";
  pango_font_description_free(actual);
  g_object_unref(loaded);
  return family;
}

std::size_t TextEngine::cachedCount() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->cache.size();
}

void TextEngine::clearCache() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->clear();
}

}  // namespace platform::render
