/*
 * Turns section and row counts, titles and heights from the data source and delegate into a table
 * of y positions, then places cells, headers and footers for the part of the content in view.
 * computeGeometry builds sections_ and the content size, and layoutRows reads them on each layout,
 * so a change to data or heights has to go through computeGeometry before the next layout. Cells
 * move between visible_ and the reuse pools, while header and footer views stay cached per section
 * until a reload drops them. Touches from the cells change selected_ and confirming_, and
 * configure copies that state back onto the cells. Many steps call out to the data source or
 * delegate, which may call back into the table, so state is set before those calls.
 */
#include "platform/ui/views/TableView.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Canvas.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {

namespace {
// Counted per reuse identifier, not for the whole table; a cell that finds its pool full is let
// go.
constexpr std::size_t kReusePoolLimit = 32;
const Color kGroupedBackground = Color::rgb(197, 204, 212);
const Color kGroupedTitle = Color::rgb(76, 86, 108);
const Color kPlainHeader = Color::rgb(152, 164, 176, 0.92);
const char* kDeleteTitle = "删除";

// The height of 100000 leaves the text practically unbounded downwards, so the width alone decides
// how many lines it wraps to.
double textHeight(const std::string& text, const render::Font& font, double width) {
  return render::TextMeasurer::sizeWithFont(text, font, {width, 100000}).height;
}
}  // namespace

TableView::TableView(TableViewStyle style) : TableView(Rect{0, 0, Screen::kWidth, Screen::kHeight - Window::kStatusBarHeight}, style) {}

// In a plain table these heights count for sections with a title, or with a view that has no
// height of its own. In a grouped table they are also the gap around sections without a title.
TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
  sectionHeaderHeight_ = style == TableViewStyle::Plain ? 22 : 10;
  sectionFooterHeight_ = style == TableViewStyle::Plain ? 22 : 10;
  setBackgroundColor(style == TableViewStyle::Plain ? Color::white() : kGroupedBackground);
  setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

// Nothing is asked of the new source here. Clearing loaded_ makes the next query or layout run
// computeGeometry against it.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
  delegate_ = std::move(delegate);
  // Row, header and footer heights can come from the delegate, so positions worked out with the
  // old one no longer hold. An unloaded table waits, as ensureLoaded will ask the new delegate
  // anyway.
  if (loaded_) computeGeometry();
  setNeedsLayout();
}

void TableView::setRowHeight(double height) {
  // Negative heights become 0, which keeps rowTops in ascending order for the binary searches. No
  // layout request is needed here because computeGeometry makes one.
  rowHeight_ = std::max(0.0, height);
  if (loaded_) computeGeometry();
}

void TableView::setSectionHeaderHeight(double height) {
  sectionHeaderHeight_ = std::max(0.0, height);
  if (loaded_) computeGeometry();
}

void TableView::setSectionFooterHeight(double height) {
  sectionFooterHeight_ = std::max(0.0, height);
  if (loaded_) computeGeometry();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
  separatorStyle_ = style;
  setNeedsLayout();
}

void TableView::setSeparatorColor(const Color& color) {
  separatorColor_ = color;
  setNeedsLayout();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  // Index 0 puts it behind everything else; layoutRows counts on that when it inserts cells at
  // index 1.
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(view);
  if (tableHeaderView_) addSubview(tableHeaderView_);
  // The height of this view is the y where section 0 starts, so every section moves when it
  // changes.
  if (loaded_) computeGeometry();
  setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  if (tableFooterView_) tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(view);
  if (tableFooterView_) addSubview(tableFooterView_);
  if (loaded_) computeGeometry();
  setNeedsLayout();
}

// Hands out the cell put aside last and takes it out of the pool, so the same cell cannot be given
// to two rows. Returns null for an unknown identifier or an empty pool, and the data source then
// has to make a cell.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto it = reusable_.find(identifier);
  if (it == reusable_.end() || it->second.empty()) return nullptr;
  auto cell = it->second.back();
  it->second.pop_back();
  cell->prepareForReuse();
  return cell;
}

// Geometry ----------------------------------------------------------------------------------

void TableView::ensureLoaded() {
  if (loaded_) return;
  // Set before the work: the data source may ask the table for its counts while computeGeometry
  // runs, and with the flag still false that would start loading again without end.
  loaded_ = true;
  computeGeometry();
}

// Checks against the counts stored by the last computeGeometry, not against what the data source
// would answer now.
bool TableView::isValid(IndexPath ip) const {
  return ip.section >= 0 && ip.section < static_cast<int>(sections_.size()) && ip.row >= 0 &&
         ip.row < static_cast<int>(sections_[ip.section].rowHeights.size());
}

