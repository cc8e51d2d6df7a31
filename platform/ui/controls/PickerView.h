#pragma once
// A spinning-wheel list: columns ("components") of rows, asked of a data source, titled and
// answered by a delegate. Each column is a wheel a finger drags; it comes to rest with one row
// in the selection band, and the delegate hears of the row chosen. A column that depends on
// an earlier one is reloaded by the delegate (reloadComponent) when the earlier one changes,
// or by the picker itself when told that its columns depend on each other; a reload keeps the
// selected row within the new rows.

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class PickerView;
class PickerWheel;
class ScrollView;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual int numberOfComponentsInPickerView(PickerView& picker) = 0;
  virtual int numberOfRowsInComponent(PickerView& picker, int component) = 0;
};

class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  virtual std::string titleForRow(PickerView& picker, int row, int component) { return {}; }
  // A row came to rest in the selection band by a touch (not by selectRow).
  virtual void didSelectRow(PickerView& picker, int row, int component) {}
  // 0: the columns share the width left by the others.
  virtual double widthForComponent(PickerView& picker, int component) { return 0; }
};

class PickerView : public View {
 public:
  static constexpr double kRowHeight = 44;
  static constexpr double kDefaultHeight = 216;
  // The wheels sit inside this margin of the picker's frame.
  static constexpr double kInset = 9;

  PickerView();
  explicit PickerView(const Rect& frame);
  ~PickerView() override;

  // Not retained.
  void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource);
  void setDelegate(std::weak_ptr<PickerViewDelegate> delegate);
  std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
  std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }

  // What the picker last loaded from its data source.
  int numberOfComponents() const { return static_cast<int>(columns_.size()); }
  int numberOfRowsInComponent(int component) const;
  std::string titleForRow(int row, int component) const;

  void reloadAllComponents();
  void reloadComponent(int component);

  // -1 for a column without rows (or no such column).
  int selectedRowInComponent(int component) const;
  // Turns the wheel to the row (clamped to its rows); the delegate is not told.
  void selectRow(int row, int component, bool animated);

  // Each column's rows depend on the rows chosen to its left: a row chosen by a touch reloads
  // every later column and turns it to its first row, before the delegate hears of the choice.
  bool reloadsLaterComponents() const { return reloadsLater_; }
  void setReloadsLaterComponents(bool reloads) { reloadsLater_ = reloads; }

  bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
  void setShowsSelectionIndicator(bool shows);
  const render::Font& font() const { return font_; }
  void setFont(render::Font font);

  // The wheel of a column (what a finger drags), and where the selection band lies in picker
  // coordinates.
  std::shared_ptr<ScrollView> wheel(int component) const;
  Rect selectionBand() const;

  void layoutSubviews() override;
  void draw(render::Canvas& canvas) const override;
  void drawOverlay(render::Canvas& canvas) const override;
  // The selected rows' titles, column by column.
  std::string displayedText() const override;
  const char* className() const override { return "PickerView"; }
  // "choose row" "component,row" and "choose" "component,title": the wheel turned by slow
  // finger strokes until the row rests in the band (false when the row does not exist or the
  // wheel will not stay there).
  DriverActions driverActions() override;
  // The selected rows, column by column: "2,0".
  std::string driverValue() const override;

 private:
  friend class PickerWheel;
  struct Column {
    std::shared_ptr<PickerWheel> wheel;
    std::vector<std::string> titles;
    int selected = -1;
  };
  void loadColumn(int component);
  void layoutColumns();
  // A wheel came to rest on `row` after a touch.
  void wheelSettled(int component, int row);

  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  std::vector<Column> columns_;
  bool showsSelectionIndicator_ = true;
  bool reloadsLater_ = false;
  render::Font font_ = render::Font::boldSystemFontOfSize(20);
};

}  // namespace platform::ui
