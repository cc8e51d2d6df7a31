#pragma once
// An item of a navigation bar or toolbar: a system item, a title or a picture, a custom
// view, or a fixed or flexible space. Its action runs when the item is tapped.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/Image.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

enum class BarButtonSystemItem {
  Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action, Organize,
  Bookmarks, Search, Refresh, Stop, Camera, Trash, Play, Pause, Rewind, FastForward, Undo, Redo
};
enum class BarButtonItemStyle { Plain, Bordered, Done };
// Where an item is shown: the look differs.
enum class BarKind { NavigationBar, Toolbar };

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
 public:
  using Action = std::function<void(BarButtonItem&)>;

  static std::shared_ptr<BarButtonItem> withSystemItem(BarButtonSystemItem item, Action action = {});
  static std::shared_ptr<BarButtonItem> withTitle(std::string title, BarButtonItemStyle style, Action action = {});
  static std::shared_ptr<BarButtonItem> withImage(std::shared_ptr<render::Image> image, BarButtonItemStyle style,
                                                  Action action = {});
  // The view is shown as it is, with its own size; its own actions do the work.
  static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
  static std::shared_ptr<BarButtonItem> fixedSpace(double width);
  static std::shared_ptr<BarButtonItem> flexibleSpace();

  const std::optional<BarButtonSystemItem>& systemItem() const { return systemItem_; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  const std::shared_ptr<render::Image>& image() const { return image_; }
  void setImage(std::shared_ptr<render::Image> image);
  BarButtonItemStyle style() const { return style_; }
  void setStyle(BarButtonItemStyle style);
  // Fixed spaces: their width (may be negative); other items: 0 for their natural width.
  double width() const { return width_; }
  void setWidth(double width);
  const std::shared_ptr<View>& customView() const { return customView_; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  void setAction(Action action) { action_ = std::move(action); }

  bool isSpace() const;
  bool isFlexibleSpace() const;

  // The view that shows the item in a bar: the custom view, or a button made on first use.
  // Nothing for spaces.
  std::shared_ptr<View> view(BarKind kind);
  // What a tap does.
  void activate();

 private:
  BarButtonItem() = default;
  void refresh();

  std::optional<BarButtonSystemItem> systemItem_;
  std::string title_;
  std::shared_ptr<render::Image> image_;
  BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
  double width_ = 0;
  std::shared_ptr<View> customView_;
  int tag_ = 0;
  bool enabled_ = true;
  Action action_;
  std::shared_ptr<View> button_;
  BarKind kind_ = BarKind::NavigationBar;
};

}  // namespace platform::ui
