#pragma once
// One row of a scene page: its kind, its size on a 320-point page and where a tap leads.

#include <optional>
#include <string>

#include "platform/geometry/Geometry.h"

namespace tavemo {

class ScenePageContentProtocol {
 public:
  virtual ~ScenePageContentProtocol() = default;
  virtual int getContentType() const = 0;
  virtual platform::geometry::Size getSize() const = 0;
  // The group key a tap opens; only catalogue entries have one.
  virtual std::optional<std::string> targetGroupNumber() const { return std::nullopt; }
  // The content as logs show it.
  virtual std::string description() const = 0;
};

}  // namespace tavemo
