#pragma once
// One row of a table: a content view with the standard labels and picture of its style,
// an accessory, backgrounds for normal and selected, selection and editing states.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class Button;
class TableView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellSelectionStyle { None, Blue, Gray };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

class TableViewCell : public View {
 public:
  explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = "");
  ~TableViewCell() override;

  TableViewCellStyle style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }

  // Put custom views here; it spans the row left of the accessory.
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  // Made on first use.
  std::shared_ptr<Label> textLabel();
  // Nothing for the default style, which has no detail text.
  std::shared_ptr<Label> detailTextLabel();
  std::shared_ptr<ImageView> imageView();

  TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(TableViewCellAccessoryType type);
  const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<View> view);
  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
  // Drawn under the content; the selected one replaces it while selected or highlighted.
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<View> view);

  bool isSelected() const { return selected_; }
  void setSelected(bool selected, bool animated = false);
  void setHighlighted(bool highlighted) override;
  bool isEditing() const { return editing_; }
  bool showsDeleteConfirmation() const { return deleteButton_ != nullptr; }
  const std::shared_ptr<Button>& deleteConfirmationButton() const { return deleteButton_; }

  // Called before a reused cell is handed out again.
  virtual void prepareForReuse();

  void layoutSubviews() override;
  void draw(render::Canvas& canvas) const override;
  void drawOverlay(render::Canvas& canvas) const override;
  bool fillsBackgroundColor() const override;
  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;
  const char* className() const override { return "TableViewCell"; }
  // "tap": the row itself, not a button inside it.
  DriverActions driverActions() override;
  // A point of the cell (bounds coordinates) in its table's view where a finger lands on the
  // row and on none of its controls; nothing when there is none.
  std::optional<Point> tapPoint() const;

  // Where the accessory is drawn, in bounds coordinates (empty without one).
  Rect accessoryRect() const;

  // Where the cell sits in its section of a grouped table.
  enum class GroupPosition { Plain, Single, Top, Middle, Bottom };

 private:
  friend class TableView;
  void setTable(const std::shared_ptr<View>& table) { table_ = table; }
  std::shared_ptr<TableView> table() const;
  void setPlacement(GroupPosition position, TableViewCellSeparatorStyle separator, const Color& separatorColor);
  void setEditing(bool editing);
  void showDeleteConfirmation(const std::string& title);
  void hideDeleteConfirmation();
  void propagateHighlight();
  double accessoryWidth() const;

  TableViewCellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
  std::shared_ptr<View> accessoryView_;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> selectedBackgroundView_;
  std::shared_ptr<Button> deleteButton_;
  bool selected_ = false;
  bool editing_ = false;
  bool swiped_ = false;
  std::weak_ptr<View> table_;
  Point touchStart_;
  GroupPosition position_ = GroupPosition::Plain;
  TableViewCellSeparatorStyle separator_ = TableViewCellSeparatorStyle::SingleLine;
  Color separatorColor_ = Color::rgb(224, 224, 224);
};

}  // namespace platform::ui
