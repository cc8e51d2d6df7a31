/*
 * Shows the disease list as a table and flips an id in the selection on each tap. Loading the view
 * takes one snapshot of the list and reads the person's stored ids; rows are then resolved by
 * index against that snapshot. A tap updates the selection, then the visible checkmark, then the
 * stored text.
 */
#include "constitution/DiseaseSelectorViewController.h"

namespace tavemo {

using namespace platform::ui;

// isRelation_ must read the member, since the parameter has been moved from by then; this relies
// on personData_ being declared before isRelation_.
DiseaseSelectorViewController::DiseaseSelectorViewController(PersonData personData)
    : personData_(std::move(personData)), isRelation_(personData_.count("relation") != 0) {
  setTitle("选择慢性疾病");
}

DiseaseSelectorViewController::~DiseaseSelectorViewController() = default;

std::shared_ptr<Person> DiseaseSelectorViewController::person() const {
  auto entry = personData_.find(isRelation_ ? "relation" : "user");
  return entry == personData_.end() ? nullptr : entry->second;
}

void DiseaseSelectorViewController::viewDidLoad() {
  // The snapshot stays for the life of the view, so a later reload of the catalogue cannot shift
  // which id a row stands for.
  diseaseList_ = Disease::getDiseaseList();
  if (auto who = person()) selection_ = DiseaseSelection(who->diseases());
  auto table = tableView();
  table->setContentInset({0, 0, 50, 0});
  table->reloadData();
}

int DiseaseSelectorViewController::numberOfRowsInSection(TableView&, int) {
  return static_cast<int>(diseaseList_->count());
}

std::shared_ptr<TableViewCell> DiseaseSelectorViewController::cellForRowAtIndexPath(TableView& tableView,
                                                                                    IndexPath indexPath) {
  static const std::string kIdentifier = "DiseaseCell";
  auto cell = tableView.dequeueReusableCellWithIdentifier(kIdentifier);
  if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, kIdentifier);
  std::optional<std::string> id = diseaseList_->keyAtIndex(static_cast<std::size_t>(indexPath.row));
  const std::string* name = id ? diseaseList_->objectForKey(*id) : nullptr;
  cell->textLabel()->setText(name ? *name : "");
  // A reused cell still carries its former row's state, so the text and the checkmark are set in
  // both cases, also to clear them.
  cell->setAccessoryType(id && selection_.isSelected(*id) ? TableViewCellAccessoryType::Checkmark
                                                          : TableViewCellAccessoryType::None);
  return cell;
}

void DiseaseSelectorViewController::didSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
  std::optional<std::string> id = diseaseList_->keyAtIndex(static_cast<std::size_t>(indexPath.row));
  if (id) {
    const bool ticked = selection_.toggle(*id);
    if (auto cell = tableView.cellForRowAtIndexPath(indexPath))
      cell->setAccessoryType(ticked ? TableViewCellAccessoryType::Checkmark : TableViewCellAccessoryType::None);
    save();
  }
  tableView.deselectRowAtIndexPath(indexPath, true);
}

// Writes the whole selection, so stored ids that the catalogue does not list survive a tap on
// another row.
void DiseaseSelectorViewController::save() { DiseaseSelection::saveDiseases(personData_, selection_.diseasesText()); }

}  // namespace tavemo
