// tavemo-server-pictures --list FILE --out DIR [--foods DIR [--scenes DIR]]: draws the pictures
// the server serves, written as JPEG under ".jpg" names, as GIF under ".gif" names and as PNG
// otherwise: the placeholders of the list (flat colour fields with the item's number), the board
// backgrounds of the 24 solar terms at both densities, the food and recipe pictures of the food
// content at their four sizes, and the guides' covers and page pictures.

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/render/JpegCodec.h"
#include "server/pictures/FoodArt.h"
#include "server/pictures/GifEncoder.h"
#include "server/pictures/SceneArt.h"
#include "server/pictures/SolarTermArt.h"

namespace fs = std::filesystem;

namespace {

// The host answers "/m/kx/solarterm/" + any year + id with the picture of that id here.
constexpr const char* kSolarTermFolder = "m/kx/solarterm";

// One placeholder to draw: a path relative to the output folder, a size in pixels and the text
// written in the middle.
struct Picture {
  std::string path;
  int width = 0;
  int height = 0;
  std::string label;
};

// The size test of the app treats files of 1000 bytes or less as broken downloads.
constexpr std::uintmax_t kMinimumBytes = 1001;

// The result depends on the text alone, so colours and grain come out the same on each run over
// the same list.
std::uint32_t hashOf(const std::string& text) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

// Stops at the first bad line. Entries read before it stay in the vector, so the caller must drop
// them when this returns false.
bool parseList(const fs::path& file, std::vector<Picture>& pictures) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    // Counted before blank and comment lines are skipped, so the number in a message matches the
    // line in an editor.
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Picture p;
    std::string range;
    if (!(fields >> p.path >> p.width >> p.height) || p.width <= 0 || p.height <= 0) {
      std::fprintf(stderr, "%s:%d: expected PATH WIDTH HEIGHT [FIRST-LAST]\n", file.c_str(), lineNumber);
      return false;
    }
    // A line without a fourth field leaves the range empty, and that is how a single picture is
    // told from a numbered series.
    fields >> range;
    int first = 0, last = 0;
    if (range.empty()) {
      p.label = fs::path(p.path).stem().string();
      pictures.push_back(p);
      continue;
    }
    // The path of a series must contain {n}: without it each number would name the same file, and
    // the replacement below would have no position to work on.
    if (std::sscanf(range.c_str(), "%d-%d", &first, &last) != 2 || first > last ||
        p.path.find("{n}") == std::string::npos) {
      std::fprintf(stderr, "%s:%d: bad range \"%s\"\n", file.c_str(), lineNumber, range.c_str());
      return false;
    }
    // Both ends are included: "a/{n}.png 60 60 3-5" yields a/3.png, a/4.png and a/5.png, labelled
    // 3, 4 and 5. Only the first {n} of a path is replaced.
    for (int n = first; n <= last; ++n) {
      Picture each = p;
      each.path.replace(each.path.find("{n}"), 3, std::to_string(n));
      each.label = std::to_string(n);
      pictures.push_back(each);
    }
  }
  return true;
}

constexpr int kJpegQuality = 88;

// Writes the surface in the format its name says; a file that the app would take for a broken
// download is a failure.
bool savePicture(cairo_surface_t* surface, const fs::path& file) {
  std::error_code ec;
  bool ok = false;
  // The comparison is exact, so only a lower-case ".jpg" selects JPEG; other names reaching this
  // function become PNG. Moving pictures are written elsewhere, by their own job.
  if (file.extension() == ".jpg") {
    std::string bytes;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Flushing inside the condition brings a late write error into the result; the stream's
    // destructor would drop it silently.
    ok = platform::render::JpegCodec::encode(surface, kJpegQuality, &bytes) &&
         out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush();
  } else {
    ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
  }
  // Measured on the finished file, since the compressed size cannot be known beforehand: 1001
  // bytes pass and 1000 fail. A file that is too small stays on disk, but its job counts as
  // failed.
  if (ok && fs::file_size(file, ec) < kMinimumBytes) {
    std::fprintf(stderr, "%s: only %ju bytes\n", file.c_str(), static_cast<std::uintmax_t>(fs::file_size(file, ec)));
    return false;
  }
  return ok;
}

