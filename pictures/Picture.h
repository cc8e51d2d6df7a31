#pragma once
// One generated picture: its resource name, size in points and how to draw it.
// The generator writes every entry at 1× ("name.png") and 2× ("name@2x.png").

#include <vector>

#include "platform/geometry/Geometry.h"
#include "platform/render/Canvas.h"

namespace tavemo::pictures {

using platform::render::Canvas;
using platform::geometry::Size;

struct Picture {
  const char* name;
  Size points;
  void (*draw)(Canvas& canvas, Size size);
};

const std::vector<Picture>& pictureTable();

}  // namespace tavemo::pictures
