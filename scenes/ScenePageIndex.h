#pragma once
// A catalogue entry (301): heading, second line, picture and the group a tap opens.
// Its remote picture is fetched by the screen from the URL, never loaded here.

#include <memory>
#include <optional>
#include <string>

#include "scenes/ScenePageText.h"

namespace platform::render {
class Image;
}

namespace tavemo {

class ScenePageIndex : public ScenePageText {
 public:
  ScenePageIndex() { setContentType(301); }

  void setContentType(int contentType) override;
  platform::geometry::Size getSize() const override;
  std::optional<std::string> targetGroupNumber() const override;
  std::string description() const override;

  std::shared_ptr<platform::render::Image> getImage() const;
  std::optional<std::string> getImageURL() const;

  std::string subContent;
  platform::render::Font subContentFont{"Helvetica Neue", 14};
  std::string imageName;
  std::string targetGroupNum;
  std::string targetGroupTitle;

 private:
  mutable std::shared_ptr<platform::render::Image> image_;
};

}  // namespace tavemo
