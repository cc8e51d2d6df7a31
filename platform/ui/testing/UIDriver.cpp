#include "platform/ui/testing/UIDriver.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ScreenRegistry.h"

namespace platform::ui {

namespace {
bool isEmpty(const Rect& r) { return r.width <= 0 || r.height <= 0; }

// Collects the visible views under `view` (whose frame origin in window coordinates is
// `origin`) with `clip` the part of the window they may show in.
void collect(const std::shared_ptr<View>& view, Point origin, const Rect& clip, std::vector<std::shared_ptr<View>>& out,
             std::vector<Rect>* clips) {
  // Returning here leaves out the subviews as well, whatever their own settings. The alpha tested
  // is the view's own, not multiplied by its parents'.
  if (view->isHidden() || view->alpha() < 0.01) return;
  Rect f = view->frame();
  Rect inWindow{origin.x, origin.y, f.width, f.height};
  Rect shown = inWindow.intersection(clip);
  bool clipsChildren = view->clipsToBounds();
  if (!isEmpty(shown) || (f.width == 0 && f.height == 0)) {
    if (!isEmpty(shown)) {
      // A parent is listed before its subviews and an earlier sibling before a later one. The
      // clips grow in step, so clips[i] belongs to out[i].
      out.push_back(view);
      if (clips) clips->push_back(shown);
    }
  }
  // A view that does not clip passes the clip on unchanged, so a subview lying outside it can
  // still be listed, even when the view itself shows nothing.
  Rect childClip = clipsChildren ? shown : clip;
  if (clipsChildren && isEmpty(shown)) return;
  // Subview frames count from the bounds origin, which is how far the content is scrolled. With
  // the view at y 64 and scrolled by 200, a subview at y 210 lands at 64 - 200 + 210 = 74.
  Point inner{origin.x - view->boundsOrigin().x, origin.y - view->boundsOrigin().y};
  for (const auto& child : view->subviews())
    collect(child, {inner.x + child->frame().x, inner.y + child->frame().y}, childClip, out, clips);
}
}  // namespace

// The driver's touches and typing, as the views' verbs ask for them.
class UIDriver::Input : public DriverInput {
 public:
  explicit Input(const UIDriver& driver) : driver_(driver) {}
  bool tapAt(const View& view, Point point) override {
    Point p = view.convertPoint(point, nullptr);
    // The driver's tapAt sends the touch to whatever lies at the point and answers true, so a
    // covered view has to be refused here.
    if (!driver_.reaches(view, p)) return false;
    return driver_.tapAt(p);
  }
  bool tap(const View& view) override { return driver_.tap(view); }
  bool typeText(const std::string& text) override { return driver_.typeText(text); }
  bool drag(const View& view, Point delta) override { return driver_.drag(view, delta); }
  bool drag(const View& view, Point delta, double seconds) override {
    // About 30 moves a second and at least 6: 0.5 seconds gives 15 moves, 0.1 seconds would give 3
    // and gets 6.
    return driver_.drag(view, delta, seconds, std::max(6, static_cast<int>(seconds * 30)));
  }
  void wait(double seconds) override { driver_.advance(seconds); }
  void settle() override { driver_.settle(); }

