#pragma once
// The server's content pictures as files, written as JPEG under ".jpg" names, as GIF under
// ".gif" names and as PNG otherwise. Each answers false, and says why on stderr, when the file
// cannot be written or would not pass the app's checks.

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "pictures/SceneArt.h"

namespace tavemo::pictures::art {

// The app's size test treats files of 1000 bytes or less as broken downloads.
constexpr std::uintmax_t kMinimumPictureBytes = 1001;

// A stand-in picture of the list: a colour field from its label with the label in a disc.
struct Placeholder {
  std::string path;  // under the content folder; seeds the grain
  int width = 0;
  int height = 0;
  std::string label;
};
bool drawPlaceholder(const Placeholder& placeholder, const std::filesystem::path& file);

// The board background of solar term `id` at `scale` (1 or 2); also refused when the band
// under the board's white text is too bright for it.
bool drawSolarTermPicture(int id, int scale, const std::filesystem::path& file);

// `paint` over a width × height pixel surface.
bool drawOnSurface(int width, int height, const std::filesystem::path& file,
                   const std::function<void(cairo_t*)>& paint);

// A guide's picture from its "art": every frame for a ".gif" name, else the first one.
bool drawScenePicture(const nlohmann::json& art, int width, int height, const FoodLookup& foods,
                      const std::filesystem::path& file);

}  // namespace tavemo::pictures::art
