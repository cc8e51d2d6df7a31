// The board strip and its pages through the driver, against the real local server.

#include <any>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "tests/board/BoardFixture.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;

using State = YijiSinglePersonViewController::State;

// Adds nothing to BoardFixture but the suite's name; board_, driver_, the fault settings and the
// request counter come from the base. Each test puts people, position and faults in place before
// showBoard, because showing the strip already starts its work.
class BoardScreenTest : public BoardFixture {};

TEST_F(BoardScreenTest, TheUserAndTwoMembersGetThreePagesWithFullBoards) {
  addUser("北京", "北京");
  addMember("1001", "妈妈", "武汉", "湖北");
  addMember("1002", "爸爸", "广州", "广东");
  // Shown without settling so that the states before the first answer can still be seen.
  showBoard(/*settle=*/false);
  ASSERT_EQ(board_->allPersonsYijiSingleView.size(), 3u);
  EXPECT_EQ(board_->yijiBoardPageControl->subviews().size(), 3u);
  EXPECT_EQ(board_->currentPage, 0);
  // Until the first answer the page in view shows the loading board.
  EXPECT_EQ(page(0)->state(), State::Loading);
  // A page out of view stays Empty while it waits; the loading board belongs to the page in view.
  EXPECT_EQ(page(1)->state(), State::Empty);
  ASSERT_TRUE(waitForAnswers());
  // One request per person: the user and two members make 3.
  EXPECT_EQ(boardRequests_.load(), 3);
  EXPECT_EQ(page(0)->person->name(), "我");
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(page(i)->state(), State::Full) << i;
    EXPECT_FALSE(page(i)->yijiBoardContext->todayMark.empty()) << i;
  }
  EXPECT_EQ(page(0)->yijiBoardContext->cityName, "北京");
  EXPECT_EQ(page(1)->yijiBoardContext->cityName, "武汉");
  // The user's own city travels with the province and the country "china".
  auto me = User::getInstance();
  // The lookup doubles as a check of the request. Answers are kept under their URL, so a hit means
  // the page asked with exactly these values, down to city, province and country.
  EXPECT_TRUE(platform::http::ResponseCache::shared()->lookup(YiJiBoard::urlFor(
      {me->uid(), me->rid(), me->diseases(), me->tizhi(), me->gender(), me->birthday(), "北京", "北京", "china"})));
  EXPECT_TRUE(driver_.hasText("@北京"));

  // 宜 and 忌 take turns every five seconds.
  std::string yi = page(0)->yijiBoardContext->yiTitle, ji = page(0)->yijiBoardContext->jiTitle;
  EXPECT_TRUE(driver_.hasText(yi));
  EXPECT_FALSE(driver_.hasText(ji));
  // One turn of the rotation: the first sentence has to leave the screen as the second comes, so
  // both are checked.
  driver_.advance(5);
  EXPECT_TRUE(driver_.hasText(ji));
  EXPECT_FALSE(driver_.hasText(yi));
  driver_.advance(5);
  EXPECT_TRUE(driver_.hasText(yi));

  // Paging to the third page; a reload keeps each person's page object and asks the cache.
  board_->yijiBoardScrollView->setContentOffset({640, 0});
  // Pages are 320 points wide, so offset 640 is page 640 / 320 = 2, counted from 0. currentPage is
  // read after settling.
  driver_.settle();
  EXPECT_EQ(board_->currentPage, 2);
  // The pointer is kept to show that the reload reuses the same page object, not an equal new one.
  auto mother = page(1);
  board_->reloadYiJiBoardData();
  ASSERT_TRUE(waitForAnswers());
  EXPECT_EQ(page(1), mother);
  // Still the 3 requests of the first showing: the reload's answers came from the cache.
  EXPECT_EQ(boardRequests_.load(), 3);

  // A member removed while the last page was in view: back to the first page.
  dao::getInstance()->update("relations", {{"status", "0"}}, {{"rid", "1002"}});
  board_->reloadYiJiBoardData();
  // Read right after the reload without waiting for answers, since the page list follows the
  // database at once. With two pages left, index 2 would lie past the end, so the strip returns to
  // 0.
  EXPECT_EQ(board_->allPersonsYijiSingleView.size(), 2u);
  EXPECT_EQ(board_->currentPage, 0);
}

// The member's rid has the same text as the user's uid. If pages were matched by that text alone,
// both people would share one page and one of the two boards would be lost.
TEST_F(BoardScreenTest, AMemberWhoseRidEqualsTheUsersUidGetsAPageOfItsOwn) {
  addUser("北京", "北京");
  addMember("12", "妈妈", "武汉", "湖北");
  showBoard(/*settle=*/false);
  ASSERT_EQ(board_->allPersonsYijiSingleView.size(), 2u);
  EXPECT_NE(page(0), page(1));
  ASSERT_TRUE(waitForAnswers());
  // Name and city are checked on both pages, so an answer delivered to the wrong page shows up
  // too.
  EXPECT_EQ(page(0)->person->name(), "我");
  EXPECT_EQ(page(1)->person->name(), "妈妈");
  EXPECT_EQ(page(0)->yijiBoardContext->cityName, "北京");
  EXPECT_EQ(page(1)->yijiBoardContext->cityName, "武汉");
}