// The ground colour follows from the label and the grain from the path, so pictures with the same
// number in different folders share a colour but differ in their dots.
bool drawPlaceholder(const Picture& p, const fs::path& file) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p.width, p.height);
  cairo_t* cr = cairo_create(surface);
  std::uint32_t h = hashOf(p.label);
  // Three bytes of the hash each pick one channel within a limited range: red 0.35 to 0.85, green
  // 0.45 to 0.90, blue 0.30 to 0.80. No ground gets close to black or white, and the pale disc and
  // the darkened label stay visible.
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
  // One dot for every twelve pixels up to 600: a 60 by 60 picture gets 300, and the cap is reached
  // at 7200 pixels, such as 120 by 60.
  int dots = std::min(p.width * p.height / 12, 600);
  for (int i = 0; i < dots; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after a short cycle, so the position is taken from
    // the bits above them. The remainder keeps it inside the picture.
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
  // Cairo places text by its origin on the baseline, not by a corner. Subtracting the bearings
  // centres the inked box itself, whatever the shape of the glyphs.
  cairo_move_to(cr, (p.width - extents.width) / 2 - extents.x_bearing, (p.height - extents.height) / 2 - extents.y_bearing);
  cairo_show_text(cr, p.label.c_str());
  cairo_destroy(cr);
  bool ok = savePicture(surface, file);
  cairo_surface_destroy(surface);
  return ok;
}

// Undoes the sRGB transfer curve for a channel from 0 to 1, because luminance adds up only in
// linear light: an encoded 0.5 is about 0.21 here.
double linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Mean relative luminance of the rows [top, bottom) of an RGB24 surface.
double meanLuminance(cairo_surface_t* surface, int top, int bottom) {
  // Cairo may still hold drawing back, so the surface has to be flushed before its memory is read
  // directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int width = cairo_image_surface_get_width(surface), stride = cairo_image_surface_get_stride(surface);
  double sum = 0;
  for (int y = top; y < bottom; ++y) {
    // Rows are stepped by the stride in bytes, which may exceed four bytes per pixel times the
    // width. Each pixel is a native 32-bit word with red in bits 16 to 23, green in 8 to 15 and
    // blue in 0 to 7.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      std::uint32_t px = row[x];
      sum += 0.2126 * linear(((px >> 16) & 0xff) / 255.0) + 0.7152 * linear(((px >> 8) & 0xff) / 255.0) +
             0.0722 * linear((px & 0xff) / 255.0);
    }
  }
  // The bottom row must lie below the top one, or this would divide by zero.
  return sum / (static_cast<double>(width) * (bottom - top));
}

// The board shows the band from 50 to 220 points of the picture under white text; brighter
// than this on average, white would stand at less than 3 : 1 against it.
constexpr double kBrightestBand = 0.3;

bool drawSolarTerm(int id, int scale, const fs::path& file) {
  const int side = tavemo::server::art::kSolarTermSide * scale;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, side, side);
  cairo_t* cr = cairo_create(surface);
  // The artwork is drawn in points at either density; the scale only changes how many pixels a
  // point covers. The band measured below has to be scaled along with it: at 2 it runs from row
  // 100 to row 440.
  cairo_scale(cr, scale, scale);
  bool ok = tavemo::server::art::paintSolarTerm(cr, id) && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  // A failed painting is given a band of 0, so it fails without a misleading message about
  // brightness.
  double band = ok ? meanLuminance(surface, 50 * scale, 220 * scale) : 0;
  // White has luminance 1, so at the limit the contrast is (1 + 0.05) / (0.3 + 0.05), exactly 3 :
  // 1. A picture over it fails before it is saved.
  if (band > kBrightestBand) {
    std::fprintf(stderr, "%s: too bright under the board's white text (%.2f)\n", file.c_str(), band);
    ok = false;
  }
  ok = ok && savePicture(surface, file);
  cairo_surface_destroy(surface);
  return ok;
}

// Work planned on the main thread and run later by any worker, so the function must own or share
// what it uses. The path is repeated beside it for making the folder and for naming a failure.
struct Job {
  fs::path file;
  std::function<bool()> draw;
};