// Height used when the delegate gives none. A plain table uses the fixed height for a title and 0
// without one; a grouped table measures the title and adds padding. With a frame 320 wide the text
// wraps at 280, and a header text 21 high gives 21 + 26 = 47 in section 0 and 21 + 16 = 37 in
// later ones.
double TableView::defaultHeaderHeight(const Section& s, bool footer, int section) const {
  const auto& title = footer ? s.footerTitle : s.headerTitle;
  bool grouped = style_ == TableViewStyle::Grouped;
  double fallback = footer ? sectionFooterHeight_ : sectionHeaderHeight_;
  if (title && !title->empty()) {
    if (!grouped) return fallback;
    // The 40 matches the margin of 20 on each side that makeHeaderView gives the label; if the two
    // differ, text wraps to more lines than were measured. The minimum of 1 keeps the width
    // positive in a very narrow frame.
    double width = std::max(1.0, frame().width - 40);
    if (footer) return textHeight(*title, Font::systemFontOfSize(15), width) + 16;
    return textHeight(*title, Font::boldSystemFontOfSize(17), width) + (section == 0 ? 26 : 16);
  }
  return grouped ? fallback : 0;
}

// Walks the content from top to bottom with y as the running position. A plain section at 0 with a
// header of 22 and three rows of 44 gets rowTops 22, 66 and 110 and rowsBottom 154; without a
// footer the next section starts at 154. sections_ is emptied first, so a callback that queries
// the table during the walk sees just the sections finished so far.
void TableView::computeGeometry() {
  auto ds = dataSource();
  auto dg = delegate();
  sections_.clear();
  // Without a data source, or with a negative answer, the table has no sections; the header and
  // footer views still count towards the content height.
  int count = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
  double y = tableHeaderView_ ? tableHeaderView_->frame().height : 0;
  for (int s = 0; s < count; ++s) {
    Section sec;
    sec.top = y;
    sec.headerTitle = ds->titleForHeaderInSection(*this, s);
    sec.footerTitle = ds->titleForFooterInSection(*this, s);
    // The header has to come first, because its height moves y to where the rows begin. The footer
    // height is only stored here and added once the rows are placed.
    for (bool footer : {false, true}) {
      std::optional<double> h = dg ? (footer ? dg->heightForFooterInSection(*this, s) : dg->heightForHeaderInSection(*this, s))
                                   : std::nullopt;
      double height;
      if (h) {
        height = *h;
      } else {
        height = defaultHeaderHeight(sec, footer, s);
        const auto& title = footer ? sec.footerTitle : sec.headerTitle;
        // The delegate is asked for a view here only if it gave no height and the section has no
        // title; with a title, the height from defaultHeaderHeight stands.
        if (!(title && !title->empty()) && dg) {
          // A header view without a height of its own keeps its frame's height.
          auto& cache = footer ? footers_ : headers_;
          auto it = cache.find(s);
          std::shared_ptr<View> view = it != cache.end() ? it->second
                                                         : (footer ? dg->viewForFooterInSection(*this, s)
                                                                   : dg->viewForHeaderInSection(*this, s));
          if (view) {
            // Kept so that layoutRows shows the very view that was measured, and so that later
            // geometry passes do not ask for another one.
            cache[s] = view;
            height = view->frame().height > 0 ? view->frame().height : (footer ? sectionFooterHeight_ : sectionHeaderHeight_);
          }
        }
      }
      // Applies to delegate answers as well, so a negative height cannot pull the following rows
      // upwards.
      height = std::max(0.0, height);
      if (footer) {
        sec.footerHeight = height;
      } else {
        sec.headerHeight = height;
        y += height;
      }
    }
    int rows = std::max(0, ds->numberOfRowsInSection(*this, s));
    sec.rowTops.reserve(rows);
    sec.rowHeights.reserve(rows);
    for (int r = 0; r < rows; ++r) {
      std::optional<double> h = dg ? dg->heightForRowAtIndexPath(*this, {s, r}) : std::nullopt;
      // A delegate that answers nothing for a row leaves it at rowHeight_, so fixed and custom
      // heights can be mixed in one section.
      double height = std::max(0.0, h.value_or(rowHeight_));
      sec.rowTops.push_back(y);
      sec.rowHeights.push_back(height);
      y += height;
    }
    sec.rowsBottom = y;
    y += sec.footerHeight;
    sections_.push_back(std::move(sec));
  }
  // The footer view takes the last stretch of the content; layoutRows finds its top again as
  // contentHeight_ minus its height.
  if (tableFooterView_) y += tableFooterView_->frame().height;
  contentHeight_ = y;
  setContentSize({frame().width, contentHeight_});
  setNeedsLayout();
}

// Brings the offset back into range after the content got shorter. During a drag it is left alone,
// so the content does not jump under the finger.
void TableView::clampOffset() {
  Point o = contentOffset();
  Point c = clamped(o);
  if (c.y != o.y && !isDragging()) moveContent({o.x, c.y});
}

void TableView::boundsSizeChanged(Size oldSize) {
  // The width decides how grouped titles wrap, so section heights can change with the size and not
  // just the frames.
  if (loaded_) computeGeometry();
}

