/*
 * Feeds a table from a stored shelf and replaces that shelf once a list answer proves usable.
 * viewDidLoad restores the stored shelf and installs the board; grabLatestSceneList judges the
 * shelf's age and sends the request, and sceneListRetrieveRequestDone swaps in the new shelf,
 * stores it and reloads the table. The table methods that need content read sceneShelfData_ and
 * accept a null shelf or row. Row controllers sit in a map under a version key, so a reload reuses
 * the view of a row whose key is unchanged.
 */
#include "scenes/MainSceneViewController.h"

#include <chrono>
#include <cmath>

#include "account/User.h"
#include "board/Date.h"
#include "board/TavemoUtils.h"
#include "common/Json.h"
#include "net/HiRequest.h"
#include "net/ResponsePacket.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/StringTable.h"
#include "platform/http/HttpClient.h"
#include "platform/render/Image.h"
#include "platform/ui/views/ImageView.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Image;

namespace {

constexpr const char* kCellIdentifier = "Cell";
constexpr const char* kCalendarFormatKey = "MainSceneViewController.calendarDate";
constexpr const char* kLocationPlaceholder = "当前位置";

// The placeholder reads "current location", which names no city, so it counts as missing just as
// an empty string does.
bool isPlaceMissing(const std::string& city) { return city.empty() || city == kLocationPlaceholder; }

}  // namespace

MainSceneViewController::MainSceneViewController()
    : TableScreen(TableViewStyle::Plain, "MainSceneViewController") {}

MainSceneViewController::~MainSceneViewController() = default;

void MainSceneViewController::loadView() {
  TableScreen::loadView();
  // Clear, so the navigation's repeated background shows between the rows.
  view()->setBackgroundColor(Color::clear());
  tableView()->setBackgroundColor(Color::clear());
  tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
  tableView()->setShowsVerticalScrollIndicator(false);
}

void MainSceneViewController::viewDidLoad() {
  auto user = User::getInstance();
  // Without a signed-in user the shelf stays null, which the table shows as zero sections until a
  // list answer arrives.
  if (User::isAlreadyLoggedIn()) {
    // Reloaded first, because the gender, age and uid below are read from this same object.
    user->reloadBasicUserData();
    if (!user->isNew()) {
      platform::Analytics::shared().setUserGender(user->gender());
      platform::Analytics::shared().setUserAge(user->getAge());
    }
    sceneShelfData_ = SceneWholeShelf::getPreviousCacheShelf(user->uid());
  }

  yijiBoardController_ = std::make_shared<YijiBoardViewController>();
  addChildViewController(yijiBoardController_);
  auto board = yijiBoardController_->view();
  // scrollViewDidScroll moves the board's picture to tops between about -50 and -120, so whatever
  // leaves the board's bounds has to be cut off.
  board->setClipsToBounds(true);
  tableView()->setTableHeaderView(board);
  // The board's items are the people's: when they may have changed, it asks for them again.
  peopleObservation_ = platform::NotificationCenter::defaultCenter().addObserver<MainSceneViewController>(
      weakSelf<MainSceneViewController>(), Relations::kPeopleChangedNotification,
      [](MainSceneViewController& self, const platform::Notification&) {
        // Goes through the virtual accessor, which may give null, rather than the member.
        if (auto shown = self.yijiBoardController()) shown->reloadYiJiBoardData();
      });
}

void MainSceneViewController::viewWillAppear(bool animated) {
  TableScreen::viewWillAppear(animated);
  // Done on each appearance, so a day that changed while the screen was away is noticed on return.
  updateCalendarTitle();
}

void MainSceneViewController::updateCalendarTitle() {
  setTitle("");
  // Without a lunar date both parts stay empty and the text is formatted all the same, so the
  // comparison below still works.
  auto today = Date::getLunarDateByCalendarDate(platform::Clock::currentTime());
  std::string nongli, day;
  if (today) {
    nongli = (*today)["nongli"];
    day = (*today)["date"];
  }
  const std::string text = platform::formatText(platform::localizedString(kCalendarFormatKey), {nongli, day});
  // Shown once before and now another day: the board asks for that day's items.
  if (!shownCalendarText_.empty() && shownCalendarText_ != text) {
    if (auto board = yijiBoardController()) board->reloadYiJiBoardData();
  }
  shownCalendarText_ = text;
  // The label is assigned from outside and may still be null; the day check above has already run
  // without it.
  if (!calendarTitleLabel) return;
  calendarTitleLabel->setText(text);
  calendarTitleLabel->setShadowOffset({-0.5, -1});
}

