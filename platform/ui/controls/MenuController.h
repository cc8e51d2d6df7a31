#pragma once
// The edit menu: a black bar of items pointing at a rectangle of a view. It offers the
// standard items (拷贝, 剪切, 粘贴, 全选) and the custom items set on it, each only when a
// responder along the chain from the target view can perform its action; a tap on an item
// hides the menu and has that responder perform it. A tap elsewhere hides the menu.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/views/Geometry.h"

namespace platform::ui {

class Responder;
class View;

struct MenuItem {
  std::string title;
  std::string action;
  bool operator==(const MenuItem&) const = default;
};

class MenuController {
 public:
  static constexpr const char* kCopyAction = "copy:";
  static constexpr const char* kCutAction = "cut:";
  static constexpr const char* kPasteAction = "paste:";
  static constexpr const char* kSelectAllAction = "selectAll:";
  static constexpr double kBarHeight = 40;

  static MenuController& shared();

  const std::vector<MenuItem>& menuItems() const { return custom_; }
  void setMenuItems(std::vector<MenuItem> items);

  // The rectangle (in `view`'s bounds coordinates) the menu points at. Not retained.
  void setTargetRect(const Rect& rect, const std::shared_ptr<View>& view);
  Rect menuFrame() const;

  // Showing needs a target in a window and at least one item someone can perform.
  void setMenuVisible(bool visible, bool animated = false);
  bool isMenuVisible() const { return visible_; }
  // What the menu offers now, in order.
  std::vector<MenuItem> visibleItems() const;
  // The bar on screen while visible (its buttons are titled like the items).
  std::shared_ptr<View> menuView() const;

  // Hides the menu, performs the item's action on its responder. False (and the menu hidden)
  // when nobody along the chain performs it any more.
  bool performItem(const MenuItem& item);

 private:
  MenuController() = default;
  Responder* responderFor(std::string_view action) const;

  std::vector<MenuItem> custom_;
  Rect targetRect_;
  std::weak_ptr<View> target_;
  bool visible_ = false;
  std::shared_ptr<View> overlay_;
};

}  // namespace platform::ui
