/*
 * Runs the four-row person form: it gathers name, gender, birthday and place, and hands over to
 * savePerson once RelationForm::check passes. Picker events write editInfo_ and the matching
 * display text together and reload that row, while the name stays in the text field until submit
 * reads it. The keyboard and the two pickers take turns at the bottom, each closing the others,
 * and the two open flags also decide which navigation buttons show. viewDidLoad creates the field
 * and the pickers, so opening a picker, preselecting a place or submitting has to come after it.
 */
#include "family/RelationFormViewController.h"

#include "account/User.h"
#include "board/TavemoUtils.h"
#include "common/Limits.h"
#include "family/FamilyAlert.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/Label.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Font;

namespace {
// The pickers are shown a little lower than their usual height.
constexpr double kPickerHeight = PickerView::kDefaultHeight * 0.95;
}  // namespace

// The date picker's first date is worked out here, 30 years before now; a subclass can replace
// initialDate_ until viewDidLoad hands it to the picker.
RelationFormViewController::RelationFormViewController(PersonData personData)
    : TableScreen(TableViewStyle::Grouped),
      personData_(std::move(personData)),
      initialDate_(RelationForm::yearsBefore(platform::Clock::currentTime(), 30)) {}

RelationFormViewController::~RelationFormViewController() = default;

// The person sits under "relation" or "user" according to isRelation_, so that flag has to be
// right before this is asked. A missing entry gives null, and callers have to allow for it.
std::shared_ptr<Person> RelationFormViewController::person() const {
  auto entry = personData_.find(isRelation_ ? "relation" : "user");
  return entry == personData_.end() ? nullptr : entry->second;
}

// Without a stored person the answer is "-1", the same as for the user.
std::string RelationFormViewController::ownRid() const {
  auto who = person();
  return isRelation_ && who ? who->rid() : "-1";
}

void RelationFormViewController::viewDidLoad() {
  auto table = tableView();
  table->setBackgroundColor(Color::rgb(234, 234, 234));

  nameField_ = std::make_shared<TextField>(Rect{75, 13, 225, 25});
  nameField_->setBorderStyle(TextBorderStyle::None);
  nameField_->setFont(Font::named("Helvetica Neue", 17));
  nameField_->setTextColor(Color{0.22, 0.33, 0.53, 1});
  nameField_->setPlaceholder(namePlaceHolder_);
  nameField_->setText(userNickText_);
  nameField_->setReturnKeyType(ReturnKeyType::Done);
  nameField_->setDelegate(weakSelf<RelationFormViewController>());

  const TimePoint now = platform::Clock::currentTime();
  // Both pickers start with their top edge on the view's bottom edge, just out of sight, so slide
  // has only to change y.
  const double bottom = view()->bounds().height;
  datePicker_ = std::make_shared<DatePicker>(Rect{0, bottom, 320, kPickerHeight});
  datePicker_->setMinimumDate(RelationForm::yearsBefore(now, 100));
  datePicker_->setMaximumDate(RelationForm::yearsBefore(now, 16));
  datePicker_->setDate(initialDate_);
  // Kept against the bottom while the keyboard comes and goes.
  datePicker_->setAutoresizingMask(AutoresizingFlexibleTopMargin | AutoresizingFlexibleWidth);
  datePicker_->setHidden(true);
  // The screen owns the picker and the picker owns this handler, so a strong capture would form a
  // cycle that keeps both alive.
  datePicker_->addTarget(ControlEventValueChanged, [weak = weakSelf<RelationFormViewController>()](Control&) {
    if (auto self = weak.lock()) self->showBirthday();
  });
  view()->addSubview(datePicker_);

  placePicker_ = std::make_shared<PickerView>(Rect{0, bottom, 320, kPickerHeight});
  placePicker_->setShowsSelectionIndicator(true);
  placePicker_->setReloadsLaterComponents(true);
  placePicker_->setDataSource(weakSelf<RelationFormViewController>());
  placePicker_->setDelegate(weakSelf<RelationFormViewController>());
  placePicker_->setAutoresizingMask(AutoresizingFlexibleTopMargin | AutoresizingFlexibleWidth);
  placePicker_->setHidden(true);
  view()->addSubview(placePicker_);
  placePicker_->reloadAllComponents();

  setupNavigationButtons();
  table->reloadData();
}

void RelationFormViewController::viewDidAppear(bool animated) {
  TableScreen::viewDidAppear(animated);
  // Focusing the field leads to textFieldDidBeginEditing, which closes the pickers, so focus is
  // not taken while one is open.
  if (!datePickerOpen_ && !placePickerOpen_) nameField_->becomeFirstResponder();
}

