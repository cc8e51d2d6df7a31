// The food advice client against the real local server: people descriptions, the day-stable
// list requests and the time-stamped search, failed answers emptying the stored responses,
// and the "foodPics" cache with its size rule, densities and unsafe ids.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

#include "foods/SuperMarket.h"
#include "net/HiRequest.h"
#include "net/Settings.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/http/ResponseCache.h"
#include "platform/render/Image.h"
#include "platform/ui/testing/UIDriver.h"
#include "platform/ui/views/Window.h"

#include <thread>

#include "tests/foods/FoodServerFixture.h"
#include "tests/support/LoopbackServer.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;
using platform::ui::IndexPath;

// Stands in for both delegates of the market and keeps whatever they are told, in order of
// arrival. The tests wait on its totals and then look at the details.
struct Recorder : SuperMarketDelegate, SuperMarketIconDownloadDelegate {
  std::vector<Json> lists;
  int errors = 0;
  bool transportError = false;
  std::vector<IndexPath> iconsDone, iconsWrong;
  void supermarketReceiveListData(const Json& data) override { lists.push_back(data); }
  // A null error means that an answer came but could not be used, while a non-null one means that
  // the transfer failed. The flag keeps only the latest case.
  void supermarketConnectionError(const platform::http::Error* error) override {
    ++errors;
    transportError = error != nullptr;
  }
  void supermarketDownloadIconDone(IndexPath p) override { iconsDone.push_back(p); }
  void supermarketDownloadIconWentWrong(IndexPath p) override { iconsWrong.push_back(p); }
  // Failures count as answers too, so a wait ends whichever way a request turns out.
  std::size_t answers() const { return lists.size() + errors; }
};

class SuperMarketTest : public FoodServerFixture {
 protected:
  // The fixture comes first, so its environment and server are in place before the market is made.
  void SetUp() override {
    FoodServerFixture::SetUp();
    market = SuperMarket::create();
    market->setDelegate(recorder);
    market->setIconDownloadDelegate(recorder);
  }
  void TearDown() override {
    // The market is released before the fixture takes down the surroundings it works in, the
    // reverse of SetUp().
    market.reset();
    FoodServerFixture::TearDown();
  }

  // Waits for the next answer reaching the delegate.
  void waitForAnswers(std::size_t n) {
    // The number is the total since the test began, not the number of further answers: after
    // waitForAnswers(1) the next wait is for 2. A timeout ends only this helper, and the test
    // itself goes on.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return recorder->answers() >= n; }, 30));
  }
  void waitForIcons(std::size_t n) {
    // Icons that arrived and icons that failed are added together, so a failure also ends the
    // wait.
    ASSERT_TRUE(platform::RunLoop::main().runUntil(
        [&] { return recorder->iconsDone.size() + recorder->iconsWrong.size() >= n; }, 30));
  }

  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<SuperMarket> market;
};

