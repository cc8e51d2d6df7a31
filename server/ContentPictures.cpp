// tavemo-server-pictures --list FILE --out DIR: draws the placeholder pictures the server
// serves (flat colour fields with the item's number), written as PNG data.

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One placeholder to draw: path is relative to the output folder and its ending picks the file
// format, the sizes are pixels, and label is the text drawn in the middle, which also decides the
// colours.
struct Picture {
  std::string path;
  int width = 0;
  int height = 0;
  std::string label;
};

// The size test of the app treats files of 1000 bytes or less as broken downloads.
constexpr std::uintmax_t kMinimumBytes = 1001;

// FNV-1a over the bytes, wrapping at 32 bits. The same text gives the same number on each run, so
// drawPlaceholder needs no stored seed.
std::uint32_t hashOf(const std::string& text) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

// Appends one picture for a plain line and one for each number of a line with a range; false on
// the first malformed line, with earlier entries left in pictures. The line "a/{n}.png 60 60 3-5"
// becomes a/3.png, a/4.png and a/5.png, labelled 3, 4 and 5.
bool parseList(const fs::path& file, std::vector<Picture>& pictures) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Picture p;
    std::string range;
    if (!(fields >> p.path >> p.width >> p.height) || p.width <= 0 || p.height <= 0) {
      std::fprintf(stderr, "%s:%d: expected PATH WIDTH HEIGHT [FIRST-LAST]\n", file.c_str(), lineNumber);
      return false;
    }
    // A failed read leaves the range empty, which is how a line for a single picture is told
    // apart.
    fields >> range;
    int first = 0, last = 0;
    if (range.empty()) {
      p.label = fs::path(p.path).stem().string();
      pictures.push_back(p);
      continue;
    }
    // The path needs the "{n}", or all numbers of the range would write the same file.
    if (std::sscanf(range.c_str(), "%d-%d", &first, &last) != 2 || first > last ||
        p.path.find("{n}") == std::string::npos) {
      std::fprintf(stderr, "%s:%d: bad range \"%s\"\n", file.c_str(), lineNumber, range.c_str());
      return false;
    }
    for (int n = first; n <= last; ++n) {
      Picture each = p;
      each.path.replace(each.path.find("{n}"), 3, std::to_string(n));
      each.label = std::to_string(n);
      pictures.push_back(each);
    }
  }
  return true;
}

bool draw(const Picture& p, const fs::path& file) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p.width, p.height);
  cairo_t* cr = cairo_create(surface);
  std::uint32_t h = hashOf(p.label);
  double r = 0.35 + (h & 0xff) / 255.0 * 0.5, g = 0.45 + ((h >> 8) & 0xff) / 255.0 * 0.45,
         b = 0.3 + ((h >> 16) & 0xff) / 255.0 * 0.5;
  cairo_pattern_t* ground = cairo_pattern_create_linear(0, 0, p.width, p.height);
  cairo_pattern_add_color_stop_rgb(ground, 0, r, g, b);
  cairo_pattern_add_color_stop_rgb(ground, 1, r * 0.6, g * 0.6, b * 0.6);
  cairo_set_source(cr, ground);
  cairo_paint(cr);
  cairo_pattern_destroy(ground);
  // A light grain keeps even the smallest picture above the app's size test.
  std::uint32_t seed = hashOf(p.path);
  int dots = std::min(p.width * p.height / 12, 600);
  for (int i = 0; i < dots; ++i) {
    seed = seed * 1664525u + 1013904223u;
    int x = static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(p.width));
    seed = seed * 1664525u + 1013904223u;
    int y = static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(p.height));
    cairo_set_source_rgba(cr, 1, 1, 1, 0.08 + (seed & 0x0f) / 100.0);
    cairo_rectangle(cr, x, y, 1, 1);
    cairo_fill(cr);
  }
  double size = std::min(p.width, p.height);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
  cairo_arc(cr, p.width / 2.0, p.height / 2.0, size * 0.32, 0, 6.283185307);
  cairo_fill(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size * 0.3);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, p.label.c_str(), &extents);
  cairo_set_source_rgb(cr, r * 0.5, g * 0.5, b * 0.5);
  cairo_move_to(cr, (p.width - extents.width) / 2 - extents.x_bearing, (p.height - extents.height) / 2 - extents.y_bearing);
  cairo_show_text(cr, p.label.c_str());
  cairo_destroy(cr);
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (ok && fs::file_size(file, ec) < kMinimumBytes) {
    std::fprintf(stderr, "%s: only %ju bytes\n", file.c_str(), static_cast<std::uintmax_t>(fs::file_size(file, ec)));
    return false;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path list, out;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--list") list = argv[i + 1];
    else if (flag == "--out") out = argv[i + 1];
  }
  if (list.empty() || out.empty()) {
    std::fprintf(stderr, "usage: tavemo-server-pictures --list FILE --out DIR\n");
    return 2;
  }
  std::vector<Picture> pictures;
  if (!parseList(list, pictures)) return 1;
  for (const auto& p : pictures) {
    if (p.path.find("..") != std::string::npos || fs::path(p.path).is_absolute()) {
      std::fprintf(stderr, "%s: picture paths stay inside the content folder\n", p.path.c_str());
      return 1;
    }
    if (!draw(p, out / p.path)) {
      std::fprintf(stderr, "tavemo-server-pictures: cannot write %s\n", (out / p.path).c_str());
      return 1;
    }
  }
  return 0;
}