// City and province are replaced together, so a located city is not paired with the user's own
// province. For a user whose city is the placeholder and who has no located city, both come from
// the remembered location; if nothing is remembered, the city goes out empty.
std::pair<std::string, std::string> MainSceneViewController::placeForSceneList(const User& user) {
  std::string city = user.city(), province = user.province();
  if (isPlaceMissing(city)) {
    city = user.getLatestGPSLocationCity();
    province = user.getLatestGPSLocationProvince();
    if (city.empty()) {
      if (auto remembered = TavemoUtils::getPreviousLocationInfo()) {
        city = (*remembered)["city"];
        province = (*remembered)["province"];
      }
    }
  }
  return {city, province};
}

void MainSceneViewController::grabLatestSceneList() {
  // Only a shelf with rows and a time can hold back the request. At 119.9 seconds the method
  // returns; at 120 it fetches.
  if (sceneShelfData_ && !sceneShelfData_->sceneRowDataHouse.empty() && sceneShelfData_->updatedTime) {
    const double age =
        std::chrono::duration<double>(platform::Clock::currentTime() - *sceneShelfData_->updatedTime).count();
    if (age < SceneWholeShelf::kRefreshSeconds) return;
  }
  auto user = User::getInstance();
  const auto [city, province] = placeForSceneList(*user);
  HiRequest request;
  request.setMethod("tavemo.scene.list");
  request.setParameterForKey("uid", user->uid());
  request.setParameterForKey("tizhi", user->tizhi());
  request.setParameterForKey("gender", user->gender());
  request.setParameterForKey("birthday", user->birthday());
  request.setParameterForKey("cityname", city);
  request.setParameterForKey("provincename", province);
  request.setParameterForKey("countryname", "");
  // Builds the address from what was set above, so parameters belong before this call and url()
  // after it.
  request.makeCacheableURL();
  platform::http::Callbacks callbacks;
  // The lambdas hold a bare this; the owner gives the client a weak reference to the screen they
  // point to.
  callbacks.owner = weak_from_this();
  callbacks.finished = [this](const platform::http::Request&, const platform::http::Response& response) {
    if (response.statusCode == 200) sceneListRetrieveRequestDone(response.body);
    else sceneListRetrieveRequestFail();
  };
  callbacks.failed = [this](const platform::http::Request&, const platform::http::Error&) {
    sceneListRetrieveRequestFail();
  };
  listCall_ = platform::http::HttpClient::shared().get(platform::http::Request(request.url()), callbacks);
}

void MainSceneViewController::sceneListRetrieveRequestDone(const std::string& body) {
  const auto packet = parseJson(body);
  // A body that is not JSON, not an object, or marked as a failure is dropped silently, with the
  // shown rows untouched.
  if (!packet || !packet->is_object() || isFailurePacket(*packet)) return;
  const Json* data = objectForKeyNotNull(*packet, "data");
  if (!data || !data->is_object() || data->empty()) return;
  // Built aside first: a document the shelf cannot use leaves the shown shelf as it was.
  auto shelf = std::make_shared<SceneWholeShelf>();
  if (!shelf->setShelfWithDictionary(*data)) return;
  // Stamped only on success: after a failed fetch the old time stands, so the next
  // grabLatestSceneList tries again.
  shelf->updatedTime = platform::Clock::currentTime();
  sceneShelfData_ = shelf;
  sceneShelfData_->persistentJsonDataWithUID(User::getInstance()->uid());
  // Section counts, heights and cells come from sceneShelfData_, so the reload has to follow the
  // swap.
  tableView()->reloadData();
}

void MainSceneViewController::sceneListRetrieveRequestFail() {
  // The shelf stays as it was; nothing is shown.
}

int MainSceneViewController::numberOfSectionsInTableView(TableView&) {
  return sceneShelfData_ ? static_cast<int>(sceneShelfData_->sceneRowDataHouse.count()) : 0;
}

int MainSceneViewController::numberOfRowsInSection(TableView&, int) { return 1; }

std::optional<double> MainSceneViewController::heightForRowAtIndexPath(TableView&, IndexPath indexPath) {
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (!sceneShelfData_ || indexPath.section < 0 ||
      static_cast<std::size_t>(indexPath.section) >= sceneShelfData_->sceneRowDataHouse.count())
    return kMissingRowHeight;
  auto row = sceneShelfData_->rowAtIndex(static_cast<std::size_t>(indexPath.section));
  if (!row) return kEmptyRowHeight;
  // Leaves 20 points beyond the row's own height and drops the fraction: 143.7 gives 163.
  return std::trunc(row->calculateRowSize().height + 20);
}

