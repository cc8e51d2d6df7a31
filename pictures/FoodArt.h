#pragma once
// Flat illustrations of foods and recipes for the server's food pictures.

#include <cairo.h>

#include <string>
#include <vector>

#include "pictures/FlatShapes.h"

namespace tavemo::pictures::art {

struct FoodLook {
  std::string shape;  // "leafy", "fruit", "fish", … (unknown shapes draw as "fruit")
  Color colour;
};

// True when `shape` has a drawing of its own.
bool knowsShape(const std::string& shape);

// The food alone, inside the square (x, y, side).
void paintFoodShape(cairo_t* cr, const FoodLook& look, double x, double y, double side);

// A whole food picture of width × height pixels: the food on a tinted ground, and its name
// beside it when the picture is wide enough for a label.
void paintFoodPicture(cairo_t* cr, const FoodLook& look, const std::string& name, int width, int height);

// A recipe picture: a plate with its main ingredients, and the title along the bottom when
// `label` is set.
void paintRecipePicture(cairo_t* cr, const std::vector<FoodLook>& ingredients, const std::string& title,
                        int width, int height, bool label);

}  // namespace tavemo::pictures::art
