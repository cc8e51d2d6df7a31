#pragma once
// The pictures of the guides: covers and page pictures described by the guide files' "art"
// objects, and moving pictures as frame sequences for a GIF.

#include <cairo.h>

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "pictures/FoodArt.h"

namespace tavemo::pictures::art {

// The look and name of a food id of the food content, or nothing for an unknown id.
using FoodLookup = std::function<std::optional<std::pair<FoodLook, std::string>>(const std::string& foodId)>;

// Whether `art` describes a moving picture ("steam", "breath"), and how many frames it has.
int sceneArtFrames(const nlohmann::json& art);

// Paints `art` over width × height pixels; `frame` picks the frame of a moving picture. False,
// with `error`, for a description that names an unknown kind, food or term.
bool paintSceneArt(cairo_t* cr, const nlohmann::json& art, int width, int height, int frame,
                   const FoodLookup& foods, std::string& error);

}  // namespace tavemo::pictures::art