int TableView::numberOfSections() {
  ensureLoaded();
  return static_cast<int>(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
  return static_cast<int>(sections_[section].rowHeights.size());
}

// An index path outside the table gives an empty rectangle rather than an error, so callers that
// must tell the difference check first.
Rect TableView::rectForRowAtIndexPath(IndexPath ip) {
  ensureLoaded();
  if (!isValid(ip)) return {};
  const auto& s = sections_[ip.section];
  return {0, s.rowTops[ip.row], frame().width, s.rowHeights[ip.row]};
}

Rect TableView::rectForSection(int section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return {};
  const auto& s = sections_[section];
  return {0, s.top, frame().width, s.rowsBottom + s.footerHeight - s.top};
}

Rect TableView::rectForHeaderInSection(int section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return {};
  const auto& s = sections_[section];
  return {0, s.top, frame().width, s.headerHeight};
}

Rect TableView::rectForFooterInSection(int section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return {};
  const auto& s = sections_[section];
  return {0, s.rowsBottom, frame().width, s.footerHeight};
}

// Looks at y alone. upper_bound finds the first row that starts below the point, and the row
// before it is the candidate: with tops 22, 66 and 110, y = 70 stops at index 2 and gives row 1,
// which reaches to 110. Points in a header, a footer or a gap give nothing.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
  ensureLoaded();
  for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
    const auto& sec = sections_[s];
    if (p.y < sec.top || p.y >= sec.rowsBottom) continue;
    auto it = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), p.y);
    // The point lies above the first row, that is in the section header, or the section has no
    // rows.
    if (it == sec.rowTops.begin()) continue;
    int r = static_cast<int>(it - sec.rowTops.begin()) - 1;
    if (p.y < sec.rowTops[r] + sec.rowHeights[r]) return IndexPath{s, r};
  }
  return std::nullopt;
}

// Reloads -----------------------------------------------------------------------------------

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
  cell->removeFromSuperview();
  // A cell can be taken away in the middle of a touch; without this it would come back highlighted
  // for another row.
  cell->setHighlighted(false);
  // A cell without an identifier cannot be asked for again, so it is not pooled.
  if (cell->reuseIdentifier().empty()) return;
  auto& pool = reusable_[cell->reuseIdentifier()];
  if (pool.size() < kReusePoolLimit) pool.push_back(cell);
}

