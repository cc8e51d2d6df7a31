#pragma once
// Writes frames of equal size as one looping GIF in a fixed palette (a 6 × 7 × 6 colour cube),
// so that every frame shares the global colour table.

#include <cairo.h>

#include <filesystem>
#include <vector>

namespace tavemo::pictures::art {

// `frames` are RGB24 image surfaces of one size; each shows for `delayCentiseconds`. False when
// the file cannot be written or the frames differ in size.
bool writeGif(const std::vector<cairo_surface_t*>& frames, int delayCentiseconds, const std::filesystem::path& file);

}  // namespace tavemo::pictures::art