TEST_F(BoardScreenTest, NoFixWithinSixtySecondsAsksWithoutACity) {
  // This place name stands for the device's position, so the board has to wait for a fix. No
  // position is simulated here and the wait runs out.
  addUser("GPS定位", "GPS定位");
  showBoard();
  EXPECT_TRUE(board_->locationManager && board_->locationManager->isUpdating());
  // One second short of the limit nothing has been asked yet; the next second, 59 + 1 = 60, ends
  // the wait and sends the request.
  driver_.advance(59);
  EXPECT_EQ(boardRequests_.load(), 0);
  driver_.advance(1);
  EXPECT_FALSE(board_->locationManager->isUpdating());
  ASSERT_TRUE(waitForAnswers());
  EXPECT_EQ(boardRequests_.load(), 1);
  auto me = User::getInstance();
  // City and province are passed as nullopt, not as empty text, and the country is empty; the
  // cached URL has to match this form.
  EXPECT_TRUE(platform::http::ResponseCache::shared()->lookup(YiJiBoard::urlFor(
      {me->uid(), me->rid(), me->diseases(), me->tizhi(), me->gender(), me->birthday(), std::nullopt, std::nullopt, ""})));
  // Without a city the server's board has no weather: sentences only.
  EXPECT_EQ(page(0)->state(), State::NoWeather);
  EXPECT_EQ(page(0)->yijiBoardContext->todayMark, "");
}

TEST_F(BoardScreenTest, AFixIsNamedByTheServersGeocoderAndRemembered) {
  // From here the position passes through the geocoder to a city and province, which go into the
  // board request and into the user defaults.
  addUser("GPS定位", "GPS定位");
  platform::device::LocationManager::setSimulatedPosition(platform::device::LocationCoordinate{30.5928, 114.3055});
  showBoard();
  ASSERT_TRUE(waitForAnswers());
  EXPECT_EQ(page(0)->yijiBoardContext->cityName, "武汉");
  EXPECT_EQ(page(0)->state(), State::Full);
  auto defaults = platform::UserDefaults::standard();
  // value_or turns a missing key into an ordinary failed comparison, where reading an empty
  // optional would be an error.
  EXPECT_EQ(defaults->stringForKey("previoususerlocationcity").value_or(""), "武汉");
  EXPECT_EQ(defaults->stringForKey("previoususerlocationprovince").value_or(""), "湖北");
  EXPECT_EQ(User::getInstance()->getLatestGPSLocationCity(), "武汉");

  // Within the hour a reload needs no new fix: the recent board's place stands.
  board_->locationManager->stopUpdatingLocation();
  // Ten minutes, well within the hour. Updating was stopped by hand first, so isUpdating could be
  // true below only if the reload had started it again.
  clock().advanceBy(600);
  board_->reloadYiJiBoardData();
  EXPECT_FALSE(board_->locationManager->isUpdating());
}

TEST_F(BoardScreenTest, FailedRequestsKeepABoardForADayThenShowTheNetworkError) {
  addUser("北京", "北京");
  showBoard();
  ASSERT_TRUE(waitForAnswers());
  // Kept to compare by pointer: after a failure the page must still hold this very object.
  auto good = page(0)->yijiBoardContext;
  ASSERT_EQ(page(0)->state(), State::Full);

  // The board is now ten minutes old. The null context handed over next is how a page learns of a
  // failed request, so the failure needs no server.
  clock().advanceBy(600);
  page(0)->ReceiveYijiBoardData(nullptr);
  EXPECT_EQ(page(0)->state(), State::Full);
  EXPECT_EQ(page(0)->yijiBoardContext, good);

  // Together with the 600 seconds already passed this makes the board 25 * 3600 = 90000 seconds
  // old, one hour more than a day.
  clock().advanceBy(25 * 3600 - 600);
  page(0)->ReceiveYijiBoardData(nullptr);
  driver_.settle();
  EXPECT_EQ(page(0)->state(), State::NetworkError);
  // The rotation has to stop, or its next turn would bring an old sentence back over the error
  // text.
  EXPECT_FALSE(page(0)->isYiJiRotating());
  EXPECT_TRUE(driver_.hasText(platform::localizedString("networkError")));
  EXPECT_EQ(page(0)->yijiBoardContext, good);  // the old board stays the page's board
}