// Puts aside the cells of the given sections and forgets their header and footer views, so that
// the next geometry pass or layout asks for new ones. Call it before computeGeometry, which would
// otherwise measure the cached views.
void TableView::dropCells(const std::set<int>& sections) {
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (sections.count(it->first.section)) {
      enqueue(it->second);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  for (int s : sections)
    for (auto* cache : {&headers_, &footers_})
      if (auto h = cache->find(s); h != cache->end()) {
        h->second->removeFromSuperview();
        cache->erase(h);
      }
}

void TableView::dropAllCells() {
  for (auto& [ip, cell] : visible_) enqueue(cell);
  visible_.clear();
  for (auto* cache : {&headers_, &footers_}) {
    for (auto& [s, view] : *cache) view->removeFromSuperview();
    cache->clear();
  }
}

// Nothing changes between begin and commit: the block carries just the name and the 0.3 second
// duration. The rows get their new frames in the next layout, and the kind of animation matters
// here only for None, which records nothing.
void TableView::recordAnimation(const char* name, TableViewRowAnimation animation) {
  if (animation == TableViewRowAnimation::None) return;
  Animator::shared().begin(name);
  Animator::shared().setDuration(0.3);
  Animator::shared().commit();
}

// Starts over: cells go to the pools, cached views are dropped, and the selection and any open
// delete button are forgotten without a word to the delegate. The other reload methods fall back
// on this when their bookkeeping does not match the data source.
void TableView::reloadData() {
  // Keeps the table alive to the end of the method, since a callback into the data source or
  // delegate may release the last other owner. A table not held by a shared_ptr just gets null
  // here. The same line elsewhere has the same purpose.
  auto self = weak_from_this().lock();
  loaded_ = true;
  dropAllCells();
  selected_.reset();
  confirming_.reset();
  computeGeometry();
  clampOffset();
}

void TableView::reloadSections(const std::set<int>& sections, TableViewRowAnimation animation) {
  auto self = weak_from_this().lock();
  if (!loaded_) return reloadData();
  std::size_t before = sections_.size();
  // Cells are dropped before the geometry is rebuilt, while the section numbers still match the
  // old data.
  dropCells(sections);
  computeGeometry();
  if (sections_.size() != before) return reloadData();  // the data source changed more than it said
  if (selected_ && sections.count(selected_->section)) selected_.reset();
  if (confirming_ && sections.count(confirming_->section)) confirming_.reset();
  recordAnimation("TableView.reloadSections", animation);
  clampOffset();
}

// Replaces the cells of the given rows that are in view; the others will be made when they scroll
// in. All heights are asked again, but cached headers, the selection and the cells of other rows
// stay.
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
  auto self = weak_from_this().lock();
  if (!loaded_) return reloadData();
  for (const auto& ip : paths)
    if (auto it = visible_.find(ip); it != visible_.end()) {
      enqueue(it->second);
      visible_.erase(it);
    }
  std::size_t before = sections_.size();
  computeGeometry();
  if (sections_.size() != before) return reloadData();
  recordAnimation("TableView.reloadRows", animation);
  clampOffset();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
  auto self = weak_from_this().lock();
  if (!loaded_) return reloadData();
  // Row counts before the change, compared later with what the data source answers. It must
  // already hold the new rows when this method is called.
  std::vector<int> before;
  for (const auto& s : sections_) before.push_back(static_cast<int>(s.rowHeights.size()));
  std::set<int> touched;
  std::map<int, int> added;
  for (const auto& ip : paths) {
    touched.insert(ip.section);
    ++added[ip.section];
  }
  // Whole sections go, not just the rows from the insertion point on, because visible_ is keyed by
  // index path and the kept cells would sit under the wrong rows.
  dropCells(touched);
  computeGeometry();
  // Each section must have grown by exactly the number of paths given for it: 5 rows and two paths
  // must now be 7. Sections not mentioned get an added count of 0, so they must be unchanged. Any
  // mismatch leads to a full reload.
  bool consistent = sections_.size() == before.size();
  for (std::size_t s = 0; consistent && s < before.size(); ++s)
    consistent = static_cast<int>(sections_[s].rowHeights.size()) == before[s] + added[static_cast<int>(s)];
  if (!consistent) return reloadData();
  // The selected row moves down past the rows inserted above it.
  if (selected_ && touched.count(selected_->section)) {
    std::vector<int> rows;
    for (const auto& ip : paths)
      if (ip.section == selected_->section) rows.push_back(ip.row);
    // The paths number the rows as they stand after the insertion, so they must be applied from
    // the smallest up. With row 2 selected and rows 1 and 3 inserted, 1 moves it to 3 and then 3
    // moves it to 4; in the other order it would end at 3.
    std::sort(rows.begin(), rows.end());
    int row = selected_->row;
    for (int r : rows)
      if (r <= row) ++row;
    selected_->row = row;
  }
  confirming_.reset();
  recordAnimation("TableView.insertRows", animation);
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
  auto self = weak_from_this().lock();
  if (!loaded_) return reloadData();
  std::vector<int> before;
  for (const auto& s : sections_) before.push_back(static_cast<int>(s.rowHeights.size()));
  std::set<int> touched;
  // The set removes duplicates, so a path given twice is counted once in the check against the new
  // row counts. These paths number the rows as they stood before the deletion.
  std::set<IndexPath> gone(paths.begin(), paths.end());
  std::map<int, int> removed;
  for (const auto& ip : gone) {
    touched.insert(ip.section);
    ++removed[ip.section];
  }
  dropCells(touched);
  computeGeometry();
  bool consistent = sections_.size() == before.size();
  for (std::size_t s = 0; consistent && s < before.size(); ++s)
    consistent = static_cast<int>(sections_[s].rowHeights.size()) == before[s] - removed[static_cast<int>(s)];
  if (!consistent) return reloadData();
  if (selected_) {
    if (gone.count(*selected_)) {
      selected_.reset();
    } else {
      // Old numbering makes the order irrelevant here: with row 5 selected and rows 1 and 3
      // deleted, the shift is 2 and the selection becomes row 3.
      int shift = 0;
      for (const auto& ip : gone)
        if (ip.section == selected_->section && ip.row < selected_->row) ++shift;
      selected_->row -= shift;
    }
  }
  // The stored path may now name a different row. A cell still showing the button loses it when
  // the next layout runs configure.
  confirming_.reset();
  recordAnimation("TableView.deleteRows", animation);
  clampOffset();
}

void TableView::insertSections(const std::set<int>& sections, TableViewRowAnimation animation) {
  // Adding a section renumbers those after it, so everything is asked again; this also clears the
  // selection.
  reloadData();
  recordAnimation("TableView.insertSections", animation);
}

void TableView::deleteSections(const std::set<int>& sections, TableViewRowAnimation animation) {
  reloadData();
  recordAnimation("TableView.deleteSections", animation);
}

// Calls may be nested. The depth just delays the work in endUpdates; reloads, insertions and
// deletions made in between take effect at once.
void TableView::beginUpdates() { ++updateDepth_; }

void TableView::endUpdates() {
  // An endUpdates without a matching beginUpdates is ignored, which keeps the depth from going
  // negative.
  if (updateDepth_ == 0) return;
  if (--updateDepth_ > 0) return;
  auto self = weak_from_this().lock();
  if (!loaded_) return reloadData();
  // Cells in view are kept and only get new frames, so a row can change its height without being
  // made again.
  computeGeometry();
  recordAnimation("TableView.updates", TableViewRowAnimation::Fade);
  clampOffset();
}

// Cells in view -----------------------------------------------------------------------------

TableViewCell::GroupPosition TableView::positionFor(IndexPath ip) const {
  if (style_ == TableViewStyle::Plain) return TableViewCell::GroupPosition::Plain;
  int n = static_cast<int>(sections_[ip.section].rowHeights.size());
  // Tested before Top and Bottom, because a lone row is both first and last.
  if (n == 1) return TableViewCell::GroupPosition::Single;
  if (ip.row == 0) return TableViewCell::GroupPosition::Top;
  if (ip.row == n - 1) return TableViewCell::GroupPosition::Bottom;
  return TableViewCell::GroupPosition::Middle;
}

