/*
 * Finds, decodes and caches pictures, handing them out as shared objects over reference-counted
 * cairo surfaces. Lookups by name or path settle a file, a scale and a display name, then meet in
 * load(), which asks the environment's cache before decoding; bytes and ready surfaces bypass the
 * cache. Stretchable copies share an existing picture's pixels. The screen scale also lives in the
 * environment and has to be set before a lookup by name to affect which twin is chosen.
 */
#include "platform/render/Image.h"

#include "platform/foundation/Environment.h"

#include <atomic>
#include <map>
#include <mutex>
#include <system_error>

#include <cairo.h>

#include "platform/foundation/AppFolders.h"
#include "platform/render/ImageDecoder.h"

namespace platform::render {

namespace fs = std::filesystem;

namespace {

// The density of the environment's screen.
struct ScreenScale {
  std::atomic<double> value{1.0};
};

// Both fields must match for a cached picture to be reused, so a replacement of another length is
// noticed even when the times are equal.
struct Stamp {
  fs::file_time_type modified;
  std::uintmax_t size = 0;
  bool operator==(const Stamp&) const = default;
};

struct CacheEntry {
  Stamp stamp;
  std::shared_ptr<Image> kept;  // resource pictures stay loaded
  std::weak_ptr<Image> loaded;  // other files only while someone holds them
};

// The pictures the environment's files gave, by path.
struct ImageCache {
  std::mutex mutex;
  std::map<std::string, CacheEntry> entries;
};

bool stampOf(const fs::path& path, Stamp* stamp) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  stamp->modified = fs::last_write_time(path, ec);
  if (ec) return false;
  stamp->size = fs::file_size(path, ec);
  return !ec;
}

// A resource name is one plain file name: names are partly built from data ("flag" + colour).
bool isPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 3 keeps the NUL in the set; without it the literal would end there.
  // Refusing separators keeps "../a.png" from leaving the images folder.
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

bool Image::isDoubleNamed(const fs::path& path) {
  std::string stem = path.stem().string();
  return stem.ends_with("@2x");
}

std::shared_ptr<Image> Image::fromData(std::string_view bytes, double scale) {
  cairo_surface_t* surface = ImageDecoder::decode(bytes);
  if (!surface) return nullptr;
  std::shared_ptr<Image> image = fromSurface(surface, scale);
  // fromSurface() took its own reference or refused, so the decoder's is dropped either way.
  cairo_surface_destroy(surface);
  return image;
}

std::shared_ptr<Image> Image::fromSurface(cairo_surface_t* surface, double scale) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
  if (cairo_image_surface_get_width(surface) <= 0 || cairo_image_surface_get_height(surface) <= 0) return nullptr;
  std::shared_ptr<Image> image(new Image);
  image->surface_ = cairo_surface_reference(surface);
  image->scale_ = scale > 0 ? scale : 1;
  return image;
}

std::shared_ptr<Image> Image::load(const fs::path& path, double scale, bool keep, const std::string& name) {
  Stamp stamp;
  // The stamp is taken before the bytes are read: if the file changes in between, the stored stamp
  // is out of date and the next load decodes again.
  if (!stampOf(path, &stamp)) return nullptr;
  auto cache = Environment::current().object<ImageCache>();
  // Held through decoding too, so a second thread asking for the same path waits and finds the
  // picture instead of decoding it again.
  std::lock_guard<std::mutex> lock(cache->mutex);
  auto& entries = cache->entries;
  const std::string key = path.string();
  if (auto it = entries.find(key); it != entries.end() && it->second.stamp == stamp) {
    if (auto image = it->second.loaded.lock()) {
      // A picture first loaded through fromFile() stays loaded once named() asks for it.
      if (keep) it->second.kept = image;
      return image;
    }
  }
  // A corrupt or foreign file is no picture, and nothing is cached for it.
  std::string bytes;
  std::shared_ptr<Image> image = ImageDecoder::readFile(path, &bytes) ? fromData(bytes, scale) : nullptr;
  if (!image) {
    entries.erase(key);
    return nullptr;
  }
  image->name_ = name;
  entries[key] = CacheEntry{stamp, keep ? image : nullptr, image};
  return image;
}

std::shared_ptr<Image> Image::named(const std::string& name) {
  if (!isPlainName(name)) return nullptr;
  std::string base = name;
  std::string extension = ".png";
  // "header.png" splits into "header" and ".png"; "header" keeps the default extension, and so
  // does a name whose only dot comes first.
  if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
    base = name.substr(0, dot);
    extension = name.substr(dot);
  }
  const fs::path folder = AppFolders::current().resources / "images";
  struct Candidate {
    fs::path path;
    double scale;
  };
  // The twin asked for by its own name: still double, and named like its single picture.
  if (isDoubleNamed(base + extension))
    return load(folder / (base + extension), 2, true, base.substr(0, base.size() - 3) + extension);
  const Candidate single{folder / (base + extension), 1};
  const Candidate twice{folder / (base + "@2x" + extension), 2};
  const bool doubleScreen = screenScale() >= 2;
  for (const Candidate& candidate : {doubleScreen ? twice : single, doubleScreen ? single : twice}) {
    if (auto image = load(candidate.path, candidate.scale, true, base + extension)) return image;
  }
  return nullptr;
}

std::shared_ptr<Image> Image::fromFile(const fs::path& path) {
  return load(path, isDoubleNamed(path) ? 2 : 1, false, path.filename().string());
}

Image::~Image() {
  if (scaled_) cairo_surface_destroy(scaled_);
  if (surface_) cairo_surface_destroy(surface_);
}

cairo_surface_t* Image::surfaceScaledTo(int pixelWidth, int pixelHeight) const {
  std::lock_guard<std::mutex> lock(scaledMutex_);
  if (!scaled_ || cairo_image_surface_get_width(scaled_) != pixelWidth ||
      cairo_image_surface_get_height(scaled_) != pixelHeight) {
    if (scaled_) cairo_surface_destroy(scaled_);
    scaled_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    cairo_t* cr = cairo_create(scaled_);
    cairo_scale(cr, static_cast<double>(pixelWidth) / cairo_image_surface_get_width(surface_),
                static_cast<double>(pixelHeight) / cairo_image_surface_get_height(surface_));
    cairo_set_source_surface(cr, surface_, 0, 0);
    // Without padding, filtering at the border would mix in transparent pixels and fade the edges.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  // The extra reference is the caller's, so a later call for another size can replace scaled_
  // while this surface is still in use.
  return cairo_surface_reference(scaled_);
}

geometry::Size Image::size() const {
  return {cairo_image_surface_get_width(surface_) / scale_, cairo_image_surface_get_height(surface_) / scale_};
}

std::shared_ptr<Image> Image::stretchableImageWithLeftCapWidth(int leftCap, int topCap) const {
  std::shared_ptr<Image> copy(new Image);
  copy->surface_ = cairo_surface_reference(surface_);
  copy->scale_ = scale_;
  copy->name_ = name_;
  copy->leftCap_ = leftCap > 0 ? leftCap : 0;
  copy->topCap_ = topCap > 0 ? topCap : 0;
  return copy;
}

void Image::setScreenScale(double scale) {
  // Only two densities exist: 3 becomes 2, and 1.5 becomes 1.
  Environment::current().object<ScreenScale>()->value = scale >= 2 ? 2.0 : 1.0;
}
double Image::screenScale() {
  auto scale = Environment::current().find<ScreenScale>();
  return scale ? scale->value.load() : 1.0;
}

}  // namespace platform::render