 private:
  const UIDriver& driver_;
};

UIDriver::UIDriver(std::shared_ptr<Window> window) : window_(std::move(window)) {}

Window& UIDriver::window() const {
  if (window_) return *window_;
  if (Window* key = Window::keyWindow()) return *key;
  throw std::logic_error("UIDriver: no window to drive");
}

void UIDriver::settle() const {
  RunLoop::main().runUntilIdle();
  window().layoutIfNeeded();
}

void UIDriver::advance(double seconds) const {
  RunLoop::main().advance(seconds);
  settle();
}

std::vector<std::shared_ptr<View>> UIDriver::visibleViews() const {
  Window& w = window();
  w.layoutIfNeeded();
  std::vector<std::shared_ptr<View>> out;
  auto root = std::static_pointer_cast<View>(w.shared_from_this());
  collect(root, w.frame().origin(), w.frame(), out, nullptr);
  return out;
}

bool UIDriver::isVisible(const View& view) const {
  for (const auto& v : visibleViews())
    if (v.get() == &view) return true;
  return false;
}

std::shared_ptr<View> UIDriver::viewWithTag(int tag) const {
  auto all = visibleViews();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if ((*it)->tag() == tag) return *it;
  return nullptr;
}

std::shared_ptr<View> UIDriver::viewWithText(std::string_view text) const {
  auto all = visibleViews();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if ((*it)->displayedText() == text) return *it;
  return nullptr;
}

bool UIDriver::showsText(std::string_view part) const {
  for (const auto& v : visibleViews())
    if (v->displayedText().find(part) != std::string::npos) return true;
  return false;
}

std::vector<std::string> UIDriver::visibleTexts() const {
  std::vector<std::string> texts;
  for (const auto& v : visibleViews())
    if (auto t = v->displayedText(); !t.empty()) texts.push_back(std::move(t));
  return texts;
}

// The point is the middle of what clipping leaves, not of the whole view: a row 100 high with only
// the lower 40 showing at the window's top is touched at y 20. Views lying over it are not
// considered here; reaches does that.
bool UIDriver::touchPoint(const View& view, Point* point) const {
  Window& w = window();
  w.layoutIfNeeded();
  std::vector<std::shared_ptr<View>> out;
  std::vector<Rect> clips;
  auto root = std::static_pointer_cast<View>(w.shared_from_this());
  collect(root, w.frame().origin(), w.frame(), out, &clips);
  for (std::size_t i = out.size(); i-- > 0;)
    if (out[i].get() == &view) {
      const Rect& r = clips[i];
      *point = {r.x + r.width / 2, r.y + r.height / 2};
      return true;
    }
  return false;
}

bool UIDriver::reaches(const View& target, Point point) const {
  Window& w = window();
  auto hit = w.hitTest(point);
  if (!hit) return false;
  // A touch on a label (which takes no touches itself) reaches the row or button under it.
  if (hit.get() == &target || hit->isDescendantOf(&target)) return true;
  return !target.isUserInteractionEnabled() && target.isDescendantOf(hit.get());
}

// True means the touch was sent, not that a view took it. The clock is not moved between the two
// phases.
bool UIDriver::tapAt(Point p) const {
  Window& w = window();
  w.layoutIfNeeded();
  w.sendTouch(TouchPhase::Began, p);
  w.sendTouch(TouchPhase::Ended, p);
  settle();
  return true;
}

bool UIDriver::tap(const View& view) const {
  Point p;
  if (!touchPoint(view, &p) || !reaches(view, p)) return false;
  return tapAt(p);
}

bool UIDriver::tapText(std::string_view text) const {
  auto v = viewWithText(text);
  return v && tap(*v);
}

bool UIDriver::tapRow(TableView& table, IndexPath ip) const {
  return perform(table, "choose row", std::to_string(ip.section) + "," + std::to_string(ip.row));
}

std::vector<std::string> UIDriver::actionNames(View& view) const {
  std::vector<std::string> names;
  for (const auto& action : view.driverActions()) names.push_back(action.name);
  return names;
}

bool UIDriver::perform(View& view, std::string_view name, const std::string& value) const {
  // The action may remove the view from the window, so a reference is held until it returns. For a
  // view no shared_ptr owns, this is null and the caller must keep it alive.
  auto keep = view.weak_from_this().lock();
  for (auto& action : view.driverActions())
    if (action.name == name) {
      Input input(*this);
      return action.perform(input, value);
    }
  return false;
}

bool UIDriver::typeText(const std::string& text) const {
  bool took = window().insertText(text);
  settle();
  return took;
}

bool UIDriver::typeInto(TextField& field, const std::string& text) const { return perform(field, "type", text); }

bool UIDriver::pressReturn() const {
  bool took = window().sendKey(Key::Return);
  settle();
  return took;
}

bool UIDriver::pressBackspace() const {
  bool took = window().sendKey(Key::Backspace);
  settle();
  return took;
}

bool UIDriver::drag(const View& view, Point delta, double seconds, int steps) const {
  Point start;
  if (!touchPoint(view, &start) || !reaches(view, start)) return false;
  Window& w = window();
  steps = std::max(1, steps);
  w.sendTouch(TouchPhase::Began, start);
  for (int i = 1; i <= steps; ++i) {
    // Spreads the moves over the gesture's time: 0.3 seconds in 10 steps is 0.03 each. When the
    // clock is not manual the moves follow each other with no wait.
    if (Clock::current()->isManual()) RunLoop::main().advance(seconds / steps);
    // Each position is worked out from the start, so rounding does not add up: -120 in 6 steps
    // gives -20, -40 and so on to -120.
    w.sendTouch(TouchPhase::Moved, {start.x + delta.x * i / steps, start.y + delta.y * i / steps});
  }
  w.sendTouch(TouchPhase::Ended, {start.x + delta.x, start.y + delta.y});
  settle();
  return true;
}

bool UIDriver::swipeToDelete(TableView& table, IndexPath ip) const {
  if (ip.section >= table.numberOfSections() || ip.row >= table.numberOfRowsInSection(ip.section)) return false;
  // Without animation, so the cell is in place for the drag once settled.
  table.scrollToRowAtIndexPath(ip, TableViewScrollPosition::None, false);
  settle();
  auto cell = table.cellForRowAtIndexPath(ip);
  if (!cell || !drag(*cell, {-120, 0}, 0.15, 6)) return false;
  auto row = table.rowShowingDeleteConfirmation();
  // The drag having been sent is not enough; the table must report this very row as showing its
  // delete button.
  return row && *row == ip;
}

bool UIDriver::tapDeleteConfirmation(TableView& table) const {
  auto row = table.rowShowingDeleteConfirmation();
  if (!row) return false;
  auto cell = table.cellForRowAtIndexPath(*row);
  if (!cell || !cell->deleteConfirmationButton()) return false;
  return tap(*cell->deleteConfirmationButton());
}

std::shared_ptr<AlertView> UIDriver::currentAlert() const {
  const auto& overlays = window().overlays();
  for (auto it = overlays.rbegin(); it != overlays.rend(); ++it)
    if (auto a = std::dynamic_pointer_cast<AlertView>(*it); a && a->isVisible() && !a->isHidden()) return a;
  return nullptr;
}

std::shared_ptr<ActionSheet> UIDriver::currentActionSheet() const {
  const auto& overlays = window().overlays();
  for (auto it = overlays.rbegin(); it != overlays.rend(); ++it)
    if (auto s = std::dynamic_pointer_cast<ActionSheet>(*it); s && s->isVisible()) return s;
  return nullptr;
}

// With no alert up, the pointer is null and perform answers false.
bool UIDriver::tapAlertButton(int index) const { return perform(currentAlert(), "choose button", std::to_string(index)); }

bool UIDriver::tapAlertButton(std::string_view title) const {
  auto alert = currentAlert();
  if (!alert) return false;
  // A title that reads like a number is still a title here.
  for (int i = 0; i < alert->numberOfButtons(); ++i)
    if (alert->buttonTitleAtIndex(i) == title) return tapAlertButton(i);
  return false;
}

bool UIDriver::tapSheetButton(int index) const {
  return perform(currentActionSheet(), "choose button", std::to_string(index));
}

bool UIDriver::tapSheetButton(std::string_view title) const {
  auto sheet = currentActionSheet();
  if (!sheet) return false;
  for (int i = 0; i < sheet->numberOfButtons(); ++i)
    if (sheet->buttonTitleAtIndex(i) == title) return tapSheetButton(i);
  return false;
}

std::shared_ptr<ViewController> UIDriver::visibleViewController() const {
  return ScreenRegistry::visibleViewController(window());
}

bool UIDriver::snapshot(const std::filesystem::path& file, double scale, bool showAnimations) const {
  Window& w = window();
  // Only the layout is brought up to date; work waiting in the run loop is not run, so settle
  // first if the picture should include it.
  w.layoutIfNeeded();
  return render::writePNG([&w, showAnimations](render::Canvas& canvas) { w.paint(canvas, showAnimations); },
                          w.frame().size(), scale, file, Color::black());
}

}  // namespace platform::ui