// Both sides have to agree: the data source must allow editing, and the delegate, if there is one,
// must answer the Delete style. Without a delegate the data source decides alone.
bool TableView::canDelete(IndexPath ip) {
  auto ds = dataSource();
  if (!ds || !isValid(ip) || !ds->canEditRowAtIndexPath(*this, ip)) return false;
  auto dg = delegate();
  return (dg ? dg->editingStyleForRowAtIndexPath(*this, ip) : TableViewCellEditingStyle::Delete) ==
         TableViewCellEditingStyle::Delete;
}

// Copies the table's state onto a cell. It runs for each cell in view on every layout, so a reused
// cell loses what its former row left behind, and a selected row that scrolls back in is marked
// again.
void TableView::configure(TableViewCell& cell, IndexPath ip) {
  // shared_from_this throws if no shared_ptr owns the table, so a table that shows cells must be
  // created through one.
  cell.setTable(shared_from_this());
  cell.setPlacement(positionFor(ip), separatorStyle_, separatorColor_);
  cell.setEditing(editing_ && canDelete(ip));
  cell.setSelected(selected_ && *selected_ == ip);
  if (confirming_ && *confirming_ == ip) {
    // A button already showing is left alone, so the delegate is not asked for its title on every
    // layout.
    if (!cell.showsDeleteConfirmation()) {
      auto dg = delegate();
      auto title = dg ? dg->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, ip) : std::nullopt;
      cell.showDeleteConfirmation(title.value_or(kDeleteTitle));
    }
  } else {
    cell.hideDeleteConfirmation();
  }
}

// Finds the view in order: the cached one, one from the delegate, then a label built from the
// title. Null means there is nothing to show. The caller stores the result in the cache and sets
// the final frame.
std::shared_ptr<View> TableView::makeHeaderView(int section, bool footer) {
  const auto& sec = sections_[section];
  auto dg = delegate();
  if (dg) {
    auto& cache = footer ? footers_ : headers_;
    if (auto it = cache.find(section); it != cache.end()) return it->second;
    auto view = footer ? dg->viewForFooterInSection(*this, section) : dg->viewForHeaderInSection(*this, section);
    if (view) return view;
  }
  const auto& title = footer ? sec.footerTitle : sec.headerTitle;
  if (!title || title->empty()) return nullptr;
  double width = frame().width;
  double height = footer ? sec.footerHeight : sec.headerHeight;
  auto view = std::make_shared<View>(Rect{0, 0, width, height});
  auto label = std::make_shared<Label>();
  label->setText(*title);
  if (style_ == TableViewStyle::Plain) {
    view->setBackgroundColor(kPlainHeader);
    label->setFont(Font::boldSystemFontOfSize(18));
    label->setTextColor(Color::white());
    label->setShadowColor(Color{0, 0, 0, 0.45});
    label->setShadowOffset({0, 1});
    label->setFrame({12, 0, width - 24, height});
  } else if (!footer) {
    label->setFont(Font::boldSystemFontOfSize(17));
    label->setTextColor(kGroupedTitle);
    label->setShadowColor(Color::white());
    label->setShadowOffset({0, 1});
    label->setNumberOfLines(0);
    double h = textHeight(*title, label->font(), std::max(1.0, width - 40));
    // Placed from the bottom, leaving 8 under the text. A text 21 high starts at 47 - 21 - 8 = 18
    // in section 0 and at 37 - 21 - 8 = 8 in later ones, so the extra 10 of the first header ends
    // up above it.
    label->setFrame({20, height - h - 8, width - 40, h});
  } else {
    label->setFont(Font::systemFontOfSize(15));
    label->setTextColor(kGroupedTitle);
    label->setShadowColor(Color::white());
    label->setShadowOffset({0, 1});
    label->setNumberOfLines(0);
    label->setTextAlignment(TextAlignment::Center);
    label->setFrame({20, 6, width - 40, std::max(0.0, height - 10)});
  }
  view->addSubview(label);
  return view;
}

void TableView::layoutSubviews() {
  auto self = weak_from_this().lock();
  ensureLoaded();
  layoutRows();
}