// Reads the open flags, so they must be up to date before the call. While a picker is open the
// left button and the back button are both taken away, leaving kDoneChoosing; the other branch has
// to set all three again to undo that.
void RelationFormViewController::setupNavigationButtons() {
  auto item = navigationItem();
  auto weak = weakSelf<RelationFormViewController>();
  if (datePickerOpen_ || placePickerOpen_) {
    item->setRightBarButtonItem(BarButtonItem::withTitle(kDoneChoosing, BarButtonItemStyle::Done, [weak](BarButtonItem&) {
      if (auto self = weak.lock()) self->doneChoosing();
    }));
    item->setLeftBarButtonItem(nullptr);
    item->setHidesBackButton(true);
    return;
  }
  item->setRightBarButtonItem(BarButtonItem::withTitle(submitTitle_, BarButtonItemStyle::Done, [weak](BarButtonItem&) {
    if (auto self = weak.lock()) self->submit(false);
  }));
  item->setLeftBarButtonItem(leftButton());
  item->setHidesBackButton(false);
}

std::optional<double> RelationFormViewController::heightForRowAtIndexPath(TableView&, IndexPath indexPath) {
  return indexPath.row == kGenderRow ? genderRowHeight() : 45;
}

std::shared_ptr<TableViewCell> RelationFormViewController::cellForRowAtIndexPath(TableView&, IndexPath indexPath) {
  if (indexPath.row == kGenderRow) return genderCell();
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "FormCell");
  switch (indexPath.row) {
    case kNameRow:
      cell->textLabel()->setText(nameTitle_);
      cell->setSelectionStyle(TableViewCellSelectionStyle::None);
      // The same field goes into each name cell built, so typed text outlives the cell when the
      // table reloads.
      cell->contentView()->addSubview(nameField_);
      break;
    case kBirthdayRow:
      cell->textLabel()->setText("选择生日");
      cell->detailTextLabel()->setText(birthdayText_);
      break;
    default:
      cell->textLabel()->setText("所在城市");
      cell->detailTextLabel()->setText(placeText_);
      break;
  }
  return cell;
}

void RelationFormViewController::didSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  switch (indexPath.row) {
    case kGenderRow: didSelectGenderRow(); break;
    case kBirthdayRow: openDatePicker(); break;
    case kPlaceRow: openPlacePicker(); break;
    default: break;
  }
}

void RelationFormViewController::reloadRow(int row) {
  // Before the view is loaded there is no row to refresh; the stored text is read when the cells
  // are built.
  if (isViewLoaded()) tableView()->reloadRowsAtIndexPaths({{0, row}}, TableViewRowAnimation::None);
}

// Runs on opening the picker as well as on a change, so the date the wheel rests on counts as
// chosen even if it is not moved.
void RelationFormViewController::showBirthday() {
  editInfo_.birthday = datePicker_->date();
  birthdayText_ = RelationForm::birthdayText(datePicker_->date());
  reloadRow(kBirthdayRow);
}

// Keeps the stored pair and the displayed text in step. An empty city is accepted here and
// displayed as the province alone, but isComplete then holds back the save.
void RelationFormViewController::setPlace(const std::string& province, const std::string& city) {
  editInfo_.province = province;
  editInfo_.city = city;
  placeText_ = RelationForm::placeText(province, city);
  reloadRow(kPlaceRow);
}

// In a view 400 high, a picker 200 high moves from y 400 to y 200 when opened and back to 400 when
// closed. It is unhidden before it rises and hidden only once the slide down has ended, as the
// movement would otherwise not be seen.
void RelationFormViewController::slide(const std::shared_ptr<View>& picker, bool up) {
  const double bottom = view()->bounds().height;
  Rect frame = picker->frame();
  frame.y = up ? bottom - frame.height : bottom;
  if (up) {
    picker->setHidden(false);
    view()->bringSubviewToFront(picker.get());
  }
  std::weak_ptr<View> weak = picker;
  Animator::shared().animate(kSlideDuration, 0, AnimationCurve::EaseInOut, [&] { picker->setFrame(frame); },
                             [weak, up](bool) {
                               if (auto shown = weak.lock(); shown && !up) shown->setHidden(true);
                             });
}

void RelationFormViewController::pickerOpened(bool) { setupNavigationButtons(); }

// The order matters: the slides depend on the old flags, and pickerOpened needs the cleared ones
// because it rebuilds the navigation buttons from them. With nothing open this does nothing, so it
// can be called at every start of editing.
void RelationFormViewController::closePickers() {
  if (datePickerOpen_) slide(datePicker_, false);
  if (placePickerOpen_) slide(placePicker_, false);
  const bool wasOpen = datePickerOpen_ || placePickerOpen_;
  datePickerOpen_ = placePickerOpen_ = false;
  if (wasOpen) pickerOpened(false);
}

// The other picker is closed before this one rises, so the two never count as open together.
// Calling it with the date picker already open only records the date again.
void RelationFormViewController::openDatePicker() {
  nameField_->resignFirstResponder();
  if (placePickerOpen_) closePickers();
  if (!datePickerOpen_) {
    slide(datePicker_, true);
    datePickerOpen_ = true;
    pickerOpened(true);
  }
  showBirthday();
}

