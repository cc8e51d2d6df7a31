// tavemo-server-pictures --list FILE --out DIR [--foods DIR [--scenes DIR]]: draws the pictures
// the server serves, written as JPEG under ".jpg" names, as GIF under ".gif" names and as PNG
// otherwise: the placeholders of the list (flat colour fields with the item's number), the board
// backgrounds of the 24 solar terms at both densities, the food and recipe pictures of the food
// content at their four sizes, and the guides' covers and page pictures.

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "pictures/CairoColor.h"
#include "pictures/ContentPictures.h"
#include "pictures/FoodArt.h"
#include "pictures/SceneArt.h"
#include "pictures/SolarTermArt.h"
#include "platform/foundation/FileSystem.h"

namespace fs = std::filesystem;

namespace {

namespace art = tavemo::pictures::art;

// The host answers "/m/kx/solarterm/" + any year + id with the picture of that id here.
constexpr const char* kSolarTermFolder = "m/kx/solarterm";

// Far above the largest source file (the food list, about a megabyte).
constexpr std::size_t kSourceFileLimit = 32 << 20;

std::optional<std::string> readSource(const fs::path& file) {
  std::error_code ec;
  return platform::FileSystem::current().read(file, kSourceFileLimit, ec);
}

// A source file's JSON; throws when it cannot be read or parsed.
nlohmann::json readJson(const fs::path& file) {
  auto text = readSource(file);
  if (!text) throw std::runtime_error("cannot read " + file.string());
  return nlohmann::json::parse(*text);
}

bool parseList(const fs::path& file, std::vector<art::Placeholder>& pictures) {
  auto text = readSource(file);
  if (!text) return false;
  std::istringstream in(*text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    art::Placeholder p;
    std::string range;
    if (!(fields >> p.path >> p.width >> p.height) || p.width <= 0 || p.height <= 0) {
      std::fprintf(stderr, "%s:%d: expected PATH WIDTH HEIGHT [FIRST-LAST]\n", file.c_str(), lineNumber);
      return false;
    }
    fields >> range;
    int first = 0, last = 0;
    if (range.empty()) {
      p.label = fs::path(p.path).stem().string();
      pictures.push_back(p);
      continue;
    }
    if (std::sscanf(range.c_str(), "%d-%d", &first, &last) != 2 || first > last ||
        p.path.find("{n}") == std::string::npos) {
      std::fprintf(stderr, "%s:%d: bad range \"%s\"\n", file.c_str(), lineNumber, range.c_str());
      return false;
    }
    for (int n = first; n <= last; ++n) {
      art::Placeholder each = p;
      each.path.replace(each.path.find("{n}"), 3, std::to_string(n));
      each.label = std::to_string(n);
      pictures.push_back(each);
    }
  }
  return true;
}

struct Job {
  fs::path file;
  std::function<bool()> draw;
};

art::FoodLook lookOf(const nlohmann::json& food) {
  std::uint32_t colour = std::stoul(food.at("colour").get<std::string>(), nullptr, 16);
  return {food.at("picture").get<std::string>(), tavemo::pictures::hexColor(colour)};
}

// Food icons and pictures, and recipe thumbnails and pictures, under the four size folders the
// host serves: (folder, file-name suffix, width, height) at normal and double density.
bool addFoodJobs(const fs::path& foodsDir, const fs::path& out, std::vector<Job>& jobs) {
  nlohmann::json foods, recipes;
  try {
    foods = readJson(foodsDir / "foods.json");
    recipes = readJson(foodsDir / "recipes.json");
    std::map<std::string, art::FoodLook> looks;
    for (const auto& food : foods) {
      std::string id = food.at("foodid").get<std::string>(), name = food.at("foodname").get<std::string>();
      art::FoodLook look = lookOf(food);
      if (!art::knowsShape(look.shape)) {
        std::fprintf(stderr, "%s: no drawing for the shape \"%s\"\n", name.c_str(), look.shape.c_str());
        return false;
      }
      looks[id] = look;
      struct Size { const char* folder; const char* suffix; int width, height; };
      for (const Size& s : {Size{"mobile/60", "_60.jpg", 60, 60}, Size{"mobile/120", "_60@2x.jpg", 120, 120},
                            Size{"mobile/320", "_320.jpg", 320, 160}, Size{"mobile/640", "_320@2x.jpg", 640, 320}}) {
        fs::path file = out / s.folder / (id + s.suffix);
        jobs.push_back({file, [=] {
          return art::drawOnSurface(s.width, s.height, file, [&](cairo_t* cr) { art::paintFoodPicture(cr, look, name, s.width, s.height); });
        }});
      }
    }
    for (const auto& recipe : recipes) {
      std::string name = "recipe_" + recipe.at("id").get<std::string>() + ".jpg", title = recipe.at("title").get<std::string>();
      std::vector<art::FoodLook> parts;
      for (const auto& id : recipe.at("ingredients"))
        if (looks.count(id.get<std::string>())) parts.push_back(looks[id.get<std::string>()]);
      struct Size { const char* folder; int width, height; bool label; };
      for (const Size& s : {Size{"mobile/60", 75, 60, false}, Size{"mobile/120", 150, 120, false},
                            Size{"mobile/320", 290, 200, true}, Size{"mobile/640", 580, 400, true}}) {
        fs::path file = out / s.folder / name;
        jobs.push_back({file, [=] {
          return art::drawOnSurface(s.width, s.height, file, [&](cairo_t* cr) {
            art::paintRecipePicture(cr, parts, title, s.width, s.height, s.label);
          });
        }});
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", foodsDir.c_str(), e.what());
    return false;
  }
  return true;
}

// The guides' covers (both densities) and page pictures, from the "art" of each guide file
// under `scenesDir`/guides, into the folder the host serves for that guide.
bool addSceneJobs(const fs::path& scenesDir, const fs::path& foodsDir, const fs::path& out, std::vector<Job>& jobs) {
  auto foods = std::make_shared<std::map<std::string, std::pair<art::FoodLook, std::string>>>();
  try {
    for (const auto& food : readJson(foodsDir / "foods.json"))
      (*foods)[food.at("foodid").get<std::string>()] = {lookOf(food), food.at("foodname").get<std::string>()};
    std::vector<fs::path> guides;
    for (const auto& item : fs::directory_iterator(scenesDir / "guides"))
      if (item.path().extension() == ".json") guides.push_back(item.path());
    std::sort(guides.begin(), guides.end());
    art::FoodLookup lookup = [foods](const std::string& id) -> std::optional<std::pair<art::FoodLook, std::string>> {
      auto found = foods->find(id);
      if (found == foods->end()) return std::nullopt;
      return found->second;
    };
    for (const auto& guide : guides) {
      nlohmann::json file = readJson(guide);
      const std::string id = guide.stem().string();
      const fs::path folder = out / "m/kx/scenes" / id;
      struct Drawing { std::string name; int width, height; nlohmann::json art; };
      std::vector<Drawing> drawings;
      const auto& cover = file.at("cover");
      std::string coverName = cover.at("picture").get<std::string>().substr(std::string("picture:").size());
      auto dot = coverName.rfind('.');
      if (dot == std::string::npos) throw std::runtime_error("cover without extension");
      int w = cover.at("width").get<int>(), h = cover.at("height").get<int>();
      drawings.push_back({coverName, w, h, cover.at("art")});
      drawings.push_back({coverName.substr(0, dot) + "@2x" + coverName.substr(dot), w * 2, h * 2, cover.at("art")});
      for (const auto& p : file.value("pictures", nlohmann::json::array()))
        drawings.push_back({p.at("name").get<std::string>(), p.at("width").get<int>(), p.at("height").get<int>(), p.at("art")});
      for (const auto& d : drawings) {
        if (d.name.empty() || d.name.find('/') != std::string::npos || d.name.find("..") != std::string::npos)
          throw std::runtime_error(id + ": bad picture name " + d.name);
        fs::path target = folder / d.name;
        // A moving picture's still frame when it is not written as a GIF.
        const bool gif = target.extension() == ".gif";
        const int frames = gif ? art::sceneArtFrames(d.art) : 0;
        if (gif && frames == 0) throw std::runtime_error(id + ": " + d.name + " needs a moving picture");
        jobs.push_back({target, [=] { return art::drawScenePicture(d.art, d.width, d.height, lookup, target); }});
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
  std::atomic<std::size_t> next{0};
  std::atomic<bool> ok{true};
  auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      if (jobs[i].draw()) continue;
      std::fprintf(stderr, "tavemo-server-pictures: cannot write %s\n", jobs[i].file.c_str());
      ok = false;
    }
  };
  unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  for (auto& t : pool) t.join();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path list, out, foods, scenes;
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
  std::vector<art::Placeholder> pictures;
  if (!parseList(list, pictures)) return 1;
  std::vector<Job> jobs;
  for (const auto& p : pictures) {
    if (p.path.find("..") != std::string::npos || fs::path(p.path).is_absolute()) {
      std::fprintf(stderr, "%s: picture paths stay inside the content folder\n", p.path.c_str());
      return 1;
    }
    fs::path file = out / p.path;
    jobs.push_back({file, [p, file] { return art::drawPlaceholder(p, file); }});
  }
  for (int id = 1; id <= art::kSolarTermCount; ++id)
    for (int scale : {1, 2}) {
      fs::path file = out / kSolarTermFolder / (std::to_string(id) + (scale == 2 ? "@2x" : "") + ".jpg");
      jobs.push_back({file, [id, scale, file] { return art::drawSolarTermPicture(id, scale, file); }});
    }
  if (!foods.empty() && !addFoodJobs(foods, out, jobs)) return 1;
  if (!scenes.empty() && (foods.empty() || !addSceneJobs(scenes, foods, out, jobs))) return 1;
  // Folders first, so the threads only write files.
  for (const auto& job : jobs) {
    std::error_code ec;
    fs::create_directories(job.file.parent_path(), ec);
  }
  return runAll(jobs) ? 0 : 1;
}