bool drawOnSurface(int width, int height, const fs::path& file, const std::function<void(cairo_t*)>& paint) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  paint(cr);
  // A cairo context keeps its first error and ignores further drawing, so one look after painting
  // covers all the calls. It has to come before the context is destroyed.
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  ok = ok && savePicture(surface, file);
  cairo_surface_destroy(surface);
  return ok;
}

tavemo::server::art::FoodLook lookOf(const nlohmann::json& food) {
  // The colour is hexadecimal text: "ff8800" becomes 0xff8800. A missing field or unreadable
  // number throws, and the callers' catch blocks turn that into a failed run.
  std::uint32_t colour = std::stoul(food.at("colour").get<std::string>(), nullptr, 16);
  return {food.at("picture").get<std::string>(), tavemo::server::art::hex(colour)};
}

// Food icons and pictures, and recipe thumbnails and pictures, under the four size folders the
// host serves: (folder, file-name suffix, width, height) at normal and double density.
bool addFoodJobs(const fs::path& foodsDir, const fs::path& out, std::vector<Job>& jobs) {
  namespace art = tavemo::server::art;
  nlohmann::json foods, recipes;
  try {
    // A file that cannot be opened needs no test of its own: parsing the empty stream throws and
    // ends in the catch below.
    std::ifstream foodsIn(foodsDir / "foods.json"), recipesIn(foodsDir / "recipes.json");
    foods = nlohmann::json::parse(foodsIn);
    recipes = nlohmann::json::parse(recipesIn);
    // Filled completely by the foods loop before the recipes look up their ingredients in it, so
    // the two loops cannot change places.
    std::map<std::string, art::FoodLook> looks;
    for (const auto& food : foods) {
      std::string id = food.at("foodid").get<std::string>(), name = food.at("foodname").get<std::string>();
      art::FoodLook look = lookOf(food);
      // Checked while planning, so an unknown shape ends the run before a single picture is drawn.
      if (!art::knowsShape(look.shape)) {
        std::fprintf(stderr, "%s: no drawing for the shape \"%s\"\n", name.c_str(), look.shape.c_str());
        return false;
      }
      looks[id] = look;
      struct Size { const char* folder; const char* suffix; int width, height; };
      for (const Size& s : {Size{"mobile/60", "_60.jpg", 60, 60}, Size{"mobile/120", "_60@2x.jpg", 120, 120},
                            Size{"mobile/320", "_320.jpg", 320, 160}, Size{"mobile/640", "_320@2x.jpg", 640, 320}}) {
        fs::path file = out / s.folder / (id + s.suffix);
        // The outer lambda copies its values, since the loop variables are gone when a worker
        // calls it. The inner one may use references because drawOnSurface calls it before
        // returning.
        jobs.push_back({file, [=] {
          return drawOnSurface(s.width, s.height, file, [&](cairo_t* cr) { art::paintFoodPicture(cr, look, name, s.width, s.height); });
        }});
      }
    }
    for (const auto& recipe : recipes) {
      // A recipe has the same file name in all four folders, unlike a food, so only the folder
      // tells its sizes apart.
      std::string name = "recipe_" + recipe.at("id").get<std::string>() + ".jpg", title = recipe.at("title").get<std::string>();
      std::vector<art::FoodLook> parts;
      // An ingredient without a known look is left out and the recipe is still drawn from the
      // others. Testing first also keeps the lookup from adding an empty entry.
      for (const auto& id : recipe.at("ingredients"))
        if (looks.count(id.get<std::string>())) parts.push_back(looks[id.get<std::string>()]);
      struct Size { const char* folder; int width, height; bool label; };
      for (const Size& s : {Size{"mobile/60", 75, 60, false}, Size{"mobile/120", 150, 120, false},
                            Size{"mobile/320", 290, 200, true}, Size{"mobile/640", 580, 400, true}}) {
        fs::path file = out / s.folder / name;
        jobs.push_back({file, [=] {
          return drawOnSurface(s.width, s.height, file, [&](cairo_t* cr) {
            art::paintRecipePicture(cr, parts, title, s.width, s.height, s.label);
          });
        }});
      }
    }
  } catch (const std::exception& e) {
    // Jobs queued before the error stay in the vector; the false result is what keeps main from
    // running them.
    std::fprintf(stderr, "%s: %s\n", foodsDir.c_str(), e.what());
    return false;
  }
  return true;
}

