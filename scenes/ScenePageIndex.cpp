/*
 * Extends the text row into a catalogue entry with a second line, a picture and a tap target. Type
 * 301 has its own fonts and measurement here, and other types fall through to ScenePageText. The
 * constructor sets type 301, so the fonts are in place before the texts are filled in and
 * measured.
 */
#include "scenes/ScenePageIndex.h"

#include "platform/render/Image.h"
#include "platform/render/TextMeasurer.h"
#include "scenes/SceneImageLoading.h"
#include "scenes/SceneImageReference.h"

namespace tavemo {

using platform::geometry::Size;
using platform::render::Font;
using platform::render::TextMeasurer;

void ScenePageIndex::setContentType(int type) {
  // The base font table has no 301 and would report it as unknown, so that type is handled here
  // and the rest are passed on.
  if (type != 301) {
    ScenePageText::setContentType(type);
    return;
  }
  contentType = type;
  font = Font::named("Arial-BoldMT", 18);
  subContentFont = Font::named("Helvetica Neue", 14);
}

Size ScenePageIndex::getSize() const {
  if (contentType != 301) return ScenePageText::getSize();
  double height = TextMeasurer::sizeWithFont(content, font, {240, 22}).height + 36;
  if (!subContent.empty()) height += 10 + TextMeasurer::sizeWithFont(subContent, subContentFont, {250, 1000}).height;
  return {250, height};
}

std::optional<std::string> ScenePageIndex::targetGroupNumber() const {
  // An empty key means the entry leads nowhere, which callers see as no value instead of an empty
  // group name.
  if (targetGroupNum.empty()) return std::nullopt;
  return targetGroupNum;
}

std::string ScenePageIndex::description() const {
  return "type:<" + std::to_string(contentType) + ">,content:" + content + ",subContent:" + subContent +
         ",target:" + targetGroupNum + "," + targetGroupTitle;
}

std::shared_ptr<platform::render::Image> ScenePageIndex::getImage() const {
  if (!image_) image_ = loadSceneImage(sceneID, imageName, false);
  return image_;
}

std::optional<std::string> ScenePageIndex::getImageURL() const {
  if (imageName.empty()) return std::nullopt;
  switch (SceneImageReference::kind(imageName)) {
    case SceneImageReference::Kind::Remote:
    // A remote reference is returned unchanged, without the look for a cached copy that
    // ScenePageImage makes.
    case SceneImageReference::Kind::File:
    case SceneImageReference::Kind::FileURL:
      return imageName;
    case SceneImageReference::Kind::Resource:
      if (const auto file = SceneImageReference::resourceFile(imageName)) return SceneImageReference::fileURL(*file);
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tavemo