TEST_F(BoardScreenTest, BrokenAnswersShowTheNetworkErrorState) {
  addUser("北京", "北京");
  // Set before the strip is shown so that the very first answer is cut short and there is no
  // earlier board to fall back on.
  fault_ = server::LocalServer::AnswerFault::Truncated;
  showBoard();
  ASSERT_TRUE(waitForAnswers());
  EXPECT_EQ(page(0)->state(), State::NetworkError);
  EXPECT_TRUE(driver_.hasText(platform::localizedString("YijiSinglePersonViewController.missingText")));
}

TEST_F(BoardScreenTest, AMemberWithoutPlaceOrBirthdayGetsTheSetupPictureAndTheThreeWayRotation) {
  addUser("北京", "北京");
  // City, province and birthday are all empty, which leads to the setup button and to the note as
  // a third text.
  addMember("1001", "奶奶", "", "", "");
  showBoard();
  ASSERT_TRUE(waitForAnswers());
  auto grandma = page(1);
  EXPECT_EQ(grandma->state(), State::NoWeather);
  // One rotation replaces the other; with both running, two timers would change the same texts.
  EXPECT_TRUE(grandma->isZhuyiRotating());
  EXPECT_FALSE(grandma->isYiJiRotating());
  ASSERT_TRUE(grandma->setupWeatherInfoButton());
  EXPECT_EQ(grandma->setupWeatherInfoButton()->frame(), (platform::ui::Rect{215, 10, 85, 45}));
  ASSERT_TRUE(grandma->setupWeatherInfoButton()->imageForState(platform::ui::ControlStateNormal));
  // The user has a city, so that page gets no setup button.
  EXPECT_FALSE(page(0)->setupWeatherInfoButton());
  board_->yijiBoardScrollView->setContentOffset({320, 0});
  // Offset 320 is page 1, the grandmother's; her texts are looked for only once her page is in
  // view.
  driver_.settle();

  // 宜 shows; then 忌, the note, 宜 again, each five seconds apart.
  const auto& board = *grandma->yijiBoardContext;
  std::string note = platform::localizedString("YijiSinglePersonViewController.zhuyiLabel");
  EXPECT_TRUE(driver_.hasText(board.yiTitle));
  driver_.advance(5);
  EXPECT_TRUE(driver_.hasText(board.jiTitle));
  driver_.advance(5);
  // Ten seconds after the first sentence comes the note, and the sentence before it must be gone.
  // At fifteen the round starts over.
  EXPECT_TRUE(driver_.hasText(note));
  EXPECT_FALSE(driver_.hasText(board.jiTitle));
  driver_.advance(5);
  EXPECT_TRUE(driver_.hasText(board.yiTitle));
}

TEST_F(BoardScreenTest, TappingASentenceOpensTheDetailOnlyWithBothLists) {
  addUser("北京", "北京");
  showBoard();
  ASSERT_TRUE(waitForAnswers());
  std::vector<std::map<std::string, std::any>> posted;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      "pushtoYijiDetail", [&](const platform::Notification& n) {
        // any_cast throws unless the object is exactly a map of string to any, so a change of the
        // payload's type fails here.
        posted.push_back(std::any_cast<std::map<std::string, std::any>>(n.object));
      });
  ASSERT_TRUE(driver_.tap(driver_.viewWithText(page(0)->yijiBoardContext->yiTitle)));
  ASSERT_EQ(posted.size(), 1u);
  // The tap on the sentence posted once, carrying the person's name, the tag of the tapped half as
  // decimal text and the list as Json.
  EXPECT_EQ(std::any_cast<std::string>(posted[0]["name"]), "我");
  EXPECT_EQ(std::any_cast<std::string>(posted[0]["yijiType"]),
            std::to_string(YijiSinglePersonViewController::kYiTag));
  EXPECT_EQ(std::any_cast<Json>(posted[0]["ji"]), page(0)->yijiBoardContext->jiContent);

  // A copy is changed and swapped in, so that the context the page was given stays as it was.
  auto noJi = std::make_shared<YijiBoardContext>(*page(0)->yijiBoardContext);
  noJi->jiContent = Json::array();
  noJi->jiTitle.clear();
  page(0)->yijiBoardContext = noJi;
  // Called directly, as a tap would call it. The count of 1 comes from the tap above; with one
  // list empty nothing more is posted.
  page(0)->yijiTextSelected(YijiSinglePersonViewController::kYiTag);
  EXPECT_EQ(posted.size(), 1u);
}

}  // namespace
}  // namespace tavemo::test

namespace tavemo::test {
namespace {

TEST_F(BoardScreenTest, AFilledStripRenders) {
  addUser("北京", "北京");
  addMember("1001", "妈妈", "武汉", "湖北");
  showBoard();
  ASSERT_TRUE(waitForAnswers());
  driver_.advance(3);
  fs::path file = env_.root() / "board.png";
  ASSERT_TRUE(driver_.snapshot(file));
  // Only a rough lower bound on the file: no pixels are compared, so a changed layout passes while
  // an empty picture should not.
  EXPECT_GT(fs::file_size(file), 1000u);
}

}  // namespace
}  // namespace tavemo::test

