/*
 * Draws the people picker at the top of its owner's table and handles its taps. rows_ decides
 * which kind of row stands at an index path; this code turns that kind into a height, a cell or an
 * action. A tick passes from the check box to rows_, then to the summary label and the confirm
 * button; confirming saves the choice, closes the picker and tells the owner. The owner is held
 * weakly and supplies the table, whose sections are reloaded whenever the picker opens or closes.
 */
#include "foods/PeoplePickerDataSource.h"

#include <set>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Image.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/views/ImageView.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Font;
using platform::render::Image;

namespace {

const Color kDarkGrey = Color::rgb(68, 68, 68);
// Used both to measure and to draw the missing text; the two must agree or the label will not fit
// its row.
const Font kMissingFont = Font::systemFontOfSize(14);

// The same pictures serve rows of 45 and 250 points, so they are made stretchable. A picture that
// cannot be loaded leaves that background unset.
void setBackground(TableViewCell& cell, const char* normal, const char* active) {
  if (auto bg = Image::named(normal)) cell.setBackgroundView(std::make_shared<ImageView>(bg->stretchableImageWithLeftCapWidth(0, 5)));
  if (auto bg = Image::named(active))
    cell.setSelectedBackgroundView(std::make_shared<ImageView>(bg->stretchableImageWithLeftCapWidth(0, 5)));
}

std::shared_ptr<Label> makeLabel(const Rect& frame, const std::string& text, const Font& font, const Color& color) {
  auto label = std::make_shared<Label>(frame);
  label->setText(text);
  label->setFont(font);
  label->setTextColor(color);
  label->setBackgroundColor(Color::clear());
  return label;
}

// Without the tick box pictures the box shows its state by a plain colour.
void paintCheckBox(Button& box) {
  // With pictures the button changes its look by state on its own, so no colour is needed.
  if (box.backgroundImageForState(ControlStateNormal)) return;
  box.setBackgroundColor(box.isSelected() ? Color::rgb(90, 150, 70) : Color::rgb(200, 200, 200));
}

}  // namespace

CheckBoxTableViewCell::CheckBoxTableViewCell() {
  checkBox_ = std::make_shared<Button>(ButtonType::Custom, Rect{12, 10, 25, 25});
  checkBox_->setTitle("");
  checkBox_->setBackgroundImage(Image::named("checkbox.png"));
  checkBox_->setBackgroundImage(Image::named("checkbox_checked.png"), ControlStateSelected);
  // Without the picture a white tick on the colour from paintCheckBox marks the selected state.
  if (!checkBox_->backgroundImageForState(ControlStateNormal)) {
    checkBox_->setTitle("✓", ControlStateSelected);
    checkBox_->setTitleColor(Color::white());
    checkBox_->setTitleFont(Font::boldSystemFontOfSize(16));
  }
  paintCheckBox(*checkBox_);
  // The closure is stored in the button itself, so a raw pointer stays valid as long as it can
  // run; a shared one would keep the button alive for ever.
  Button* box = checkBox_.get();
  // personCell adds a second target that reads isSelected, so this flip has to run before it. Keep
  // this one added first.
  checkBox_->addTarget(ControlEventTouchUpInside, [box](Control&) {
    box->setSelected(!box->isSelected());
    paintCheckBox(*box);
    platform::NotificationCenter::defaultCenter().post(PeoplePickerDataSource::kCheckboxSelected, box);
  });
  content_ = makeLabel({50, 4, 240, 22}, "", Font::boldSystemFontOfSize(16), Color::black());
  subContent_ = makeLabel({50, 24, 240, 18}, "", Font::systemFontOfSize(13), Color::rgb(110, 110, 110));
  contentView()->addSubview(checkBox_);
  contentView()->addSubview(content_);
  contentView()->addSubview(subContent_);
}