// The guides' covers (both densities) and page pictures, from the "art" of each guide file
// under `scenesDir`/guides, into the folder the host serves for that guide.
bool addSceneJobs(const fs::path& scenesDir, const fs::path& foodsDir, const fs::path& out, std::vector<Job>& jobs) {
  namespace art = tavemo::server::art;
  // Shared ownership keeps the foods alive after this function returns, as the lookup copied into
  // the jobs still reads them. The map is complete before any worker starts and only read
  // afterwards, so it needs no lock.
  auto foods = std::make_shared<std::map<std::string, std::pair<art::FoodLook, std::string>>>();
  try {
    std::ifstream foodsIn(foodsDir / "foods.json");
    for (const auto& food : nlohmann::json::parse(foodsIn))
      (*foods)[food.at("foodid").get<std::string>()] = {lookOf(food), food.at("foodname").get<std::string>()};
    std::vector<fs::path> guides;
    for (const auto& item : fs::directory_iterator(scenesDir / "guides"))
      if (item.path().extension() == ".json") guides.push_back(item.path());
    // Directory order is unspecified; sorting makes the order of the jobs, and which bad guide is
    // reported first, repeatable.
    std::sort(guides.begin(), guides.end());
    art::FoodLookup lookup = [foods](const std::string& id) -> std::optional<std::pair<art::FoodLook, std::string>> {
      auto found = foods->find(id);
      if (found == foods->end()) return std::nullopt;
      return found->second;
    };
    for (const auto& guide : guides) {
      std::ifstream in(guide);
      nlohmann::json file = nlohmann::json::parse(in);
      const std::string id = guide.stem().string();
      const fs::path folder = out / "m/kx/scenes" / id;
      struct Drawing { std::string name; int width, height; nlohmann::json art; };
      std::vector<Drawing> drawings;
      const auto& cover = file.at("cover");
      // The reference carries a prefix that is not part of the file name: "picture:cover.jpg"
      // gives "cover.jpg".
      std::string coverName = cover.at("picture").get<std::string>().substr(std::string("picture:").size());
      auto dot = coverName.rfind('.');
      if (dot == std::string::npos) throw std::runtime_error("cover without extension");
      int w = cover.at("width").get<int>(), h = cover.at("height").get<int>();
      drawings.push_back({coverName, w, h, cover.at("art")});
      drawings.push_back({coverName.substr(0, dot) + "@2x" + coverName.substr(dot), w * 2, h * 2, cover.at("art")});
      // Page pictures are optional and default to an empty list, whereas a guide without a cover
      // throws above.
      for (const auto& p : file.value("pictures", nlohmann::json::array()))
        drawings.push_back({p.at("name").get<std::string>(), p.at("width").get<int>(), p.at("height").get<int>(), p.at("art")});
      // Each name must be a plain file name, because it is joined to the guide's folder: a slash
      // or ".." could lead the target somewhere else.
      for (const auto& d : drawings) {
        if (d.name.empty() || d.name.find('/') != std::string::npos || d.name.find("..") != std::string::npos)
          throw std::runtime_error(id + ": bad picture name " + d.name);
        fs::path target = folder / d.name;
        // A moving picture's still frame when it is not written as a GIF.
        const bool gif = target.extension() == ".gif";
        const int frames = gif ? art::sceneArtFrames(d.art) : 0;
        // A GIF needs at least one frame, and finding out here stops the whole run while it is
        // still being planned. Other formats skip the question and draw frame 0.
        if (gif && frames == 0) throw std::runtime_error(id + ": " + d.name + " needs a moving picture");
        jobs.push_back({target, [=] {
          std::string error;
          if (gif) {
            // The encoder takes all frames at once, so they stay in memory together. A surface
            // joins the list before it is painted, which means the clean-up also frees the frame
            // that failed.
            std::vector<cairo_surface_t*> surfaces;
            bool ok = true;
            for (int f = 0; ok && f < frames; ++f) {
              surfaces.push_back(cairo_image_surface_create(CAIRO_FORMAT_RGB24, d.width, d.height));
              cairo_t* cr = cairo_create(surfaces.back());
              ok = art::paintSceneArt(cr, d.art, d.width, d.height, f, lookup, error);
              cairo_destroy(cr);
            }
            ok = ok && art::writeGif(surfaces, d.art.value("delay", 12), target);
            for (auto* s : surfaces) cairo_surface_destroy(s);
            // GIFs do not pass through savePicture, so the minimum size is tested again here.
            std::error_code ec;
            ok = ok && fs::file_size(target, ec) >= kMinimumBytes;
            if (!error.empty()) std::fprintf(stderr, "%s: %s\n", target.c_str(), error.c_str());
            return ok;
          }
          // drawOnSurface reports only cairo's state and the saving; the painter's own verdict
          // comes out through this variable, and the job needs both.
          bool ok = true;
          bool drawn = drawOnSurface(d.width, d.height, target, [&](cairo_t* cr) {
            ok = art::paintSceneArt(cr, d.art, d.width, d.height, 0, lookup, error);
          });
          if (!error.empty()) std::fprintf(stderr, "%s: %s\n", target.c_str(), error.c_str());
          return ok && drawn;
        }});
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", scenesDir.c_str(), e.what());
    return false;
  }
  return true;
}

// Runs the jobs on a few threads; false when any of them failed.
bool runAll(const std::vector<Job>& jobs) {
  // The shared counter hands each index to exactly one thread, so no two workers draw the same job
  // and the vector needs no lock.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> ok{true};
  auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      // A failure is noted and the worker moves on, so one run reports every picture that could
      // not be made.
      if (jobs[i].draw()) continue;
      std::fprintf(stderr, "tavemo-server-pictures: cannot write %s\n", jobs[i].file.c_str());
      ok = false;
    }
  };
  // The standard library may answer 0 when it does not know the number of cores; the clamp turns
  // that into one thread, and sixteen cores into four.
  unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  // The workers hold references to the locals of this function, so it must not return before they
  // have all finished.
  for (auto& t : pool) t.join();
  return ok;
}

}  // namespace

