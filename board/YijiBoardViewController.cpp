/*
 * Fills a strip of board pages, the user's first and the relations' after it, over a background
 * picture chosen by solar term. A reload rebuilds the strip from the account's data, reuses pages
 * it has already made, and asks BoardPlaceRule where each person's board should be fetched for.
 * When the rule gives no place, a location attempt starts: a position goes to the web geocoder,
 * then to the device geocoder if that fails, and a timeout or failure ends in a request with no
 * city. These routes meet in sendUserYijiBoardRequestWithCity, which expects the user's page at
 * the front of allPersonsYijiSingleView.
 */
#include "board/YijiBoardViewController.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "account/Relations.h"
#include "board/BoardPlaceRule.h"
#include "board/TavemoUtils.h"
#include "common/TextConventions.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Clock.h"
#include "platform/render/Image.h"
#include "platform/ui/views/Animation.h"
#include "store/dao.h"

namespace tavemo {

using namespace platform::ui;
using namespace platform::device;
namespace fs = std::filesystem;

namespace {

constexpr const char* kBuiltInBackground = "bg3.jpg";
constexpr const char* kPictureFolder = "solarterm";
constexpr const char* kTimeout = "timeout";
// Size in bytes that separates a usable picture file from a stub.
constexpr std::uintmax_t kPictureFloor = 1000;

// The remembered place of the last located board: both halves, or nothing.
std::optional<BoardPlaceRule::Place> previousLocation() {
  auto info = TavemoUtils::getPreviousLocationInfo();
  if (!info) return std::nullopt;
  return BoardPlaceRule::Place{(*info)["city"], (*info)["province"]};
}

BoardQuery queryFor(const Person& person, const BoardPlace& place) {
  return {person.uid(),      person.rid(),   person.diseases(),  person.tizhi(),    person.gender(),
          person.birthday(), place.cityName, place.provinceName, place.countryName};
}

fs::path pictureFolder() { return platform::AppFolders::current().documents / kPictureFolder; }

std::string thisYear() { return localTimeText(platform::Clock::currentTime(), "%Y"); }

// A missing or unreadable file counts as 0 bytes, so it fails the size checks without throwing.
std::uintmax_t fileSize(const fs::path& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

// A background file as shown: on a double-density screen its "@2x" twin beside it when that
// decodes, else the file itself.
std::shared_ptr<platform::render::Image> backgroundPicture(const fs::path& plain) {
  if (platform::render::Image::screenScale() >= 2) {
    fs::path twin = plain.parent_path() / (plain.stem().string() + "@2x" + plain.extension().string());
    if (auto picture = platform::render::Image::fromFile(twin)) return picture;
  }
  return platform::render::Image::fromFile(plain);
}

}  // namespace

YijiBoardViewController::YijiBoardViewController() : date(std::make_shared<Date>()) {}

// The run loop and the location manager can outlast this object's interest in them, so the pending
// timeout is cancelled and the delegate is taken off here.
YijiBoardViewController::~YijiBoardViewController() {
  cancelTimeout();
  if (locationManager) {
    locationManager->stopUpdatingLocation();
    locationManager->setDelegate({});
  }
}

// The picture is 320 high and starts at -50 while the root is 170 high and clips, so picture rows
// 50 to 220 are what shows. The dots' view lies over the strip and takes no touches, which leaves
// swipes to the scroll view.
void YijiBoardViewController::loadView() {
  auto root = std::make_shared<View>(Rect{0, 0, kWidth, kHeight});
  root->setClipsToBounds(true);
  root->setBackgroundColor(Color::rgb(70, 96, 60));
  yijiBoardImage = std::make_shared<ImageView>(Rect{0, -50, 320, 320});
  root->addSubview(yijiBoardImage);
  yijiBoardScrollView = std::make_shared<ScrollView>(Rect{0, 0, kWidth, kHeight});
  yijiBoardScrollView->setPagingEnabled(true);
  yijiBoardScrollView->setTag(kStripTag);
  yijiBoardScrollView->setBackgroundColor(Color::clear());
  root->addSubview(yijiBoardScrollView);
  yijiBoardPageControl = std::make_shared<View>(Rect{0, 160, kWidth, 10});
  yijiBoardPageControl->setUserInteractionEnabled(false);
  root->addSubview(yijiBoardPageControl);
  setView(root);
}

// Both delegates are set before the reload, because the reload may ask date for a picture and the
// answer comes back through date->delegate.
void YijiBoardViewController::viewDidLoad() {
  yijiBoardScrollView->setDelegate(weakSelf<YijiBoardViewController>());
  date->delegate = weakSelf<YijiBoardViewController>();
  reloadYiJiBoardData();
}

// Pages stay in the map across reloads, so a person's page keeps the board it already holds. A
// person who leaves the strip is dropped from allPersonsYijiSingleView but not from the map.
std::shared_ptr<YijiSinglePersonViewController> YijiBoardViewController::pageFor(const PageKey& key) {
  auto& page = allLoadedYiJiSingleView[key];
  if (!page) page = std::make_shared<YijiSinglePersonViewController>();
  return page;
}

void YijiBoardViewController::reloadYiJiBoardData() {
  // Asked for first because the code below uses the image, strip and dots that loadView creates.
  view();
  setupYiJiBoardBackgroundImg();
  // Without an account row there is nobody to show; the launch's login check deals with a
  // stale login, so the strip does not flip screens itself.
  std::string account = User::currentLogInID();
  if (account.empty() || dao::getInstance()->selectFrom("user", {{"uid", account}}).empty()) {
    for (const auto& page : allPersonsYijiSingleView)
      if (page->isViewLoaded()) page->view()->removeFromSuperview();
    allPersonsYijiSingleView.clear();
    showPageDots();
    return;
  }
  user = User::getInstance();
  user->reloadAllUserData();

  // The isViewLoaded test avoids building a view only to take it away.
  for (const auto& page : allPersonsYijiSingleView)
    if (page->isViewLoaded()) page->view()->removeFromSuperview();
  allPersonsYijiSingleView.clear();

  std::vector<std::shared_ptr<Relations>> members = user->relationDictionary().allValuesInOrder();
  int pages = static_cast<int>(members.size()) + 1;
  // currentPage starts at -1 and the family may have shrunk since the last reload. With two
  // relations there are 3 pages, so 0 to 2 is kept and anything else becomes 0.
  if (currentPage < 0 || currentPage >= pages) currentPage = 0;

  for (int i = 0; i < pages; ++i) {
    std::shared_ptr<Person> person = i == 0 ? std::static_pointer_cast<Person>(user)
                                            : std::static_pointer_cast<Person>(members[i - 1]);
    auto page = pageFor({i == 0, i == 0 ? user->uid() : person->rid()});
    page->person = person;
    page->view()->setFrame({i * kWidth, 0, kWidth, kHeight});
    // The page joins the list before its place is decided, since the location flow looks up the
    // user's page as the first entry.
    allPersonsYijiSingleView.push_back(page);
    yijiBoardScrollView->addSubview(page->view());

    BoardPlaceRule::Page facts;
    facts.isUser = i == 0;
    facts.own = {person->city(), person->province()};
    // The remembered place, the held board and the state of location services are given to the
    // rule for the user's page alone; a relation is judged by the person's own city and province.
    if (facts.isUser) {
      facts.board = page->yijiBoardContext.get();
      facts.previous = previousLocation();
      facts.locationServicesEnabled = LocationManager::locationServicesEnabled();
    }
    if (auto place = BoardPlaceRule::onReload(facts, platform::Clock::currentTime()))
      page->startWithUID(queryFor(*person, *place));
    else
      processUserYijiBoardWithLocation();
  }
  yijiBoardScrollView->setContentSize({kWidth * pages, kHeight});
  // This offset maps back to currentPage in scrollViewDidScroll, which then returns early. That is
  // why pageWillShow is called by hand below.
  yijiBoardScrollView->setContentOffset({currentPage * kWidth, 0});
  showPageDots();
  allPersonsYijiSingleView[static_cast<std::size_t>(currentPage)]->pageWillShow();
}

void YijiBoardViewController::showPageDots() {
  // Works on a copy of the list, because removing a dot changes the subviews being walked.
  for (const auto& dot : std::vector<std::shared_ptr<View>>(yijiBoardPageControl->subviews())) dot->removeFromSuperview();
  int pages = static_cast<int>(allPersonsYijiSingleView.size());
  if (pages < 2) return;  // one page needs no dots
  // Centres the row: with 3 pages start is (320 - 28 - 6) / 2 = 143, the dots sit at 143, 157 and
  // 171, and the last ends at 177, leaving 143 on the right as well.
  double step = 14, start = (kWidth - step * (pages - 1) - 6) / 2;
  for (int i = 0; i < pages; ++i) {
    auto dot = std::make_shared<View>(Rect{start + i * step, 2, 6, 6});
    dot->setCornerRadius(3);
    dot->setBackgroundColor(i == currentPage ? Color::white() : Color::rgb(255, 255, 255, 0.4));
    dot->setTag(900 + i);
    yijiBoardPageControl->addSubview(dot);
  }
}

void YijiBoardViewController::scrollViewDidScroll(ScrollView& scrollView) {
  double width = scrollView.frame().width;
  // The page changes at the halfway point. At width 320 an offset of 150 gives floor(-10 / 320) +
  // 1 = 0, and 170 gives floor(10 / 320) + 1 = 1. Pulling past either end can give an index
  // outside the list, which is ignored.
  int index = static_cast<int>(std::floor((scrollView.contentOffset().x - width / 2) / width)) + 1;
  if (index < 0 || index >= static_cast<int>(allPersonsYijiSingleView.size()) || index == currentPage) return;
  allPersonsYijiSingleView[static_cast<std::size_t>(index)]->pageWillShow();
  currentPage = index;
  showPageDots();
}

// Location flow of the user's page.

void YijiBoardViewController::processUserYijiBoardWithLocation() {
  if (!locationManager) locationManager = std::make_shared<LocationManager>();
  locationManager->setDelegate(weakSelf<YijiBoardViewController>());
  locationManager->setDesiredAccuracy(LocationManager::kAccuracyThreeKilometers);
  locationManager->startUpdatingLocation();
  // A second call replaces the running timer, so one attempt cannot be ended by the timer of an
  // earlier one.
  cancelTimeout();
  std::weak_ptr<YijiBoardViewController> weak = weakSelf<YijiBoardViewController>();
  // Holds the controller weakly, so a waiting timer does not keep a closed screen alive for the
  // full minute.
  timeout_ = platform::RunLoop::main().performAfter(kLocationTimeoutSeconds, [weak] {
    if (auto self = weak.lock()) {
      // The call has already fired, so its id is forgotten before anything tries to cancel it.
      self->timeout_.reset();
      self->stopUpdatingLocation(kTimeout);
    }
  });
}

void YijiBoardViewController::cancelTimeout() {
  if (timeout_) platform::RunLoop::main().cancel(*timeout_);
  timeout_.reset();
}

// One fix is enough: updates stop, the timeout is withdrawn, and the coordinate is kept in
// latestLocation so that the second geocoder can use it if the web one fails.
void YijiBoardViewController::locationManagerDidUpdateToLocation(LocationManager&, const Location& newLocation,
                                                                 const std::optional<Location>&) {
  stopUpdatingLocation("done");
  cancelTimeout();
  latestLocation = newLocation;
  webGeoCoder = std::make_shared<WebReverseGeocoder>(newLocation.coordinate);
  webGeoCoder->delegate = weakSelf<YijiBoardViewController>();
  webGeoCoder->start();
}

// An unknown-position error leaves the timeout running. The delegate is removed for that error
// too, so the timeout is then what sends the request.
void YijiBoardViewController::locationManagerDidFailWithError(LocationManager& manager, const LocationError& error) {
  if (error.code != kLocationErrorUnknown) {
    cancelTimeout();
    stopUpdatingLocation("error");
  }
  manager.setDelegate({});
}

void YijiBoardViewController::stopUpdatingLocation(const std::string& reason) {
  if (locationManager) {
    locationManager->stopUpdatingLocation();
    locationManager->setDelegate({});
  }
  // "done" sends nothing here, because the geocoder's answer will bring the city. The other two
  // reasons have no coordinate to wait for.
  if (reason == kTimeout || reason == "error") sendUserYijiBoardRequestWithCity("", "");
}

void YijiBoardViewController::placemarkFound(const Placemark& placemark) {
  auto address = placemark.addressDictionary();
  std::string city = address["City"], province = address["State"];
  if (user) user->saveCity(city, province);
  sendUserYijiBoardRequestWithCity(city, province);
}

// The geocoder is released last, after the placemark it handed over has been used.
void YijiBoardViewController::webGeocoderDidFindPlacemark(WebReverseGeocoder&, const Placemark& placemark) {
  placemarkFound(placemark);
  webGeoCoder.reset();
}

// Falls back to the device geocoder for the same coordinate, whose failure sends the request
// without a city. With no coordinate that request goes out at once.
void YijiBoardViewController::webGeocoderDidFail(WebReverseGeocoder&) {
  if (latestLocation) {
    geoCoder = std::make_shared<ReverseGeocoder>(latestLocation->coordinate);
    geoCoder->setDelegate(weakSelf<YijiBoardViewController>());
    geoCoder->start();
  }
  if (locationManager) locationManager->setDelegate({});
  webGeoCoder.reset();
  if (!latestLocation) sendUserYijiBoardRequestWithCity("", "");
}

void YijiBoardViewController::reverseGeocoderDidFindPlacemark(ReverseGeocoder&, const Placemark& placemark) {
  placemarkFound(placemark);
  geoCoder.reset();
}

void YijiBoardViewController::reverseGeocoderDidFailWithError(ReverseGeocoder&, const GeocodeError&) {
  geoCoder.reset();
  sendUserYijiBoardRequestWithCity("", "");
}

void YijiBoardViewController::sendUserYijiBoardRequestWithCity(const std::string& cityName,
                                                               const std::string& provinceName) {
  // An answer can arrive after a reload without an account has emptied the strip; there is then no
  // page to fill.
  if (allPersonsYijiSingleView.empty() || !user) return;
  auto page = allPersonsYijiSingleView.front();
  // The remembered place is read before the new one is stored, so the rule compares against the
  // earlier city. An empty city is not stored and leaves the remembered one in place.
  BoardPlace place = BoardPlaceRule::afterLocating({cityName, provinceName}, page->yijiBoardContext.get(),
                                                   previousLocation());
  if (!cityName.empty()) TavemoUtils::persistCurrentCity(cityName, provinceName);
  page->startWithUID(queryFor(*user, place));
}

// Background picture.

void YijiBoardViewController::setupYiJiBoardBackgroundImg() {
  auto lunar = Date::getLunarDateByCalendarDate(platform::Clock::currentTime());
  std::string jieqiID = lunar ? (*lunar)["jieqiID"] : std::string();
  auto previous = TavemoUtils::getPreviousYJBoardBackground();
  std::string chosen;
  std::shared_ptr<platform::render::Image> picture;
  if (previous && !previous->empty()) {
    std::string current = thisYear() + jieqiID + ".jpg";
    // Year 2012 and id "7" give "20127.jpg". If that file has at least 1000 bytes it is shown and
    // no download is requested. Otherwise the remembered picture, or the built-in one when none is
    // remembered, stands in while the term's picture is requested.
    if (!jieqiID.empty() && fileSize(pictureFolder() / current) > kPictureFloor - 1) {
      backgroundFile_ = current;
      yijiBoardImage->setImage(backgroundPicture(pictureFolder() / current));
      return;
    }
    // Only a plain file name of the folder is honoured.
    if (fs::path(*previous).filename() == fs::path(*previous)) {
      backgroundFile_ = *previous;
      picture = backgroundPicture(pictureFolder() / *previous);
    }
  } else {
    backgroundFile_ = kBuiltInBackground;
    picture = platform::render::Image::named(kBuiltInBackground);
  }
  yijiBoardImage->setImage(picture);
  if (!jieqiID.empty()) date->loadJieqiPicByJieqiID(jieqiID);
}

// Both sizes must be on disk, and the picture must decode before its name is remembered, so a
// broken download does not become the background of later launches.
void YijiBoardViewController::didDownloadPicForJieqiID(const std::string& jieqiID) {
  std::string base = thisYear() + jieqiID;
  fs::path plain = pictureFolder() / (base + ".jpg"), doubled = pictureFolder() / (base + "@2x.jpg");
  std::error_code ec;
  if (!fs::exists(plain, ec) || !fs::exists(doubled, ec) || fileSize(plain) <= kPictureFloor) return;
  auto picture = backgroundPicture(plain);
  if (!picture) return;  // not a picture at all: the screen keeps the one it has
  TavemoUtils::persistYJBBackground(plain.filename().string());
  backgroundFile_ = plain.filename().string();
  // Starts larger, shifted and transparent, then settles into the frame from loadView while fading
  // in over three seconds.
  yijiBoardImage->setFrame({-50, -80, 370, 350});
  yijiBoardImage->setAlpha(0);
  yijiBoardImage->setImage(picture);
  // The animation block holds the image view itself and so does not depend on the controller.
  auto image = yijiBoardImage;
  Animator::shared().animate(kBackgroundFadeSeconds, 0, AnimationCurve::EaseInOut, [image] {
    image->setAlpha(1);
    image->setFrame({0, -50, 320, 320});
  });
}

}  // namespace tavemo