// Handlers made here and in the cells capture this, so the picker must live as long as its buttons
// can be tapped.
PeoplePickerDataSource::PeoplePickerDataSource(std::weak_ptr<PeoplePickerDelegate> delegate)
    : delegate_(std::move(delegate)), rows_(User::getInstance()) {
  peoplePickerConfirm_ = makeButton("PeoplePickerDataSource.peoplePickerConfirm");
  peoplePickerConfirm_->addTarget(ControlEventTouchUpInside, [this](Control&) { doConfirm(); });
  // Nothing can be confirmed until someone is chosen; peopleSelected sets the same two values
  // again after each tick.
  if (!rows_.hasSavedChoice()) {
    peoplePickerConfirm_->setEnabled(false);
    peoplePickerConfirm_->setAlpha(0.4);
  }
  beLovedPeopleLabel_ = makeLabel({15, 0, 200, 45}, "", Font::boldSystemFontOfSize(15), kDarkGrey);
  beLovedPeopleLabel_->setLineBreakMode(platform::render::LineBreakMode::TruncateMiddle);
  beLovedPeopleLabel_->setText(rows_.summary());
}

// Gives the confirm and the guide button one look, with plain grey in place of a missing picture.
// The frame starts at y 0; the confirm row moves its button later.
std::shared_ptr<Button> PeoplePickerDataSource::makeButton(const std::string& titleKey) const {
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect{60, 0, 200, 35});
  button->setTitle(platform::localizedString(titleKey));
  button->setTitleFont(Font::boldSystemFontOfSize(16));
  button->setTitleColor(kDarkGrey);
  button->setTitleShadowColor(Color::white());
  button->setTitleShadowOffset({0, 1});
  auto normal = Image::named("button_type_1.png");
  auto active = Image::named("button_type_1_active.png");
  button->setBackgroundImage(normal ? normal->stretchableImageWithLeftCapWidth(5, 5) : nullptr);
  button->setBackgroundImage(active ? active->stretchableImageWithLeftCapWidth(5, 5) : nullptr, ControlStateHighlighted);
  if (!normal) button->setBackgroundColor(Color::rgb(235, 235, 235));
  return button;
}

int PeoplePickerDataSource::numberOfRowsInSection(int section) const { return rows_.rowCount(section); }

double PeoplePickerDataSource::heightForRowAtIndexPath(IndexPath indexPath) const {
  auto row = rows_.rowAt(indexPath.section, indexPath.row);
  // The table may ask for a row that rows_ does not know; it gets the common height here and a
  // plain cell in cellForRowAtIndexPath.
  if (!row) return 45;
  switch (row->kind) {
    case PeoplePickerRows::Kind::TestTips:
      return 250;
    case PeoplePickerRows::Kind::Missing:
      // The added 30 is the label's margin, 15 above and 15 below: a text 34 points high gives a
      // row of 64.
      return platform::render::TextMeasurer::sizeWithFont(rows_.missingText(), kMissingFont, {290, 0}).height + 30;
    case PeoplePickerRows::Kind::Confirm:
      // Matches the button's place in the cell. With nobody missing it stands at y 22 in a row of
      // 80, leaving 23 below its 35 points; under the missing text it stands at 0 in a row of 50,
      // leaving 15.
      return rows_.notAvailable().empty() ? 80 : 50;
    default:
      return 45;
  }
}