// Each person becomes the category, the type and any diseases, joined by commas, and a dot
// separates people. For 18 with A and B plus "3,5" this gives "18,A" and "18,B,3,5". Empty or
// absent diseases add no trailing comma, and no people give an empty string.
TEST(SuperMarketPeople, DescriptionNamesEachPersonWithTheCategory) {
  struct Case {
    int cid;
    std::vector<PersonInfo> people;
    const char* expected;
  } cases[] = {
      {18, {{{"tizhi", "A"}, {"diseases", ""}}, {{"tizhi", "B"}, {"diseases", "3,5"}}}, "18,A.18,B,3,5"},
      {0, {{{"tizhi", "B"}}}, "0,B"},
      {20, {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SuperMarket::peopleDescription(c.cid, c.people), c.expected);
}

TEST_F(SuperMarketTest, StartNeedsCategoryAndPeopleAndReachesTheServerOnceADay) {
  // Category 0 with a person, then category 18 with nobody: each lacks one of the two things
  // start() needs, so neither may leave a request in flight.
  market->setCIDAndUserInfo(0, {{{"tizhi", "A"}}});
  market->start();
  market->setCIDAndUserInfo(18, {});
  market->start();
  EXPECT_EQ(market->requestInFlight(), nullptr);

  market->setCIDAndUserInfo(18, {{{"tizhi", "A"}}, {{"tizhi", "B"}, {"diseases", "3,5"}}});
  EXPECT_EQ(market->userInfoParameters(), "18,A.18,B,3,5");
  market->start();
  waitForAnswers(1);
  // Three hours later the request must still match the stored one. Both starts deliver a list, but
  // the server's call count stays at 1.
  env.clock().advanceBy(3 * 3600);
  market->start();
  waitForAnswers(2);
  ASSERT_EQ(recorder->lists.size(), 2u);
  EXPECT_EQ(callsOf("tavemo.food.getAdvices"), 1) << "the second start is answered from the stored response";
  ASSERT_TRUE(recorder->lists[0].is_array());
  ASSERT_FALSE(recorder->lists[0].empty());
  EXPECT_EQ(recorder->lists[0], recorder->lists[1]);
  EXPECT_FALSE(recorder->lists[0][0].at("items").empty());

  // Further pages go through a method of their own, so they are counted separately. The first item
  // differs from that of the first page, which shows that the page number had an effect.
  market->startForPage(1);
  waitForAnswers(3);
  EXPECT_EQ(callsOf("tavemo.food.moreAdvices"), 1);
  EXPECT_NE(recorder->lists[2][0].at("items")[0].at("foodid"), recorder->lists[0][0].at("items")[0].at("foodid"));
}

TEST_F(SuperMarketTest, SearchIsSentEveryTimeWithCategoryZero) {
  // start() refuses category 0, but a search accepts it and describes the person as "0,B".
  market->setCIDAndUserInfo(0, {{{"tizhi", "B"}}});
  EXPECT_EQ(market->userInfoParameters(), "0,B");
  market->startSearchWithKeyword("菠菜");
  waitForAnswers(1);
  // The search carries the time, so moving the clock makes the second request differ from the
  // first and keeps it from being answered out of the store.
  env.clock().advanceBy(2);
  market->startSearchWithKeyword("菠菜");
  waitForAnswers(2);
  EXPECT_EQ(callsOf("tavemo.foodsearch.getbyword"), 2);
  ASSERT_EQ(recorder->lists.size(), 2u);
  // The word may turn up in any section of the answer, so all items are looked at before the
  // result is judged.
  bool found = false;
  for (const auto& section : recorder->lists[0])
    for (const auto& item : section.at("items")) found |= item.at("foodname") == "菠菜";
  EXPECT_TRUE(found) << recorder->lists[0].dump();
}

TEST_F(SuperMarketTest, MalformedAnswerEmptiesEveryStoredResponseAndReportsAnError) {
  market->setCIDAndUserInfo(19, {{{"tizhi", "C"}}});
  market->start();
  waitForAnswers(1);
  // Something has to be stored first, or finding the store empty at the end would prove nothing.
  ASSERT_GE(platform::http::ResponseCache::shared()->count(), 1u);

  truncate = true;  // half a JSON body
  // The category changes from 19 to 20, so this request has no stored answer and must go to the
  // server, which now cuts its reply.
  market->setCIDAndUserInfo(20, {{{"tizhi", "C"}}});
  market->start();
  waitForAnswers(2);
  EXPECT_EQ(recorder->errors, 1);
  EXPECT_FALSE(recorder->transportError);
  // The good answer for category 19 is gone as well, not just the broken one.
  EXPECT_EQ(platform::http::ResponseCache::shared()->count(), 0u);
  EXPECT_EQ(driver.currentAlert(), nullptr) << "no server message, no alert";
}

TEST_F(SuperMarketTest, TransportFailureReportsTheError) {
  // With no server the transfer itself fails, so the delegate receives an error object, which it
  // does not for a malformed answer.
  server->stop();
  market->setCIDAndUserInfo(18, {{{"tizhi", "A"}}});
  market->start();
  waitForAnswers(1);
  EXPECT_EQ(recorder->errors, 1);
  EXPECT_TRUE(recorder->transportError);
}

TEST_F(SuperMarketTest, IconsOfAThousandBytesOrLessAreFetchedAgain) {
  fs::create_directories(SuperMarket::picturesFolder());
  // The two files sit on either side of the limit: 1000 bytes counts as broken and is fetched
  // again, 1001 is accepted as it is.
  writeFile(*SuperMarket::iconPath("1"), std::string(1000, 'x'));
  writeFile(*SuperMarket::iconPath("2"), std::string(1001, 'y'));

  market->getIconForIndexPath({3, 4}, "2");
  market->getIconForIndexPath({3, 0}, "1");
  waitForIcons(1);
  // The wait above ends at the first report. Running until idle lets a second report that is
  // already queued come in, so that the count of one means something.
  platform::RunLoop::main().runUntilIdle();
  ASSERT_EQ(recorder->iconsDone.size(), 1u);
  EXPECT_EQ(recorder->iconsDone[0], (IndexPath{3, 0}));
  EXPECT_EQ(readFile(*SuperMarket::iconPath("2")), std::string(1001, 'y')) << "a 1001-byte icon is kept";
  auto icon = platform::render::Image::fromFile(*SuperMarket::iconPath("1"));
  ASSERT_TRUE(icon);
  // The thousand x's were no picture at all, so a readable icon 60 wide must have come from the
  // server.
  EXPECT_EQ(icon->size().width, 60);
}

TEST_F(SuperMarketTest, DoubleDensityFetchesTheLargeFileUnderThePlainName) {
  auto device = platform::DeviceInfo::current();
  // Set before the icon is asked for, because the density decides which file is fetched.
  device.screenScale = 2;
  platform::DeviceInfo::setCurrent(device);
  market->getIconForIndexPath({0, 0}, "1");
  waitForIcons(1);
  ASSERT_EQ(recorder->iconsDone.size(), 1u);
  std::string bytes = readFile(SuperMarket::picturesFolder() / "1_60.jpg");
  // Read at scale 1, the size is in real pixels: 120 for the large file, where the plain one has
  // 60.
  auto icon = platform::render::Image::fromData(bytes, 1);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->size().width, 120) << "the @2x file";
  // Only the plain name may exist on disk, so looking up an icon does not depend on the screen's
  // density.
  EXPECT_FALSE(fs::exists(SuperMarket::picturesFolder() / "1_60@2x.jpg"));
}

TEST_F(SuperMarketTest, LargePictureIsAnnouncedWithItsPath) {
  std::vector<platform::UserInfo> posted;
  auto observation = platform::NotificationCenter::defaultCenter().addObserver(
      SuperMarket::kLoadedItemPic, [&](const platform::Notification& n) { posted.push_back(n.userInfo); });
  market->getPicForItemID("150");
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !posted.empty(); }, 30));
  const auto* path = platform::userInfoValue<std::string>(posted[0], "filepath");
  const auto* where = platform::userInfoValue<IndexPath>(posted[0], "indexPath");
  // Either value could be absent or of another type, so both pointers are checked before they are
  // read.
  ASSERT_TRUE(path && where);
  EXPECT_EQ(fs::path(*path), *SuperMarket::picturePath("150"));
  // The call takes only an id, so the index path is always {1, 1} and does not depend on the
  // caller.
  EXPECT_EQ(*where, (IndexPath{1, 1}));
  EXPECT_TRUE(SuperMarket::isFreshPicture(*path));

  market->getPicForItemID("150");  // cached: announced at once
  // The run loop does not turn between the call and this check, so a cached picture has to be
  // announced before getPicForItemID() returns.
  EXPECT_EQ(posted.size(), 2u);
}

