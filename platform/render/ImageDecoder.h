#pragma once
// Turns the bytes of a PNG, JPEG or GIF picture into pixels, telling the format by its
// leading bytes rather than by any file name. Whatever does not decode (garbage, a cut-off
// file, a header that asks for more pixels than a phone screen could ever need) gives no
// surface, never a crash or a giant allocation.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace platform::render {

enum class ImageFormat { Unknown, PNG, JPEG, GIF };

struct DecodedFrame {
  cairo_surface_t* surface = nullptr;  // ARGB32 premultiplied (RGB24 for an opaque PNG); the holder destroys it
  double delay = 0;                    // seconds this frame stays on screen (GIF only)
};

class ImageDecoder {
 public:
  // Pictures wider or taller than this, or with more pixels than kMaxPixels, are refused.
  static constexpr int kMaxSide = 16384;
  static constexpr std::size_t kMaxPixels = std::size_t{4096} * 4096;
  // An animation keeps its frames until they would hold more pixels than this in all, or
  // would be more than kMaxFrames.
  static constexpr std::size_t kMaxAnimationPixels = 4 * kMaxPixels;
  static constexpr std::size_t kMaxFrames = 1000;

  // No picture a phone shows comes near this; a bigger file is refused before it is read.
  static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{64} << 20;

  // The whole file into `bytes`; false when it is unreadable or larger than kMaxFileBytes.
  static bool readFile(const std::filesystem::path& path, std::string* bytes);
  static ImageFormat formatOf(std::string_view bytes);
  // The picture (a GIF's first frame); null when it does not decode. Caller destroys it.
  static cairo_surface_t* decode(std::string_view bytes);
  // Every frame, composited as it is shown (a GIF's disposal methods applied, its frames up
  // to one that does not decode); one frame for a still picture, none when it does not
  // decode. Caller destroys the surfaces.
  static std::vector<DecodedFrame> decodeFrames(std::string_view bytes);
  // How many frames the picture has (1 for a still picture, 0 when unreadable), without
  // decoding a GIF's frames.
  static std::size_t frameCount(std::string_view bytes);

  // Within kMaxSide and kMaxPixels, and not empty.
  static bool sizeIsSane(long width, long height);
};

}  // namespace platform::render