// Works out which rows reach into view, sorts the current cells into kept and put aside, fills the
// gaps from the data source, and places headers and footers last so that they lie over the rows.
void TableView::layoutRows() {
  Rect b = bounds();
  double width = frame().width;
  if (backgroundView_) {
    // The bounds move with the scroll offset, so setting the frame to them on each layout holds
    // this view still on screen.
    backgroundView_->setFrame(b);
    sendSubviewToBack(backgroundView_.get());
  }
  if (tableHeaderView_) {
    Rect f = tableHeaderView_->frame();
    tableHeaderView_->setFrame({0, 0, width, f.height});
  }
  if (tableFooterView_) {
    Rect f = tableFooterView_->frame();
    tableFooterView_->setFrame({0, contentHeight_ - f.height, width, f.height});
  }

  // The rows that reach into view.
  std::vector<IndexPath> needed;
  for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
    const auto& sec = sections_[s];
    if (sec.rowsBottom <= b.y || sec.top >= b.maxY()) continue;
    // The search starts at the last row whose top is at or above the upper edge, since it may
    // still reach into view. With tops 22, 66 and 110 and the edge at 70, that is row 1. Rows of
    // height 0 get no cell.
    auto first = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), b.y);
    int r = first == sec.rowTops.begin() ? 0 : static_cast<int>(first - sec.rowTops.begin()) - 1;
    for (; r < static_cast<int>(sec.rowTops.size()) && sec.rowTops[r] < b.maxY(); ++r)
      if (sec.rowHeights[r] > 0 && sec.rowTops[r] + sec.rowHeights[r] > b.y) needed.push_back({s, r});
  }

  // Cells that scrolled out are put aside first, so the new rows can reuse them.
  std::map<IndexPath, std::shared_ptr<TableViewCell>> next;
  std::set<IndexPath> wanted(needed.begin(), needed.end());
  for (auto& [ip, cell] : visible_) {
    if (wanted.count(ip)) next[ip] = cell;
    else enqueue(cell);
  }
  // visible_ stays empty until the end of the loop below, so indexPathForCell finds nothing if it
  // is called from cellForRowAtIndexPath or willDisplayCell.
  visible_.clear();

  auto ds = dataSource();
  auto dg = delegate();
  // New cells go in just above the background view, which keeps them under the headers.
  std::size_t cellIndex = backgroundView_ ? 1 : 0;
  for (const auto& ip : needed) {
    auto& slot = next[ip];
    bool fresh = !slot;
    if (fresh) {
      slot = ds ? ds->cellForRowAtIndexPath(*this, ip) : nullptr;
      if (!slot) slot = std::make_shared<TableViewCell>();  // a data source that answered nothing gets a blank row
    }
    const auto& sec = sections_[ip.section];
    slot->setFrame({0, sec.rowTops[ip.row], width, sec.rowHeights[ip.row]});
    configure(*slot, ip);
    if (slot->superview().get() != this) insertSubview(slot, cellIndex);
    // Sent after the frame and state are set, so the delegate sees the cell as it will appear.
    // Cells that stay in view are not announced again.
    if (fresh && dg) dg->willDisplayCell(*this, *slot, ip);
  }
  visible_ = std::move(next);

  // Headers and footers of the sections in view; plain headers stay at the top while their
  // section scrolls under them.
  for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
    const auto& sec = sections_[s];
    double sectionBottom = sec.rowsBottom + sec.footerHeight;
    bool inView = sectionBottom > b.y && sec.top < b.maxY();
    for (bool footer : {false, true}) {
      auto& cache = footer ? footers_ : headers_;
      double height = footer ? sec.footerHeight : sec.headerHeight;
      if (!inView || height <= 0) {
        // The view leaves the table but stays cached, so scrolling back shows the same one without
        // asking the delegate.
        if (auto it = cache.find(s); it != cache.end()) it->second->removeFromSuperview();
        continue;
      }
      auto it = cache.find(s);
      std::shared_ptr<View> view = it != cache.end() ? it->second : makeHeaderView(s, footer);
      if (!view) continue;
      cache[s] = view;
      double y = footer ? sec.rowsBottom : sec.top;
      // Keeps the header at the top of the visible area without letting it leave its section. For
      // a section from 0 to 154 with a header of 22, an offset of 100 puts it at 100, while at 140
      // it stops at 154 - 22 = 132 and is pushed out by the section below.
      if (!footer && style_ == TableViewStyle::Plain)
        y = std::max(sec.top, std::min(b.y + contentInset().top, sectionBottom - height));
      view->setFrame({0, y, width, height});
      // A newly added view is already on top. A plain header that was there before is raised
      // again, so that it covers the rows passing under it.
      if (view->superview().get() != this) addSubview(view);
      else if (!footer && style_ == TableViewStyle::Plain) bringSubviewToFront(view.get());
    }
  }
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath ip) {
  // Pending layout is done first; otherwise visible_ could still describe the rows from before the
  // last scroll or reload.
  layoutIfNeeded();
  auto it = visible_.find(ip);
  return it == visible_.end() ? nullptr : it->second;
}

// Compares addresses, not contents. A cell that has been put aside belongs to no row and gives
// nothing, which is how late touches on it are ignored.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
  for (const auto& [ip, c] : visible_)
    if (c.get() == &cell) return ip;
  return std::nullopt;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
  layoutIfNeeded();
  std::vector<std::shared_ptr<TableViewCell>> cells;
  for (const auto& [ip, c] : visible_) cells.push_back(c);
  return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  layoutIfNeeded();
  std::vector<IndexPath> rows;
  for (const auto& [ip, c] : visible_) rows.push_back(ip);
  return rows;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) {
  layoutIfNeeded();
  auto it = headers_.find(section);
  // A cached header may belong to a section that has scrolled away, so it counts only while it is
  // a subview of the table.
  return (it != headers_.end() && it->second->superview().get() == this) ? it->second : nullptr;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) {
  layoutIfNeeded();
  auto it = footers_.find(section);
  return (it != footers_.end() && it->second->superview().get() == this) ? it->second : nullptr;
}

