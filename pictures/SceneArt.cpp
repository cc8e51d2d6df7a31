/*
 * Paints one picture from a JSON description, choosing the painter by its "kind" and laying an
 * optional title over the result. sceneArtFrames tells a caller how many frames a description
 * needs, and paintSceneArt then paints one of them, turning the frame number into a phase from 0
 * up to but not including 1. The painters work in fractions of the picture's size, so the same
 * description serves different dimensions. Bad descriptions come back as false with a message in
 * error, not as exceptions.
 */
#include "pictures/SceneArt.h"

#include <algorithm>
#include <cmath>

#include "pictures/FlatShapes.h"
#include "pictures/SolarTermArt.h"

namespace tavemo::pictures::art {

namespace {

constexpr double kTurn = 2 * M_PI;
const Color kWhite = hexColor(0xffffff);
const Color kInk = hexColor(0x2b2b2b);

// Reads a hexadecimal string such as "6a9a5a"; a leading "0x" is accepted, but a leading "#" makes
// stoul throw. That, like a value that is not a string, is caught in paintSceneArt.
Color colourOf(const nlohmann::json& art, const char* key, std::uint32_t fallback) {
  if (!art.contains(key)) return hexColor(fallback);
  return hexColor(static_cast<std::uint32_t>(std::stoul(art.at(key).get<std::string>(), nullptr, 16)));
}

// A solar-term scene cropped to fill the picture.
bool paintTerm(cairo_t* cr, int term, int width, int height) {
  // Scaling by the longer side covers the whole picture: at 320 × 160 the square scene becomes 320
  // × 320 and is moved up by 80, cutting equal strips from top and bottom.
  double scale = std::max(width, height) / static_cast<double>(kSolarTermSide);
  cairo_save(cr);
  cairo_translate(cr, (width - kSolarTermSide * scale) / 2, (height - kSolarTermSide * scale) / 2);
  cairo_scale(cr, scale, scale);
  // The result is kept so that the saved cairo state is restored on failure too.
  bool ok = paintSolarTerm(cr, term);
  cairo_restore(cr);
  return ok;
}

// A large character in a light disc over a tinted ground with leaves: the covers of the types
// and of the shortcuts.
void paintEmblem(cairo_t* cr, const std::string& glyph, Color colour, int width, int height) {
  verticalGradient(cr, 0, height, mix(colour, kWhite, 0.35), mix(colour, kInk, 0.25));
  double side = std::min(width, height);
  // The seed comes from the glyph's byte count and last byte alone, so it is the same each time a
  // given glyph is painted. The glyph must not be empty, because back() reads that last byte.
  Dice dice(static_cast<std::uint32_t>(glyph.size() * 7919 + static_cast<unsigned char>(glyph.back())));
  for (int i = 0; i < 9; ++i)
    leaf(cr, dice.between(0, width), dice.between(0, height), side * dice.between(0.12, 0.22),
         dice.between(0, kTurn), mix(colour, kWhite, 0.55), 0.45);
  double cx = width * 0.5, cy = height * 0.46, r = side * 0.3;
  glow(cr, cx, cy, r * 1.6, kWhite, 0.35);
  disc(cr, cx, cy, r, mix(colour, kWhite, 0.85));
  double size = r * 1.15;
  label(cr, glyph, cx - size * 0.5, cy - size * 0.72, size * 1.2, size, true, mix(colour, kInk, 0.45));
}

// A cup on a saucer; `phase` in [0, 1) lifts and sways the steam above it.
void paintSteam(cairo_t* cr, Color colour, int width, int height, double phase) {
  verticalGradient(cr, 0, height, hexColor(0xf4ecdc), mix(colour, hexColor(0xf4ecdc), 0.6));
  double side = std::min(width, height);
  double cx = width * 0.5, base = height * 0.8;
  setColor(cr, mix(colour, kInk, 0.2));
  // The unit circle is added under a squashed matrix to make the saucer's ellipse. Restoring
  // before the fill is fine, as the path keeps the shape it was given.
  cairo_save(cr);
  cairo_translate(cr, cx, base + side * 0.04);
  cairo_scale(cr, side * 0.36, side * 0.05);
  cairo_arc(cr, 0, 0, 1, 0, kTurn);
  cairo_restore(cr);
  cairo_fill(cr);
  setColor(cr, colour);
  cairo_move_to(cr, cx - side * 0.24, base - side * 0.28);
  cairo_curve_to(cr, cx - side * 0.24, base, cx - side * 0.1, base, cx, base);
  cairo_curve_to(cr, cx + side * 0.1, base, cx + side * 0.24, base, cx + side * 0.24, base - side * 0.28);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_line_width(cr, side * 0.03);
  // Only the right-hand part of the circle is stroked, leaving the handle open towards the cup.
  cairo_arc(cr, cx + side * 0.27, base - side * 0.19, side * 0.06, -1.4, 1.4);
  cairo_stroke(cr);
  for (int wisp = 0; wisp < 3; ++wisp) {
    double x = cx + (wisp - 1) * side * 0.1;
    // The wisps run a third of a cycle apart: at phase 0.5 their t values are 0.5, 0.83 and 0.17.
    double t = std::fmod(phase + wisp / 3.0, 1.0);
    double top = base - side * 0.32 - t * side * 0.35;
    double sway = std::sin((t + wisp) * kTurn) * side * 0.04;
    // Opacity falls towards 0 as t nears 1, hiding the wisp's jump from the top of its rise back
    // to the cup.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85 * (1 - t));
    cairo_set_line_width(cr, side * 0.025);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x, top + side * 0.14);
    cairo_curve_to(cr, x + sway, top + side * 0.09, x - sway, top + side * 0.05, x + sway * 0.5, top);
    cairo_stroke(cr);
  }
}

// A ring that widens and narrows with the breath; `phase` in [0, 1).
void paintBreath(cairo_t* cr, Color colour, int width, int height, double phase) {
  verticalGradient(cr, 0, height, mix(colour, kWhite, 0.7), mix(colour, kWhite, 0.3));
  double side = std::min(width, height);
  // The cosine makes the last frame lead smoothly into the first: the radius is 0.16 of the side
  // at phase 0, 0.24 at 0.25 and 0.32 at 0.5.
  double grow = 0.5 - 0.5 * std::cos(phase * kTurn);  // 0 at rest, 1 at the full breath
  double r = side * (0.16 + 0.16 * grow);
  glow(cr, width / 2.0, height / 2.0, r * 1.5, kWhite, 0.5);
  disc(cr, width / 2.0, height / 2.0, r, mix(colour, kWhite, 0.2));
  disc(cr, width / 2.0, height / 2.0, r * 0.55, mix(colour, kWhite, 0.6));
  // The word changes from breathing in to breathing out at 0.5, just when the ring is widest.
  const char* word = phase < 0.5 ? "吸" : "呼";
  double size = side * 0.14;
  label(cr, word, width / 2.0 - size * 0.5, height / 2.0 - size * 0.7, size * 1.2, size, true, mix(colour, kInk, 0.5));
}

// The title along the bottom, on a darkened band.
void paintTitle(cairo_t* cr, const std::string& title, int width, int height) {
  // Below about 82 pixels of height the minimum of 18 takes over; at 100 the band is 22.
  double band = std::max(18.0, height * 0.22);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.38);
  cairo_rectangle(cr, 0, height - band, width, band);
  cairo_fill(cr);
  double size = band * 0.55;
  label(cr, title, width * 0.06, height - band + (band - size * 1.45) / 2, width * 0.88, size, true, kWhite);
}

}  // namespace