// Plans every picture before drawing any, so faulty input ends the run early. The exit code is 2
// for missing arguments, 1 for bad input or a failed picture and 0 when all were written.
int main(int argc, char** argv) {
  fs::path list, out, foods, scenes;
  // Arguments are read in pairs of flag and value. Unknown flags are passed over with their value,
  // and a last flag without one is not read.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--list") list = argv[i + 1];
    else if (flag == "--out") out = argv[i + 1];
    else if (flag == "--foods") foods = argv[i + 1];
    else if (flag == "--scenes") scenes = argv[i + 1];
  }
  if (list.empty() || out.empty()) {
    std::fprintf(stderr, "usage: tavemo-server-pictures --list FILE --out DIR\n");
    return 2;
  }
  std::vector<Picture> pictures;
  if (!parseList(list, pictures)) return 1;
  std::vector<Job> jobs;
  for (const auto& p : pictures) {
    if (p.path.find("..") != std::string::npos || fs::path(p.path).is_absolute()) {
      std::fprintf(stderr, "%s: picture paths stay inside the content folder\n", p.path.c_str());
      return 1;
    }
    fs::path file = out / p.path;
    jobs.push_back({file, [p, file] { return drawPlaceholder(p, file); }});
  }
  for (int id = 1; id <= tavemo::server::art::kSolarTermCount; ++id)
    for (int scale : {1, 2}) {
      fs::path file = out / kSolarTermFolder / (std::to_string(id) + (scale == 2 ? "@2x" : "") + ".jpg");
      jobs.push_back({file, [id, scale, file] { return drawSolarTerm(id, scale, file); }});
    }
  if (!foods.empty() && !addFoodJobs(foods, out, jobs)) return 1;
  // Scenes need the foods folder as well, because their art can refer to foods by id.
  if (!scenes.empty() && (foods.empty() || !addSceneJobs(scenes, foods, out, jobs))) return 1;
  // Folders first, so the threads only write files.
  for (const auto& job : jobs) {
    // Many jobs share a folder, and create_directories accepts one that already exists.
    std::error_code ec;
    fs::create_directories(job.file.parent_path(), ec);
  }
  return runAll(jobs) ? 0 : 1;
}