TEST_F(SuperMarketTest, UnsafeFoodIdsNeverBecomeFileNames) {
  // Parent folders, both kinds of slash and the empty id. None may yield a path, since it could
  // point outside the pictures folder or at no proper file.
  for (const char* id : {"../x", "a/b", "", "..", "a\\b"}) {
    EXPECT_FALSE(SuperMarket::iconPath(id)) << id;
    EXPECT_FALSE(SuperMarket::picturePath(id)) << id;
    market->getPicForItemID(id);
  }
  market->getIconForIndexPath({0, 7}, "../x");
  platform::RunLoop::main().runUntilIdle();
  // The one report belongs to the icon request, with the index path it was asked for. The
  // large-picture calls in the loop do not report through this delegate.
  ASSERT_EQ(recorder->iconsWrong.size(), 1u);
  EXPECT_EQ(recorder->iconsWrong[0], (IndexPath{0, 7}));
  // Icons are stored as the id, an underscore and a size, as in "1_60.jpg". A file made for "../x"
  // would therefore contain "x_", and the whole test folder is searched because it could have
  // landed outside the pictures folder.
  for (const auto& entry : fs::recursive_directory_iterator(env.root()))
    EXPECT_EQ(entry.path().filename().string().find("x_"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace tavemo::test

namespace tavemo::test {
namespace {

TEST_F(SuperMarketTest, ServerMessagesAreShownWhateverTheStatus) {
  market->setCIDAndUserInfo(18, {{{"tizhi", "A"}}});
  market->start();
  waitForAnswers(1);
  // A stored answer is needed here, so that the empty store after the failure below shows it was
  // cleared.
  ASSERT_GE(platform::http::ResponseCache::shared()->count(), 1u);

  CannedServer notice(R"({"status": "failure", "msg": "服务维护中", "msg_type": "1"})");
  // Only the endpoint is changed. The search then reaches the canned server, while all other
  // settings stay as the fixture left them.
  Settings s = Settings::current();
  s.requestEndpoint = notice.baseUrl();
  Settings::setCurrent(s);
  market->startSearchWithKeyword("菠菜");
  waitForAnswers(2);
  auto alert = driver.currentAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "服务维护中");
  ASSERT_EQ(alert->numberOfButtons(), 1);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "我知道了");
  // A failure status counts as an error and empties the store, in addition to the alert with the
  // server's text.
  EXPECT_EQ(recorder->errors, 1);
  EXPECT_EQ(platform::http::ResponseCache::shared()->count(), 0u);
  // The first alert is closed before the next message comes, so the later checks see only the new
  // one.
  ASSERT_TRUE(driver.tapAlertButton("我知道了"));

  // With msg_type "2" and a link the alert offers a choice, and "是" opens the link. The message
  // with type "1" had a single button that only closes it.
  CannedServer offer(R"({"status": "success", "data": [], "msg": "有新版本", "msg_type": "2", "msg_link": "http://example.com/new"})");
  s.requestEndpoint = offer.baseUrl();
  Settings::setCurrent(s);
  market->startSearchWithKeyword("菠菜");
  waitForAnswers(3);
  // The two lists are the one from start() and this one. The failure in between was counted as an
  // error, which makes three answers in all.
  EXPECT_EQ(recorder->lists.size(), 2u) << "a success still delivers its data";
  ASSERT_TRUE(driver.currentAlert());
  EXPECT_EQ(driver.currentAlert()->title(), "有新版本");
  ASSERT_TRUE(driver.tapAlertButton("是"));
  EXPECT_EQ(platform::ui::Application::shared().openedURLs(), std::vector<std::string>{"http://example.com/new"});
}

}  // namespace
}  // namespace tavemo::test
