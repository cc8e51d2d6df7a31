// A page as the web view shows it: parsed, its pictures handed in, laid out at the screen's
// width, painted, and read for links, forms and text.

#include <cairo.h>

#include "fuzz/FuzzSupport.h"
#include "platform/render/Canvas.h"
#include "platform/render/HtmlContainer.h"
#include "platform/render/Image.h"

using namespace platform::render;

namespace {
std::shared_ptr<Image> smallPicture() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 3);
  auto image = Image::fromSurface(surface, 1);
  cairo_surface_destroy(surface);
  return image;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tavemo::fuzz::sandbox();
  static const std::shared_ptr<Image> picture = smallPicture();
  static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 480);
  HtmlContainer page(std::string(tavemo::fuzz::text(data, size)), "http://pages.example/kx/");
  for (const std::string& url : page.takeImageRequests()) page.setImage(url, picture);
  page.layout(320, 480);
  cairo_t* cr = cairo_create(surface);
  {
    Canvas canvas(cr);
    page.draw(canvas, {0, 0, 320, 480});
  }
  cairo_destroy(cr);
  page.links();
  page.forms();
  page.formFields();
  page.textIn({0, 0, 320, 480});
  page.linkAt({10, 10});
  page.bodyScrollHeight(480);
  return 0;
}