// Most kinds get a new cell on each call, but person cells come from a cache, and the summary
// label and confirm button are single views moved from the old cell into the new one.
std::shared_ptr<TableViewCell> PeoplePickerDataSource::cellForRowAtIndexPath(IndexPath indexPath) {
  auto plain = [] {
    auto cell = std::make_shared<TableViewCell>();
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    return cell;
  };
  auto row = rows_.rowAt(indexPath.section, indexPath.row);
  if (!row) return plain();
  switch (row->kind) {
    case PeoplePickerRows::Kind::TestTips: {
      auto cell = plain();
      setBackground(*cell, "320_3_light_border_gray.png", "320_3_light_border_gray.png");
      auto tips = std::make_shared<ImageView>(Image::named("doTestTips.png"));
      tips->setFrame({0, 0, 320, 250});
      cell->contentView()->addSubview(tips);
      // Without the picture the row would be blank, so a text takes its place.
      if (!tips->image()) {
        auto text = makeLabel({30, 80, 260, 90}, platform::localizedString("PeoplePickerDataSource.noData.msg"),
                              Font::boldSystemFontOfSize(17), kDarkGrey);
        text->setText("先做一次体质测试，就能为你挑选合适的食物。");
        text->setNumberOfLines(0);
        text->setTextAlignment(platform::render::TextAlignment::Center);
        cell->contentView()->addSubview(text);
      }
      return cell;
    }
    case PeoplePickerRows::Kind::CloseGuide: {
      auto cell = plain();
      auto button = makeButton("PeoplePickerDataSource.guideClose");
      button->addTarget(ControlEventTouchUpInside, [this](Control&) { guideClose(); });
      cell->contentView()->addSubview(button);
      return cell;
    }
    case PeoplePickerRows::Kind::Summary: {
      auto cell = std::make_shared<TableViewCell>();
      setBackground(*cell, "320_3_light_border.png", "320_3_light_border_active.png");
      beLovedPeopleLabel_->setText(rows_.summary());
      beLovedPeopleLabel_->removeFromSuperview();
      cell->contentView()->addSubview(beLovedPeopleLabel_);
      // While the picker is open a tap on this row does nothing, so the cell shows no highlight
      // and no "select" label or arrow.
      if (rows_.isOpen()) {
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
      } else {
        auto select = makeLabel({247, 0, 35, 45}, platform::localizedString("PeoplePickerDataSource.select"),
                                Font::systemFontOfSize(15), Color::rgb(160, 160, 160));
        select->setTextAlignment(platform::render::TextAlignment::Center);
        select->setTag(1001);
        auto arrow = std::make_shared<ImageView>(Image::named("arrow_down.png"));
        arrow->setFrame({290, 18, 14, 9});
        arrow->setTag(1002);
        cell->contentView()->addSubview(select);
        cell->contentView()->addSubview(arrow);
      }
      return cell;
    }
    case PeoplePickerRows::Kind::Person:
      return personCell(row->person);
    case PeoplePickerRows::Kind::Missing: {
      auto cell = plain();
      std::string text = rows_.missingText();
      double h = platform::render::TextMeasurer::sizeWithFont(text, kMissingFont, {290, 0}).height;
      // Same text, font and width as in heightForRowAtIndexPath, so the label fills the row less
      // its margins.
      auto label = makeLabel({15, 15, 290, h}, text, kMissingFont, kDarkGrey);
      label->setNumberOfLines(0);
      cell->contentView()->addSubview(label);
      return cell;
    }
    case PeoplePickerRows::Kind::Confirm: {
      auto cell = plain();
      peoplePickerConfirm_->removeFromSuperview();
      peoplePickerConfirm_->setFrame({60, rows_.notAvailable().empty() ? 22.0 : 0.0, 200, 35});
      cell->contentView()->addSubview(peoplePickerConfirm_);
      return cell;
    }
  }
  return plain();
}

// Builds a person's cell once and returns the same one afterwards, so ticks survive reloads and
// getBelovedPeopleCount can read them. Name, detail and the first tick are therefore taken from
// rows_ only on the first call for an index.
std::shared_ptr<TableViewCell> PeoplePickerDataSource::personCell(int index) {
  // A reference into the cache: assigning to it below stores the new cell.
  auto& cached = cells_[index];
  if (cached) return cached;
  PeoplePickerRows::PersonRow person = rows_.personRow(index);
  cached = std::make_shared<CheckBoxTableViewCell>();
  setBackground(*cached, "320_3_light_border_gray.png", "320_3_light_border_active.png");
  cached->setTag(person.tag);
  cached->content()->setText(person.name);
  cached->subContent()->setText(person.detail);
  cached->checkBox()->setSelected(person.chosen);
  // Setting the selection from code sends no event, so the fallback colour has to be brought up to
  // date by hand.
  paintCheckBox(*cached->checkBox());
  // A tap on the box itself flips it; the choice follows the box.
  Button* box = cached->checkBox().get();
  cached->checkBox()->addTarget(ControlEventTouchUpInside, [this, index, box](Control&) {
    rows_.setChosen(index, box->isSelected());
    peopleSelected();
  });
  return cached;
}