void RelationFormViewController::openPlacePicker() {
  nameField_->resignFirstResponder();
  if (datePickerOpen_) closePickers();
  // With no place set, the first province and its first city are stored at once, so closing the
  // picker untouched still gives a place. provinceChosen_ is set before the city column reloads,
  // because cityRows can return nothing until then. With no provinces the picker opens without
  // storing anything.
  if ((placeText_.empty() || placeText_ == kNoPlace) && !provinces_.empty()) {
    provinceChosen_ = true;
    placePicker_->selectRow(0, 0, false);
    placePicker_->reloadComponent(1);
    placePicker_->selectRow(0, 1, false);
    auto cities = cityRows();
    setPlace(provinces_.front(), cities.empty() ? "" : cities.front());
  }
  if (!placePickerOpen_) {
    slide(placePicker_, true);
    placePickerOpen_ = true;
    pickerOpened(true);
  }
}

void RelationFormViewController::doneChoosing() {
  closePickers();
  submit(true);
}

// Moves the wheels only; editInfo_ and the displayed text are left alone. The province row is
// selected before the city column reloads, since cityRows derives the cities from that row. An
// unknown province changes nothing, while an unknown city still leaves its province selected.
void RelationFormViewController::preselectPlace(const std::string& province, const std::string& city) {
  auto at = std::find(provinces_.begin(), provinces_.end(), province);
  if (at == provinces_.end()) return;
  provinceChosen_ = true;
  placePicker_->selectRow(static_cast<int>(at - provinces_.begin()), 0, false);
  placePicker_->reloadComponent(1);
  auto cities = cityRows();
  auto cityAt = std::find(cities.begin(), cities.end(), city);
  if (cityAt != cities.end()) placePicker_->selectRow(static_cast<int>(cityAt - cities.begin()), 1, false);
}

// The cities follow the province wheel, not editInfo_. A selected row outside the list falls back
// to the first province, and the list is empty while there are no provinces or while
// showsCitiesBeforeChoice_ is off and no province has been chosen.
std::vector<std::string> RelationFormViewController::cityRows() const {
  if (provinces_.empty() || (!provinceChosen_ && !showsCitiesBeforeChoice_)) return {};
  int row = placePicker_ ? placePicker_->selectedRowInComponent(0) : 0;
  if (row < 0 || row >= static_cast<int>(provinces_.size())) row = 0;
  return TavemoUtils::citiesOfProvince(provinces_[static_cast<std::size_t>(row)]);
}

int RelationFormViewController::numberOfRowsInComponent(PickerView&, int component) {
  return static_cast<int>(component == 0 ? provinces_.size() : cityRows().size());
}

std::string RelationFormViewController::titleForRow(PickerView&, int row, int component) {
  const auto rows = component == 0 ? provinces_ : cityRows();
  // A row outside the list gives an empty title: with 3 cities, rows 0 to 2 have one and row 3
  // does not.
  return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)] : "";
}

void RelationFormViewController::didSelectRow(PickerView&, int row, int component) {
  if (component == 0) {
    if (row < 0 || row >= static_cast<int>(provinces_.size())) return;
    provinceChosen_ = true;
    auto cities = cityRows();
    // A new province replaces the old city with the first of its own, so a city of the former
    // province is not kept beside it.
    setPlace(provinces_[static_cast<std::size_t>(row)], cities.empty() ? "" : cities.front());
    return;
  }
  auto cities = cityRows();
  if (row < 0 || row >= static_cast<int>(cities.size())) return;
  setPlace(editInfo_.province.value_or(""), cities[static_cast<std::size_t>(row)]);
}

void RelationFormViewController::textFieldDidBeginEditing(TextField&) { closePickers(); }

bool RelationFormViewController::textFieldShouldChangeCharacters(TextField&, platform::ui::TextRange,
                                                                 const std::string& replacement) {
  return isStorableText(replacement);
}

bool RelationFormViewController::textFieldShouldReturn(TextField& field) {
  // The keyboard is dismissed here because a quiet submit leaves it alone.
  field.resignFirstResponder();
  submit(true);
  return false;
}

// Quiet silences only the alert for an incomplete form; a name that is too long, cannot be stored
// or is taken is still reported. The name is read from the field at this moment, so nothing has to
// track it while it is typed.
void RelationFormViewController::submit(bool quiet) {
  if (!quiet) nameField_->resignFirstResponder();
  auto user = User::getInstance();
  auto alerts = quiet ? RelationForm::Alerts::Quiet : RelationForm::Alerts::Shown;
  FormCheck checked = RelationForm::check(editInfo_, nameField_->text(), isRelation_, ownRid(), user->name(), alerts);
  if (checked.refusal) showFamilyAlert(checked.refusal->title, checked.refusal->message, "知道了");
  if (checked.next == FormCheck::Next::Stop) return;
  savePerson(quiet);
}

}  // namespace tavemo