void TableView::scrollToRowAtIndexPath(IndexPath ip, TableViewScrollPosition position, bool animated) {
  ensureLoaded();
  if (!isValid(ip)) return;
  Rect r = rectForRowAtIndexPath(ip);
  double h = frame().height;
  Point o = contentOffset();
  // For a view 460 high and a row of 44 at y 1000, Top gives 1000, Middle 1000 - 208 = 792 and
  // Bottom 1044 - 460 = 584. The result is clamped, so rows near either end may stop short of the
  // wanted place.
  switch (position) {
    case TableViewScrollPosition::Top: o.y = r.y; break;
    case TableViewScrollPosition::Middle: o.y = r.y - (h - r.height) / 2; break;
    case TableViewScrollPosition::Bottom: o.y = r.maxY() - h; break;
    case TableViewScrollPosition::None: return scrollRectToVisible(r, animated);
  }
  setContentOffset(clamped(o), animated);
}

// Selection and editing ---------------------------------------------------------------------

void TableView::selectRowAtIndexPath(std::optional<IndexPath> ip, bool animated, TableViewScrollPosition position) {
  ensureLoaded();
  if (selected_)
    if (auto it = visible_.find(*selected_); it != visible_.end()) it->second->setSelected(false);
  // Comes before the check of the new path, so passing nothing or an invalid path simply clears
  // the selection.
  selected_.reset();
  if (!ip || !isValid(*ip)) return;
  selected_ = ip;
  // A row out of view has no cell to mark; configure does it when the row scrolls in.
  if (auto it = visible_.find(*ip); it != visible_.end()) it->second->setSelected(true, animated);
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*ip, position, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath ip, bool animated) {
  if (auto it = visible_.find(ip); it != visible_.end()) it->second->setSelected(false, animated);
  if (selected_ && *selected_ == ip) {
    selected_.reset();
    if (animated) recordAnimation("TableView.deselectRow", TableViewRowAnimation::Fade);
  }
}

void TableView::setEditing(bool editing, bool animated) {
  if (editing == editing_) return;
  // Closed before the mode changes, so the delegate hears that editing of that row ended while the
  // table is still in its old mode.
  hideDeleteConfirmation();
  editing_ = editing;
  for (auto& [ip, cell] : visible_) configure(*cell, ip);
  if (animated) recordAnimation(editing ? "TableView.beginEditing" : "TableView.endEditing", TableViewRowAnimation::Fade);
  setNeedsLayout();
}

// True also when this row already shows its button, and the delegate is then not told a second
// time. Another row's button is put away first, so at most one is open.
bool TableView::showDeleteConfirmation(IndexPath ip) {
  ensureLoaded();
  if (!canDelete(ip)) return false;
  if (confirming_ && *confirming_ == ip) return true;
  hideDeleteConfirmation();
  // configure compares the row with confirming_, so this must be set before the cell is updated.
  // If the row is out of view, the button appears when its cell is laid out.
  confirming_ = ip;
  if (auto dg = delegate()) dg->willBeginEditingRowAtIndexPath(*this, ip);
  if (auto it = visible_.find(ip); it != visible_.end()) configure(*it->second, ip);
  return true;
}

void TableView::hideDeleteConfirmation() {
  if (!confirming_) return;
  IndexPath ip = *confirming_;
  // Cleared before the delegate is called, so a callback that hides the confirmation again returns
  // at once instead of reporting the end twice.
  confirming_.reset();
  if (auto it = visible_.find(ip); it != visible_.end()) it->second->hideDeleteConfirmation();
  if (auto dg = delegate()) dg->didEndEditingRowAtIndexPath(*this, ip);
}

// Carries out the delete once the button is pressed. The table removes nothing itself: the data
// source changes its data in commitEditingStyle and then tells the table. The delegate hears last,
// with the path the row had before the deletion.
void TableView::deleteConfirmed(IndexPath ip) {
  auto self = weak_from_this().lock();
  confirming_.reset();
  if (auto it = visible_.find(ip); it != visible_.end()) it->second->hideDeleteConfirmation();
  if (auto ds = dataSource()) ds->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, ip);
  if (auto dg = delegate()) dg->didEndEditingRowAtIndexPath(*this, ip);
}

void TableView::cellTouchBegan(TableViewCell& cell) {
  // These are the cases in which a tap would not select the row, so it is not lit up either.
  if (confirming_ || !allowsSelection_ || (editing_ && !allowsSelectionDuringEditing_)) return;
  cell.setHighlighted(true);
}

void TableView::cellTouchCancelled(TableViewCell& cell) { cell.setHighlighted(false); }