void PeoplePickerDataSource::didSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, false);
  auto row = rows_.rowAt(indexPath.section, indexPath.row);
  if (!row) return;
  if (row->kind == PeoplePickerRows::Kind::Summary) {
    if (!rows_.isOpen()) open();
    return;
  }
  if (row->kind != PeoplePickerRows::Kind::Person) return;
  // Returns the cached cell for this person, so the box is the one on screen; the cast holds
  // because the row is of kind Person.
  auto cell = cellForRowAtIndexPath(indexPath);
  auto box = std::static_pointer_cast<CheckBoxTableViewCell>(cell)->checkBox();
  // Sends the box its own touch event, so a tap anywhere on the row runs the same handlers as a
  // tap on the box.
  box->sendActionsForControlEvents(ControlEventTouchUpInside);
}

// Runs after rows_ has taken the new choice, because the summary is built from it. Unticking the
// last box disables the button again.
void PeoplePickerDataSource::peopleSelected() {
  beLovedPeopleLabel_->setText(rows_.summary());
  bool any = getBelovedPeopleCount() > 0;
  peoplePickerConfirm_->setEnabled(any);
  peoplePickerConfirm_->setAlpha(any ? 1.0 : 0.4);
}

// Counts ticked boxes among the cells built so far: three built with two ticked give 2. A person
// whose row has not been built is not counted.
int PeoplePickerDataSource::getBelovedPeopleCount() const {
  int count = 0;
  for (const auto& [row, cell] : cells_) count += cell->checkBox()->isSelected() ? 1 : 0;
  return count;
}

void PeoplePickerDataSource::open() {
  // The state changes before the reload, since the table asks for the new row counts during it.
  rows_.setOpen(true);
  reloadOwnerSections(true);
}

void PeoplePickerDataSource::close() {
  rows_.setOpen(false);
  reloadOwnerSections(false);
}

void PeoplePickerDataSource::reloadOwnerSections(bool opening) {
  beLovedPeopleLabel_->setText(rows_.summary());
  auto owner = delegate_.lock();
  auto table = owner ? owner->getTableView() : nullptr;
  // Without an owner or a table only the summary label is brought up to date.
  if (!table) return;
  // The summary row changes its look too, so it is read again with the picker's rows.
  table->reloadSections({0, 1, 2}, TableViewRowAnimation::None);
  std::set<int> owned;
  // The owner's sections are read again because it may hide their rows while the picker is open,
  // as the food search does. If kSections is 3 and the table has six sections, this collects 3, 4
  // and 5.
  for (int section = kSections; section < table->numberOfSections(); ++section) owned.insert(section);
  if (!owned.empty())
    table->reloadSections(owned, opening ? TableViewRowAnimation::Bottom : TableViewRowAnimation::Fade);
}

void PeoplePickerDataSource::doConfirm() {
  // Ignores a tap that comes when the picker is already closed or no box is ticked, so an empty
  // choice is not saved.
  if (!rows_.isOpen() || getBelovedPeopleCount() == 0) return;
  // The order matters: the owner may read the saved people in peoplePickerConfirm, and may give
  // its sections no rows until the picker counts as closed.
  rows_.save();
  close();
  if (auto owner = delegate_.lock()) {
    if (auto table = owner->getTableView()) table->setContentOffset({0, 0});
    owner->peoplePickerConfirm();
  }
}

// Only posts the notice; the picker's own state stays as it is, and closing the scene is left to
// whoever observes it.
void PeoplePickerDataSource::guideClose() { platform::NotificationCenter::defaultCenter().post(kCloseScene); }

}  // namespace tavemo
