#pragma once
// What a person can do with a view, named so that a driver (tests, the scripted tour) can do
// it without knowing the view's class: "tap", "type", "choose", "choose row", "scroll to",
// each with a small text value. A control lists its verbs by overriding
// View::driverActions() in its own files; the driver only asks for them by name.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/views/Geometry.h"
#include "platform/ui/views/IndexPath.h"

namespace platform::ui {

class View;

// The driver's side of an action: touches and typing as a person makes them.
class DriverInput {
 public:
  virtual ~DriverInput() = default;
  // A finger put down and lifted on `point` of the view (its bounds coordinates); false when
  // the view is not on screen or something else lies over the point.
  virtual bool tapAt(const View& view, Point point) = 0;
  // A tap where a person would touch the view (the middle of what shows of it).
  virtual bool tap(const View& view) = 0;
  // Typing into the first responder.
  virtual bool typeText(const std::string& text) = 0;
  // A finger put on the view's middle and moved by `delta`.
  virtual bool drag(const View& view, Point delta) = 0;
  // The same over `seconds` (the manual clock moves with the finger): a slow drag throws
  // nothing when it lifts.
  virtual bool drag(const View& view, Point delta, double seconds) { return drag(view, delta); }
  // Lets `seconds` pass on the manual clock (decelerations, animations, timers), then settles.
  virtual void wait(double seconds) { settle(); }
  // Runs what the main loop has ready and lays the window out.
  virtual void settle() = 0;
};

struct DriverAction {
  using Perform = std::function<bool(DriverInput& input, const std::string& value)>;
  std::string name;
  Perform perform;
};

using DriverActions = std::vector<DriverAction>;

// Small values the verbs take: "3", "-1".
std::optional<int> parseDriverInt(std::string_view value);
// "2,5" (section, row) or "5" (row of section 0).
std::optional<IndexPath> parseDriverIndexPath(std::string_view value);
// "10,-40".
std::optional<Point> parseDriverPoint(std::string_view value);

}  // namespace platform::ui