// Returns 0 for a still picture. Moving kinds get 8 frames by default, held to 2 … 24, so a
// request for 100 yields 24.
int sceneArtFrames(const nlohmann::json& art) {
  std::string kind = art.value("kind", "");
  if (kind != "steam" && kind != "breath") return 0;
  return std::clamp(art.value("frames", 8), 2, 24);
}

bool paintSceneArt(cairo_t* cr, const nlohmann::json& art, int width, int height, int frame,
                   const FoodLookup& foods, std::string& error) {
  try {
    const std::string kind = art.at("kind").get<std::string>();
    // Still kinds report 0 frames; raising that to 1 keeps the remainder and division below valid.
    const int frames = std::max(1, sceneArtFrames(art));
    // Frame numbers past the end wrap: frame 10 of 8 gives 2 / 8 = 0.25.
    const double phase = static_cast<double>(frame % frames) / frames;
    if (kind == "term") {
      if (!paintTerm(cr, art.at("term").get<int>(), width, height)) {
        error = "no solar term " + art.at("term").dump();
        return false;
      }
    } else if (kind == "emblem") {
      paintEmblem(cr, art.at("glyph").get<std::string>(), colourOf(art, "colour", 0x6a9a5a), width, height);
    } else if (kind == "food" || kind == "foods") {
      std::vector<FoodLook> looks;
      std::string name;
      // A single food is wrapped in a one-element array so that both kinds share the lookup loop.
      for (const auto& id : kind == "food" ? nlohmann::json::array({art.at("food")}) : art.at("foods")) {
        auto found = foods(id.get<std::string>());
        if (!found) {
          error = "no food " + id.dump();
          return false;
        }
        looks.push_back(found->first);
        // Ends as the last food's name, which only the single "food" kind uses.
        name = found->second;
      }
      if (kind == "food") paintFoodPicture(cr, looks.front(), name, width, height);
      else paintRecipePicture(cr, looks, "", width, height, false);
    } else if (kind == "steam") {
      paintSteam(cr, colourOf(art, "colour", 0x8a5a3a), width, height, phase);
    } else if (kind == "breath") {
      paintBreath(cr, colourOf(art, "colour", 0x5a8aa8), width, height, phase);
    } else {
      error = "unknown picture kind " + kind;
      return false;
    }
    // Painted last so that its band lies over the finished picture, whatever the kind.
    if (art.contains("title")) paintTitle(cr, art.at("title").get<std::string>(), width, height);
  } catch (const std::exception& e) {
    // Missing keys, values of the wrong type and unreadable colours all arrive here as exceptions.
    error = e.what();
    return false;
  }
  // A cairo context keeps its first error, so one check at the end covers all the drawing above;
  // error is not set in this case.
  return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

}  // namespace tavemo::pictures::art