std::optional<double> MainSceneViewController::heightForHeaderInSection(TableView&, int) {
  return kSectionHeaderHeight;
}

std::shared_ptr<View> MainSceneViewController::viewForHeaderInSection(TableView&, int section) {
  // A missing row still gets a full header, with an empty title.
  auto row = sceneShelfData_ ? sceneShelfData_->rowAtIndex(static_cast<std::size_t>(section)) : nullptr;
  auto header = std::make_shared<View>(Rect{0, 0, 320, kSectionHeaderHeight});
  auto background = std::make_shared<ImageView>(Image::named("mainGoPathSectionHeaderBg.png"));
  background->setFrame(header->bounds());
  header->addSubview(background);
  auto title = Label::withText({10, 0, 320, kSectionHeaderHeight}, row ? row->sectionTitle : "",
                               platform::render::Font::named("Arial-BoldMT", 15), Color{0.4, 0.4, 0.4, 1});
  title->setShadowColor(Color::white());
  title->setShadowOffset({0, 1});
  title->setBackgroundColor(Color::clear());
  header->addSubview(title);
  // The first header also draws a shadow in the 11 points above itself, over the lower edge of the
  // board.
  if (section == 0) {
    auto shadow = std::make_shared<ImageView>(Image::named("11px_shadow_down2.png"));
    shadow->setFrame({0, -11, 320, 11});
    header->addSubview(shadow);
  }
  return header;
}

std::shared_ptr<TableViewCell> MainSceneViewController::cellForRowAtIndexPath(TableView& table, IndexPath indexPath) {
  auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) {
    cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    // Each cell is the only row of its section and casts its shadow onto the ground around it.
    // The row's white ground covers the whole cell; saying so makes the shadow its rectangle,
    // one stretched picture a frame instead of a blur of the row.
    cell->setBackgroundColor(Color::white());
    cell->setShadowColor(Color::black());
    cell->setShadowOpacity(1);
    cell->setShadowOffset({-2, 0});
    cell->setShadowRadius(5);
  }
  // Works on a copy, since removing a view changes the list being walked. It comes before the
  // null-row return so that a reused cell cannot keep another row's view.
  for (const auto& subview : std::vector<std::shared_ptr<View>>(cell->contentView()->subviews()))
    subview->removeFromSuperview();
  auto row = sceneShelfData_ ? sceneShelfData_->rowAtIndex(static_cast<std::size_t>(indexPath.section)) : nullptr;
  if (!row) return cell;
  const std::string key = sceneShelfData_->getSectionVersion(row->sectionID);
  // The lookup inserts a null entry for a new key, and the reference lets the block below fill it
  // in place. setRowContext therefore runs once per controller; a reused one keeps the row it was
  // made with.
  auto& controller = allSceneShelfRowsViewController_[key];
  if (!controller) {
    controller = std::make_shared<SceneShelfSingleRowController>();
    addChildViewController(controller);
    controller->setRowContext(row);
  }
  cell->contentView()->addSubview(controller->view());
  return cell;
}

// Returning no path refuses the selection.
std::optional<IndexPath> MainSceneViewController::willSelectRowAtIndexPath(TableView&, IndexPath) {
  return std::nullopt;
}

std::shared_ptr<SceneShelfSingleRowController> MainSceneViewController::rowControllerForSection(int section) const {
  auto row = sceneShelfData_ ? sceneShelfData_->rowAtIndex(static_cast<std::size_t>(section)) : nullptr;
  if (!row) return nullptr;
  // Uses find rather than the index operator, so that asking for a controller adds no empty entry.
  const auto found = allSceneShelfRowsViewController_.find(sceneShelfData_->getSectionVersion(row->sectionID));
  return found == allSceneShelfRowsViewController_.end() ? nullptr : found->second;
}

void MainSceneViewController::scrollViewDidScroll(ScrollView& scrollView) {
  const double y = scrollView.contentOffset().y;
  auto board = yijiBoardController();
  if (y >= 1 || !board || !board->yijiBoardImage) return;
  Rect frame = board->yijiBoardImage->frame();
  // The picture follows at half the speed of the pull: offset 0 puts it at -50 and -100 at -100.
  // At -140 the formula gives -120, the same as the fixed top, so there is no jump at the limit.
  frame.y = y <= kBoardImagePullLimit ? kBoardImageHighest : y * 0.5 + kBoardImageTop;
  board->yijiBoardImage->setFrame(frame);
}

}  // namespace tavemo