// Decides what a tap means, first match wins: put away an open delete button, open one from the
// edit control, press the accessory, select the row. The location is in the cell's own
// coordinates.
void TableView::cellTapped(TableViewCell& cell, Point location) {
  auto self = weak_from_this().lock();
  // The callbacks below may reload the table and drop this cell while it is still being used here.
  auto keep = cell.weak_from_this().lock();
  cell.setHighlighted(false);
  auto ip = indexPathForCell(cell);
  if (!ip) return;
  // A touch anywhere while a delete button shows only puts the button away.
  if (confirming_) {
    hideDeleteConfirmation();
    return;
  }
  auto dg = delegate();
  // In edit mode, the strip to the left of the content view acts as the delete control.
  if (cell.isEditing() && location.x < cell.contentView()->frame().x) {
    showDeleteConfirmation(*ip);
    return;
  }
  // The built-in button does not count when the cell has its own accessory view in its place.
  if (cell.accessoryType() == TableViewCellAccessoryType::DetailDisclosureButton && !cell.accessoryView() &&
      cell.accessoryRect().contains(location)) {
    if (dg) dg->accessoryButtonTappedForRowWithIndexPath(*this, *ip);
    return;
  }
  if (!allowsSelection_ || (editing_ && !allowsSelectionDuringEditing_)) return;
  std::optional<IndexPath> target = *ip;
  if (dg) target = dg->willSelectRowAtIndexPath(*this, *ip);
  // The delegate may refuse, name another row, or have changed the table in the meantime, so the
  // target is checked against the current rows.
  if (!target || !isValid(*target)) return;
  // Tapping the selected row again skips the deselection but still reports didSelect below.
  if (selected_ && *selected_ != *target) {
    IndexPath old = *selected_;
    if (auto it = visible_.find(old); it != visible_.end()) it->second->setSelected(false);
    selected_.reset();
    if (dg) dg->didDeselectRowAtIndexPath(*this, old);
  }
  selected_ = target;
  if (auto it = visible_.find(*target); it != visible_.end()) it->second->setSelected(true);
  // Called last, when the table's own state is complete, as the delegate may well reload the table
  // or close the screen from here.
  if (dg) dg->didSelectRowAtIndexPath(*this, *target);
}

// Starts at the superview's next responder, so the superview itself is passed over. Does nothing
// if reporting is off, the touch has no taps, or the table is not in a view.
void TableView::reportTap(const Touch& touch) {
  if (!reportsTaps_ || touch.tapCount < 1) return;
  auto self = weak_from_this().lock();
  if (auto owner = superview())
    if (Responder* next = owner->nextResponder()) next->touchesEnded(touch);
}

void TableView::touchesEnded(const Touch& touch) {
  // A reporting table has told its owner already; others pass the touch on as any view does.
  if (reportsTaps_) reportTap(touch);
  else ScrollView::touchesEnded(touch);
}

void TableView::cellSwiped(TableViewCell& cell) {
  // In edit mode the delete button is opened by the control at the row's left instead.
  if (editing_) return;
  if (auto ip = indexPathForCell(cell)) showDeleteConfirmation(*ip);
}

void TableView::draw(render::Canvas& canvas) const {
  // Plain lists show their separators down to the bottom even without rows.
  if (style_ != TableViewStyle::Plain || separatorStyle_ == TableViewCellSeparatorStyle::None || tableFooterView_ ||
      rowHeight_ < 1)
    return;
  Rect b = bounds();
  // The first line closes an imaginary row below the content: with content 132 high and rows of
  // 44, y is 176 and the line fills 175 to 176. The check for a row height under 1 above also
  // keeps the division and the loop below from running with a step of 0.
  double y = contentHeight_ + rowHeight_;
  // Skips whole rows that are scrolled past while staying on the same grid: from 176 with the view
  // starting at 300, ceil(124 / 44) = 3 rows lead to 308.
  if (y < b.y) y += std::ceil((b.y - y) / rowHeight_) * rowHeight_;
  for (; y <= b.maxY(); y += rowHeight_) canvas.fillRect({b.x, y - 1, b.width, 1}, separatorColor_);
}

DriverActions TableView::driverActions() {
  DriverActions actions = ScrollView::driverActions();
  // The actions may outlive the table, so they hold it weakly and fail once it is gone.
  std::weak_ptr<TableView> weak = std::static_pointer_cast<TableView>(shared_from_this());
  // Shared by both actions: checks the path, scrolls the row into view and returns its cell, or
  // null if the text or the row is not valid.
  auto reveal = [weak](DriverInput& input, const std::string& value) -> std::shared_ptr<TableViewCell> {
    auto self = weak.lock();
    auto ip = parseDriverIndexPath(value);
    if (!self || !ip || ip->section < 0 || ip->section >= self->numberOfSections() || ip->row < 0 ||
        ip->row >= self->numberOfRowsInSection(ip->section))
      return nullptr;
    self->scrollToRowAtIndexPath(*ip, TableViewScrollPosition::None, false);
    // Lets the scroll finish before the cell is looked up, because a row has a cell only while it
    // is in view.
    input.settle();
    return self->cellForRowAtIndexPath(*ip);
  };
  actions.push_back({"scroll to row", [reveal](DriverInput& input, const std::string& value) {
                       return reveal(input, value) != nullptr;
                     }});
  actions.push_back({"choose row", [reveal](DriverInput& input, const std::string& value) {
                       auto cell = reveal(input, value);
                       if (!cell) return false;
                       auto point = cell->tapPoint();
                       // Fails if the cell offers no point to tap, rather than pressing one of its
                       // buttons.
                       return point && input.tapAt(*cell, *point);
                     }});
  return actions;
}

}  // namespace platform::ui
