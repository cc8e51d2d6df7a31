#include "foods/PeoplePickerDataSource.h"

#include <algorithm>
#include <set>

#include "constitution/Disease.h"
#include "constitution/Tizhi.h"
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
const Font kMissingFont = Font::systemFontOfSize(14);

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(sep, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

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
  if (box.backgroundImageForState(ControlStateNormal)) return;
  box.setBackgroundColor(box.isSelected() ? Color::rgb(90, 150, 70) : Color::rgb(200, 200, 200));
}

}  // namespace

CheckBoxTableViewCell::CheckBoxTableViewCell() {
  checkBox_ = std::make_shared<Button>(ButtonType::Custom, Rect{12, 10, 25, 25});
  checkBox_->setTitle("");
  checkBox_->setBackgroundImage(Image::named("checkbox.png"));
  checkBox_->setBackgroundImage(Image::named("checkbox_checked.png"), ControlStateSelected);
  if (!checkBox_->backgroundImageForState(ControlStateNormal)) {
    checkBox_->setTitle("✓", ControlStateSelected);
    checkBox_->setTitleColor(Color::white());
    checkBox_->setTitleFont(Font::boldSystemFontOfSize(16));
  }
  paintCheckBox(*checkBox_);
  Button* box = checkBox_.get();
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

PeoplePickerDataSource::PeoplePickerDataSource(std::weak_ptr<PeoplePickerDelegate> delegate)
    : delegate_(std::move(delegate)),
      user_(User::getInstance()),
      beLovedForWhat_(platform::localizedString("PeoplePickerDataSource.beLovedForWhat")) {
  user_->reloadAllUserData();
  guide_ = user_->isNew() || user_->isNewButNotTested();
  availableList_ = user_->getAvailableList();
  notAvailableList_ = user_->getNotAvailableList();
  for (const auto& person : availableList_)
    if (person->beloved() == "1") selectedItems_.push_back(person);
  peoplePickerConfirm_ = makeButton("PeoplePickerDataSource.peoplePickerConfirm");
  peoplePickerConfirm_->addTarget(ControlEventTouchUpInside, [this](Control&) { doConfirm(); });
  if (user_->getBelovedList().empty()) {
    peoplePickerConfirm_->setEnabled(false);
    peoplePickerConfirm_->setAlpha(0.4);
  }
  beLovedPeopleLabel_ = makeLabel({15, 0, 200, 45}, "", Font::boldSystemFontOfSize(15), kDarkGrey);
  beLovedPeopleLabel_->setLineBreakMode(platform::render::LineBreakMode::TruncateMiddle);
  beLovedPeopleLabel_->setText(getBeLovedPeopleText());
  refreshRequestUserInfoString();
}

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

int PeoplePickerDataSource::numberOfRowsInSection(int section) const {
  if (guide_) {
    if (!isShowed_) return section == 0 ? 1 : 0;
    return section < 2 ? 1 : 0;
  }
  if (section == 0) return 1;
  if (!isShowed_) return 0;
  if (section == 1) return static_cast<int>(availableList_.size()) + (notAvailableList_.empty() ? 0 : 1);
  if (section == 2) return guideText_.empty() ? 1 : 2;
  return 0;
}

double PeoplePickerDataSource::heightForRowAtIndexPath(IndexPath indexPath) const {
  if (guide_ && isShowed_) return indexPath.section == 0 ? 250 : 45;
  if (indexPath.section == 1 && indexPath.row == static_cast<int>(availableList_.size())) {
    std::vector<std::string> names;
    for (const auto& person : notAvailableList_) names.push_back(person->name());
    return platform::render::TextMeasurer::sizeWithFont(missingPeopleText(names), kMissingFont, {290, 0}).height + 30;
  }
  if (indexPath.section == 2 && indexPath.row == 0) return notAvailableList_.empty() ? 80 : 50;
  return 45;
}

std::shared_ptr<TableViewCell> PeoplePickerDataSource::cellForRowAtIndexPath(IndexPath indexPath) {
  auto plain = [] {
    auto cell = std::make_shared<TableViewCell>();
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    return cell;
  };
  if (guide_ && isShowed_) {
    auto cell = plain();
    if (indexPath.section == 0) {
      setBackground(*cell, "320_3_light_border_gray.png", "320_3_light_border_gray.png");
      auto tips = std::make_shared<ImageView>(Image::named("doTestTips.png"));
      tips->setFrame({0, 0, 320, 250});
      cell->contentView()->addSubview(tips);
      if (!tips->image()) {
        auto text = makeLabel({30, 80, 260, 90}, platform::localizedString("PeoplePickerDataSource.noData.msg"),
                              Font::boldSystemFontOfSize(17), kDarkGrey);
        text->setText("先做一次体质测试，就能为你挑选合适的食物。");
        text->setNumberOfLines(0);
        text->setTextAlignment(platform::render::TextAlignment::Center);
        cell->contentView()->addSubview(text);
      }
    } else {
      auto button = makeButton("PeoplePickerDataSource.guideClose");
      button->addTarget(ControlEventTouchUpInside, [this](Control&) { guideClose(); });
      cell->contentView()->addSubview(button);
    }
    return cell;
  }
  if (indexPath.section == 0) {
    auto cell = std::make_shared<TableViewCell>();
    setBackground(*cell, "320_3_light_border.png", "320_3_light_border_active.png");
    beLovedPeopleLabel_->setText(getBeLovedPeopleText());
    beLovedPeopleLabel_->removeFromSuperview();
    cell->contentView()->addSubview(beLovedPeopleLabel_);
    if (isShowed_) {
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
  if (indexPath.section == 1 && indexPath.row < static_cast<int>(availableList_.size())) {
    auto& cached = cells_[indexPath.row];
    if (!cached) {
      const Person& person = *availableList_[indexPath.row];
      cached = std::make_shared<CheckBoxTableViewCell>();
      setBackground(*cached, "320_3_light_border_gray.png", "320_3_light_border_active.png");
      cached->setTag(std::atoi(person.rid().c_str()));
      cached->content()->setText(person.name());
      cached->subContent()->setText(personDetail(person));
      bool ticked = isSelected(person);
      cached->checkBox()->setSelected(ticked);
      paintCheckBox(*cached->checkBox());
      // A tap on the box itself flips it; the choice follows the box.
      std::weak_ptr<Person> weak = availableList_[indexPath.row];
      Button* box = cached->checkBox().get();
      cached->checkBox()->addTarget(ControlEventTouchUpInside, [this, weak, box](Control&) {
        auto p = weak.lock();
        if (!p) return;
        auto it = std::find(selectedItems_.begin(), selectedItems_.end(), p);
        if (box->isSelected() && it == selectedItems_.end()) selectedItems_.push_back(p);
        if (!box->isSelected() && it != selectedItems_.end()) selectedItems_.erase(it);
        peopleSelected();
      });
    }
    return cached;
  }
  if (indexPath.section == 1) {
    auto cell = plain();
    std::vector<std::string> names;
    for (const auto& person : notAvailableList_) names.push_back(person->name());
    std::string text = missingPeopleText(names);
    double h = platform::render::TextMeasurer::sizeWithFont(text, kMissingFont, {290, 0}).height;
    auto label = makeLabel({15, 15, 290, h}, text, kMissingFont, kDarkGrey);
    label->setNumberOfLines(0);
    cell->contentView()->addSubview(label);
    return cell;
  }
  auto cell = plain();
  if (indexPath.row == 0) {
    peoplePickerConfirm_->removeFromSuperview();
    peoplePickerConfirm_->setFrame({60, notAvailableList_.empty() ? 22.0 : 0.0, 200, 35});
    cell->contentView()->addSubview(peoplePickerConfirm_);
  } else {
    auto label = makeLabel({15, 0, 290, 45}, guideText_, Font::systemFontOfSize(14), kDarkGrey);
    cell->contentView()->addSubview(label);
  }
  return cell;
}

void PeoplePickerDataSource::didSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, false);
  if (guide_ && isShowed_) return;
  if (indexPath.section == 0) {
    if (!isShowed_) open();
    return;
  }
  if (indexPath.section != 1 || indexPath.row >= static_cast<int>(availableList_.size())) return;
  auto cell = cellForRowAtIndexPath(indexPath);
  auto box = std::static_pointer_cast<CheckBoxTableViewCell>(cell)->checkBox();
  box->sendActionsForControlEvents(ControlEventTouchUpInside);
}

bool PeoplePickerDataSource::isSelected(const Person& person) const {
  return std::any_of(selectedItems_.begin(), selectedItems_.end(), [&](const auto& p) { return p.get() == &person; });
}

void PeoplePickerDataSource::peopleSelected() {
  beLovedPeopleLabel_->setText(getBeLovedPeopleText());
  bool any = getBelovedPeopleCount() > 0;
  peoplePickerConfirm_->setEnabled(any);
  peoplePickerConfirm_->setAlpha(any ? 1.0 : 0.4);
}

int PeoplePickerDataSource::getBelovedPeopleCount() const {
  int count = 0;
  for (const auto& [row, cell] : cells_) count += cell->checkBox()->isSelected() ? 1 : 0;
  return count;
}

std::string PeoplePickerDataSource::getBeLovedPeopleText() const {
  if (!isShowed_ && !user_->getBelovedList().empty())
    return "为" + user_->getBelovedNamesString() + beLovedForWhat_;
  return platform::localizedString("PeoplePickerDataSource.msg2");
}

void PeoplePickerDataSource::open() {
  isShowed_ = true;
  reloadOwnerSections(true);
}

void PeoplePickerDataSource::close() {
  isShowed_ = false;
  reloadOwnerSections(false);
}

void PeoplePickerDataSource::reloadOwnerSections(bool opening) {
  beLovedPeopleLabel_->setText(getBeLovedPeopleText());
  auto owner = delegate_.lock();
  auto table = owner ? owner->getTableView() : nullptr;
  if (!table) return;
  // The summary row changes its look too, so it is read again with the picker's rows.
  table->reloadSections({0, 1, 2}, TableViewRowAnimation::None);
  std::set<int> owned;
  for (int section = kSections; section < table->numberOfSections(); ++section) owned.insert(section);
  if (!owned.empty())
    table->reloadSections(owned, opening ? TableViewRowAnimation::Bottom : TableViewRowAnimation::Fade);
}

void PeoplePickerDataSource::doConfirm() {
  if (!isShowed_ || getBelovedPeopleCount() == 0) return;
  updateBelovedToDB();
  close();
  if (auto owner = delegate_.lock()) {
    if (auto table = owner->getTableView()) table->setContentOffset({0, 0});
    owner->peoplePickerConfirm();
  }
}

void PeoplePickerDataSource::guideClose() { platform::NotificationCenter::defaultCenter().post(kCloseScene); }

void PeoplePickerDataSource::updateBelovedToDB() {
  for (const auto& person : availableList_) {
    person->setBeloved(isSelected(*person) ? "1" : "0");
    person->updateBelovedToDB();
  }
  user_->reloadAllUserData();
  refreshRequestUserInfoString();
}

void PeoplePickerDataSource::refreshRequestUserInfoString() { stringForRequest_ = requestString(user_->getUserInfo()); }

std::string PeoplePickerDataSource::requestString(const std::vector<PersonInfo>& people) {
  std::string out;
  for (const auto& info : people) {
    if (!out.empty()) out += ".";
    auto value = [&](const char* key) {
      auto it = info.find(key);
      return it == info.end() ? std::string() : it->second;
    };
    out += "1," + value("tizhi");
    if (!value("diseases").empty()) out += "," + value("diseases");
  }
  return out;
}

std::string PeoplePickerDataSource::missingPeopleText(const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : "，") + name;
  const std::string comma = "，";
  if (auto at = joined.rfind(comma); at != std::string::npos)
    joined.replace(at, comma.size(), platform::localizedString("and"));
  std::string text = platform::localizedString("PeoplePickerDataSource.noData.msg");
  if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, joined);
  return text;
}

std::string PeoplePickerDataSource::personDetail(const Person& person) {
  std::string detail = Tizhi::tizhiNameByTizhi(person.tizhi()).value_or("");
  const std::string diseases = person.diseases();
  if (diseases.empty() || diseases == "0") return detail;
  std::string names;
  for (const auto& id : split(diseases, ','))
    if (auto name = Disease::getDiseaseNameByID(id)) names += (names.empty() ? "" : "，") + *name;
  return names.empty() ? detail : detail + "，" + names;
}

}  // namespace tavemo