namespace tavemo::test {
namespace {

TEST_F(BoardScreenTest, AWeatherIdOutsideTheMapShowsTheBoardWithoutAnIcon) {
  addUser("北京", "北京");
  showBoard();
  ASSERT_TRUE(waitForAnswers());
  // The good board is copied and given an unknown weather id for today and a known one, 34, for
  // tomorrow. Handing it to the page directly avoids having to make the server send it.
  auto odd = std::make_shared<YijiBoardContext>(*page(0)->yijiBoardContext);
  odd->todayMark = "99";
  odd->todayWeather = "怪天气";
  odd->updatedTime = platform::Clock::currentTime();
  odd->tomorrowMark = "34";
  page(0)->ReceiveYijiBoardData(odd);
  driver_.advance(3);
  EXPECT_EQ(page(0)->state(), State::Full);
  EXPECT_TRUE(driver_.hasText("怪天气"));
  // Tomorrow's icon comes from the shared weather map; today's id has none.
  EXPECT_TRUE(driver_.hasText("Windy.png"));
  EXPECT_TRUE(driver_.hasText("yijiSeparator.png"));
  // Every other icon of the map has to be absent, so an unknown id may not borrow a neighbour's
  // picture. Id 34 is left out because tomorrow's icon is rightly on screen; this needs its file
  // name to belong to no other id.
  for (const auto& [id, icon] : page(0)->weatherIDPNGMapping)
    if (id != "34") {
      EXPECT_FALSE(driver_.hasText(icon)) << icon;
    }
}

}  // namespace
}  // namespace tavemo::test

namespace tavemo::test {
namespace {

TEST_F(BoardScreenTest, WhenTheWebGeocoderFailsThePlatformOneNamesThePlace) {
  // Limits the fault to the geocoder's method. Board requests are still answered, which the city
  // name on the finished page shows.
  faultMethod_ = WebReverseGeocoder::kMethod;
  fault_ = server::LocalServer::AnswerFault::Dropped;
  addUser("GPS定位", "GPS定位");
  platform::device::LocationManager::setSimulatedPosition(platform::device::LocationCoordinate{30.5928, 114.3055});
  showBoard();
  ASSERT_TRUE(waitForAnswers());
  EXPECT_EQ(page(0)->yijiBoardContext->cityName, "武汉");
  // Both geocoders are let go once the place has a name.
  EXPECT_FALSE(board_->webGeoCoder);
  EXPECT_FALSE(board_->geoCoder);
}

TEST_F(BoardScreenTest, WithLocationServicesOffTheStoredPlaceIsUsedWithoutAFix) {
  // Switched off before the strip is shown, so no location manager is made at all.
  platform::device::LocationManager::setLocationServicesEnabled(false);
  auto defaults = platform::UserDefaults::standard();
  // The same two keys a successful fix writes, filled by hand as if an earlier run had found the
  // place.
  defaults->setString("广州", "previoususerlocationcity");
  defaults->setString("广东", "previoususerlocationprovince");
  addUser("GPS定位", "GPS定位");
  showBoard();
  EXPECT_FALSE(board_->locationManager);
  ASSERT_TRUE(waitForAnswers());
  EXPECT_EQ(page(0)->yijiBoardContext->cityName, "广州");
  auto me = User::getInstance();
  // The stored place is sent like a city the user chose, with its province and the country.
  EXPECT_TRUE(platform::http::ResponseCache::shared()->lookup(YiJiBoard::urlFor(
      {me->uid(), me->rid(), me->diseases(), me->tizhi(), me->gender(), me->birthday(), "广州", "广东", "china"})));
}

}  // namespace
}  // namespace tavemo::test

namespace tavemo::test {
namespace {

TEST_F(BoardScreenTest, ANewCityFadesInToHalfOpacityLikeTheFirstOne) {
  addUser("北京", "北京");
  showBoard();
  ASSERT_TRUE(waitForAnswers());
  auto moved = std::make_shared<YijiBoardContext>(*page(0)->yijiBoardContext);
  moved->cityName = "上海";
  // Stamped with the present time, as a newly received board would be.
  moved->updatedTime = platform::Clock::currentTime();
  page(0)->ReceiveYijiBoardData(moved);
  // Gives the fade time to finish, so the final opacity is read and not a step on the way.
  driver_.advance(3);
  auto city = driver_.viewWithText("@上海");
  ASSERT_TRUE(city);
  EXPECT_DOUBLE_EQ(city->alpha(), 0.5);
}

}  // namespace
}  // namespace tavemo::test
