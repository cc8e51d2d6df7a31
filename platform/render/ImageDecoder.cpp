/*
 * Recognises a picture by its first bytes and passes it to the matching decoder; PNG is decoded
 * here through cairo, reading from memory. Failures of any format come out as a null surface or an
 * empty list, and a surface that is returned belongs to the caller. The size test is shared with
 * the JPEG code, so both apply the same limits before they allocate pixels.
 */
#include "platform/render/ImageDecoder.h"

#include "platform/foundation/FileSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>

#include <cairo.h>

#include "platform/render/GifDecoder.h"
#include "platform/render/JpegCodec.h"

namespace platform::render {

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Bytes 00 00 01 00 give 256. The caller makes sure that four bytes exist from `at`.
std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
  auto byte = [&](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(bytes[at + i])}; };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

struct PngReader {
  std::string_view bytes;
  std::size_t position = 0;
};

// Gives the full length or an error, so a cut-off file fails instead of leaving part of the buffer
// unset. position does not pass the size, so the subtraction cannot wrap.
cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  if (reader->bytes.size() - reader->position < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes.data() + reader->position, length);
  reader->position += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* decodePng(std::string_view bytes) {
  // The header chunk comes first; its size is checked before any pixel memory is taken.
  if (bytes.size() < 33 || bytes.substr(12, 4) != "IHDR") return nullptr;
  // Width sits at offset 16, after the 8 signature bytes and the chunk's length and type of 4
  // each; height follows at 20.
  if (!ImageDecoder::sizeIsSane(bigEndian32(bytes, 16), bigEndian32(bytes, 20))) return nullptr;
  PngReader reader{bytes};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readPng, &reader);
  // Cairo reports failure through a surface in an error state, not through null, so the status has
  // to be asked.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
}

}  // namespace

bool ImageDecoder::readFile(const std::filesystem::path& path, std::string* bytes) {
  std::error_code ec;
  auto text = FileSystem::current().read(path, kMaxFileBytes, ec);
  if (!text) return false;
  *bytes = std::move(*text);
  return true;
}

// The sides are tested before the product, which keeps the multiplication within range. 16384 by
// 1024 is exactly 4096 * 4096 pixels and passes; one more row is refused.
bool ImageDecoder::sizeIsSane(long width, long height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         static_cast<std::size_t>(width) * static_cast<std::size_t>(height) <= kMaxPixels;
}

ImageFormat ImageDecoder::formatOf(std::string_view bytes) {
  if (bytes.starts_with(kPngSignature)) return ImageFormat::PNG;
  if (bytes.starts_with("\xFF\xD8\xFF")) return ImageFormat::JPEG;
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return ImageFormat::GIF;
  return ImageFormat::Unknown;
}

cairo_surface_t* ImageDecoder::decode(std::string_view bytes) {
  switch (formatOf(bytes)) {
    case ImageFormat::PNG:
      return decodePng(bytes);
    case ImageFormat::JPEG:
      return JpegCodec::decode(bytes);
    case ImageFormat::GIF: {
      auto frames = GifDecoder::decode(bytes, 1);
      return frames.empty() ? nullptr : frames.front().surface;
    }
    case ImageFormat::Unknown:
      break;
  }
  return nullptr;
}

std::vector<DecodedFrame> ImageDecoder::decodeFrames(std::string_view bytes) {
  if (formatOf(bytes) == ImageFormat::GIF) return GifDecoder::decode(bytes);
  cairo_surface_t* surface = decode(bytes);
  if (!surface) return {};
  return {DecodedFrame{surface, 0}};
}

std::size_t ImageDecoder::frameCount(std::string_view bytes) {
  switch (formatOf(bytes)) {
    case ImageFormat::GIF:
      return GifDecoder::frameCount(bytes);
    case ImageFormat::Unknown:
      return 0;
    default: {
      // A recognised header is not enough: the still picture is decoded in full and thrown away,
      // so a damaged one counts as 0.
      cairo_surface_t* surface = decode(bytes);
      if (!surface) return 0;
      cairo_surface_destroy(surface);
      return 1;
    }
  }
}

}  // namespace platform::render
