// The shelf under the board, driven as a person uses it, against a real HTTP server on
// 127.0.0.1 that answers the list and scene requests with the documents each test sets.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "account/User.h"
#include "board/TavemoUtils.h"
#include "common/Json.h"
#include "foods/FoodsListViewController.h"
#include "foods/FoodsSearchResultViewController.h"
#include "foods/RecipesListViewController.h"
#include "more/ToastNoticeView.h"
#include "net/HiRequest.h"
#include "net/Settings.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/Reachability.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Painter.h"
#include "scenes/MainSceneViewController.h"
#include "scenes/SceneImageReference.h"
#include "tests/platform/render/PixelSurface.h"
#include "tests/scenes/ShelfServer.h"
#include "tests/support/ScreenTest.h"

namespace tavemo {
namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

// Each test follows one path: set the server's answers, open() the screen, refresh() to load the
// list, then look up covers by "id.version" and tap them. Checks read three places: the views,
// what the app stored for user 42, and the requests the server counted. Waits go through waitFor
// or the driver, because answers come over a real connection.
class SceneShelfScreenTest : public test::ScreenTest {
 protected:
  // The base class prepares the environment and the server member is already listening when this
  // body runs, so baseUrl() can be used here. The user row is inserted before user 42 is made
  // current.
  SceneShelfScreenTest() : ScreenTest(Store::Migrated) {
    env.clock().set(*HiRequest::parseRequestTime("2026-03-10 08:00:00"));
    Settings s;
    // All three hosts point at the one server, so list, scene and picture requests are counted in
    // one place.
    s.requestEndpoint = s.imageHost = s.mobileHost = server.baseUrl();
    s.appKey = test::ShelfServer::kAppKey;
    s.appSecret = test::ShelfServer::kAppSecret;
    s.deviceId = "TEST-DEVICE";
    s.client = "Linux x86_64,6.1";
    Settings::setCurrent(s);
    // The override is process-wide state, which is why the destructor clears it again.
    platform::Reachability::setWiFiAvailableOverride(true);
    dao::getInstance()->insertInto("user", {{"uid", "42"}, {"name", "我"}, {"tizhi", "B"}, {"gender", "2"},
                                            {"birthday", "19800101"}, {"city", "北京"}, {"province", "北京"}});
    User::setCurrentUserID("42", false, "me@example.com");
    // A real picture of more than 1000 bytes, so its cache copy counts.
    picture = test::readFile(env.folders().resources / "images" / "Default.png");
  }
  // A failed ASSERT between closeGate() and openGate() leaves the gate shut. Opening it here lets
  // a held scene request finish before the server member is destroyed, which happens after this
  // body.
  ~SceneShelfScreenTest() override {
    server.openGate();
    platform::Reachability::setWiFiAvailableOverride(std::nullopt);
  }

  void open() {
    shelf = std::make_shared<MainSceneViewController>();
    show(shelf);
  }
  // One refresh, waited for to its end.
  void refresh() {
    shelf->grabLatestSceneList();
    ASSERT_TRUE(waitFor([&] { return !shelf->isRetrievingSceneList(); }));
  }
  // Wraps the data in a successful envelope. Tests that need a broken or failed envelope call
  // server.setListAnswer with the raw body instead.
  void answerList(const Json& data) { server.setListAnswer(jsonText({{"status", "ok"}, {"data", data}})); }

  // One shelf entry with defaults for a new magazine guide. Values in extra are written last, so
  // they replace defaults or add keys: {"width", nullptr} turns the width into null, and
  // "coverImageUrl" is added.
  Json entry(const std::string& id, const std::string& version, Json extra = Json::object()) const {
    Json e = {{"sceneId", id},   {"v", version},           {"title", "指南" + id}, {"sceneType", "typemagazine"},
              {"isNew", "1"},    {"width", 100},           {"height", 130}};
    for (auto& [key, value] : extra.items()) e[key] = value;
    return e;
  }
  // A shelf of exactly one section, whose own version stays "1" whatever versions its scenes have.
  static Json shelfOf(Json scenes, const std::string& sectionId = "s1") {
    return {{"etag", "e1"},
            {"sections", Json::array({{{"sectionId", sectionId}, {"v", "1"}, {"title", "四季养生"}, {"scenes", scenes}}})}};
  }
  // The smallest document these tests open: group 1 names page p1, and that page has no contents.
  static Json sceneDocument(const std::string& id) {
    return {{"sceneId", id}, {"sceneTitle", "春季养生"}, {"rootGroupNum", "1"}, {"groups", {{"1", {"p1"}}}},
            {"pages", {{"p1", {{"pageID", "p1"}, {"pageType", 1}, {"contents", Json::array()}}}}}};
  }
  // Settles first so that pending layout is done before the row controller is looked up.
  std::shared_ptr<SceneShelfSingleRowController> row(int section = 0) {
    driver.settle();
    return shelf->rowControllerForSection(section);
  }
  // The key is the scene id and version joined by a dot, so "g1.1" and "g1.2" are different
  // covers. Gives null when the row or the cover is absent.
  std::shared_ptr<SingleSceneIconView> cover(const std::string& key, int section = 0) {
    auto controller = row(section);
    if (!controller) return nullptr;
    auto found = controller->sceneIconViewHouse().find(key);
    return found == controller->sceneIconViewHouse().end() ? nullptr : found->second;
  }
  std::string stored() {
    return platform::UserDefaults::standard()->stringForKey("42sceneshelf").value_or("<none>");
  }
  // Looks at the stored scene document alone; whether the pictures arrived is checked separately
  // through SceneImageReference.
  bool downloaded(const std::string& id, const std::string& version) {
    return Scene::getServerResponseJson("42", id, version).has_value();
  }

  // Declared before shelf, so the fixture lets go of its screen before the server is destroyed.
  test::ShelfServer server;
  // The window holds the screen too. A test that wants a really new screen must reset this pointer
  // and clear the window's root controller.
  std::shared_ptr<MainSceneViewController> shelf;
  std::string picture;
};

TEST_F(SceneShelfScreenTest, TheShelfIsAskedForOnceInTwoMinutesButAlwaysAfterStart) {
  // A shelf stored a moment ago is shown at once and still asked for again at start.
  platform::UserDefaults::standard()->setString(jsonText(shelfOf(Json::array({entry("g1", "1")}))), "42sceneshelf");
  // The answer has one guide more than the stored shelf, so a count of 2 after the refresh shows
  // that the answer took the stored shelf's place.
  answerList(shelfOf(Json::array({entry("g1", "1"), entry("g2", "1")})));
  open();
  ASSERT_NE(shelf->sceneShelfData(), nullptr);
  EXPECT_EQ(shelf->tableView()->numberOfSections(), 1);
  EXPECT_TRUE(driver.hasText("四季养生"));

  refresh();
  EXPECT_EQ(server.count("tavemo.scene.list"), 1u);
  EXPECT_EQ(row()->rowContext()->subScenesData.count(), 2u);
  EXPECT_EQ(parseJson(stored()), shelfOf(Json::array({entry("g1", "1"), entry("g2", "1")})));

  // The limit counts from the last answered request: 60 seconds later the refresh asks nothing,
  // and at 60 + 61 = 121 seconds it asks again, which makes the second request.
  driver.advance(60);
  refresh();
  EXPECT_EQ(server.count("tavemo.scene.list"), 1u);
  driver.advance(61);
  refresh();
  EXPECT_EQ(server.count("tavemo.scene.list"), 2u);

  const auto request = server.requests("tavemo.scene.list").front();
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"uid", "42"}, {"tizhi", "B"}, {"gender", "2"}, {"birthday", "19800101"},
           {"cityname", "北京"}, {"provincename", "北京"}, {"countryname", ""}})
    EXPECT_EQ(request.objectForKey(key) ? *request.objectForKey(key) : "<none>", value) << key;
}

TEST_F(SceneShelfScreenTest, BadAnswersLeaveTheLastGoodShelfShownAndStored) {
  const Json good = shelfOf(Json::array({entry("g1", "1")}));
  answerList(good);
  open();
  refresh();
  ASSERT_EQ(shelf->tableView()->numberOfSections(), 1);
  // Both the stored text and the shown object are kept. Comparing sceneShelfData() with this
  // pointer is stricter than comparing contents: a bad answer may not even swap in an equal copy.
  const std::string storedGood = stored();
  const auto shown = shelf->sceneShelfData();

  // Well-formed JSON in spite of its size: "sections" is one string of 10 MB, so it has to be
  // turned down for its type after being read whole.
  const std::string big = R"({"status":"ok","data":{"sections":")" + std::string(10 * 1024 * 1024, 'x') + "\"}}";
  // The bodies fail at different stages: some do not parse, some parse but have the wrong shape,
  // and one has a failure status. The run of 100000 open brackets would exhaust the stack of a
  // parser that recursed without a limit.
  const std::vector<std::pair<std::string, std::string>> answers = {
      {"empty data", R"({"status":"ok","data":{}})"},
      {"failure", R"({"status":"failure","data":{"sections":[]}})"},
      {"malformed", "{\"status\":\"ok\",\"data\":{\"sections\":[{"},
      {"truncated", jsonText({{"status", "ok"}, {"data", good}})
                        .substr(0, jsonText({{"status", "ok"}, {"data", good}}).size() / 2)},
      {"10 MB", big},
      {"deeply nested", std::string(100000, '[')},
      {"data not an object", R"({"status":"ok","data":[1,2]})"},
      {"sections not a list", R"({"status":"ok","data":{"sections":"x","etag":3}})"},
      {"not JSON at all", "<html>busy</html>"},
  };
  for (const auto& [name, body] : answers) {
    SCOPED_TRACE(name);
    server.setListAnswer(body);
    // Steps past the two-minute limit so that the refresh really asks. The count checked below
    // proves the bad body was fetched, without which an unchanged shelf would mean nothing.
    driver.advance(121);
    const auto before = server.count("tavemo.scene.list");
    refresh();
    EXPECT_EQ(server.count("tavemo.scene.list"), before + 1);
    EXPECT_EQ(shelf->sceneShelfData(), shown);
    EXPECT_EQ(stored(), storedGood);
    EXPECT_EQ(shelf->tableView()->numberOfSections(), 1);
  }
}

// The status is ok but the data is an empty object. With no earlier shelf to fall back on, the
// screen has to stay without data and sections, and nothing may be written for the next start.
TEST_F(SceneShelfScreenTest, AnEmptyAnswerOnAFreshStartStoresNothing) {
  answerList(Json::object());
  open();
  refresh();
  EXPECT_EQ(shelf->sceneShelfData(), nullptr);
  EXPECT_EQ(stored(), "<none>");
  EXPECT_EQ(shelf->tableView()->numberOfSections(), 0);
}

TEST_F(SceneShelfScreenTest, ThePlaceFallsBackToTheLocatedCityThenTheRememberedOne) {
  open();
  struct Case {
    const char* name;
    std::function<void()> setup;
    const char* city;
    const char* province;
  };
  // The cases run in order on the same user and build on each other. The third still has the
  // placeholder city and the remembered 杭州 from the second, so it shows that the located 广州 comes
  // before the remembered city.
  const std::vector<Case> cases = {
      {"own city", [] {}, "北京", "北京"},
      {"placeholder and nothing located: remembered",
       [] {
         // This writes to the table behind the User object's back, so the loop reloads the user
         // data before it refreshes.
         dao::getInstance()->executeWithResult("UPDATE user SET city = ? WHERE uid = '42'", {"当前位置"});
         TavemoUtils::persistCurrentCity("杭州", "浙江");
       },
       "杭州", "浙江"},
      {"located city wins over the remembered one", [] { User::getInstance()->saveCity("广州", "广东"); }, "广州", "广东"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    User::getInstance()->reloadBasicUserData();
    refresh();  // the list answers a failure: every refresh asks
    const auto request = server.requests("tavemo.scene.list").back();
    EXPECT_EQ(*request.objectForKey("cityname"), c.city);
    EXPECT_EQ(*request.objectForKey("provincename"), c.province);
  }
}

TEST_F(SceneShelfScreenTest, ANewVersionGetsANewRowControllerAndTheUnloadedBadge) {
  // Stores the document and the opened mark for version 1 before the shelf exists. Both are kept
  // by version, which is why the same guide counts as not downloaded once the list names version
  // 2.
  Scene old;
  old.sceneID = "g1";
  old.sceneVersion = "1";
  old.persistServerResponseJson(sceneDocument("g1"), "42");
  old.persistIsClickedInfo("42");
  answerList(shelfOf(Json::array({entry("g1", "1"), entry("g2", "5", {{"sceneType", "typesearch"}})})));
  open();
  refresh();
  auto first = row();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(cover("g1.1")->secondLayerImgView->isHidden());  // downloaded and opened
  EXPECT_TRUE(cover("g2.5")->secondLayerImgView->isHidden());  // shortcuts wear no badge

  answerList(shelfOf(Json::array({entry("g1", "2"), entry("g2", "5", {{"sceneType", "typesearch"}})})));
  driver.advance(121);
  refresh();
  auto second = row();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  // Row controllers are kept under the section id followed by the versions of its scenes. Versions
  // 1 and 5 give "s1.15"; after g1 moves to 2 the key is "s1.25", so a new controller is made and
  // the old one stays in the map.
  EXPECT_EQ(shelf->allSceneShelfRowsViewController().size(), 2u);
  EXPECT_EQ(shelf->allSceneShelfRowsViewController().count("s1.15"), 1u);
  EXPECT_EQ(shelf->allSceneShelfRowsViewController().count("s1.25"), 1u);
  auto badge = cover("g1.2")->secondLayerImgView;
  EXPECT_FALSE(badge->isHidden());
  ASSERT_NE(badge->image(), nullptr);
  EXPECT_EQ(badge->image()->name(), "sceneUnloadedFlag.png");
}

// Three pictures and one scene document make up the download. The gate holds only the scene
// request, so the download cannot end before the second tap, however fast the pictures arrive.
TEST_F(SceneShelfScreenTest, ADownloadFetchesEachPictureOnceAndIgnoresTapsWhileItRuns) {
  for (const char* name : {"p1.png", "p2.png", "p3.png"}) server.servePicture(name, picture);
  server.setSceneAnswer("g1", jsonText({{"status", "ok"}, {"data", sceneDocument("g1")}}));
  answerList(shelfOf(Json::array({entry(
      "g1", "1",
      {{"resources", Json::array({server.pictureUrl("p1.png"), server.pictureUrl("p2.png"), server.pictureUrl("p3.png")})}})})));
  open();
  refresh();
  auto icon = cover("g1.1");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->secondLayerImgView->image()->name(), "sceneUnloadedFlag.png");

  server.closeGate();
  ASSERT_TRUE(driver.tap(icon->sceneButton));
  EXPECT_FALSE(icon->downloadProgressView->isHidden());
  // The driver reports the tap as delivered, so it is the single scene request and the single hit
  // per picture below that show it started nothing.
  ASSERT_TRUE(driver.tap(icon->sceneButton));  // ignored: the download runs
  server.openGate();
  ASSERT_TRUE(waitFor([&] { return icon->downloadProgressView->isHidden(); }));

  EXPECT_EQ(server.count("tavemo.scene.get"), 1u);
  for (const char* name : {"p1.png", "p2.png", "p3.png"}) {
    EXPECT_EQ(server.pictureHits(name), 1) << name;
    EXPECT_TRUE(SceneImageReference::hasUsableCache("g1", server.pictureUrl(name))) << name;
  }
  EXPECT_DOUBLE_EQ(icon->downloadProgressView->progress(), 1.0);
  const auto request = server.requests("tavemo.scene.get").front();
  EXPECT_EQ(*request.objectForKey("sceneId"), "g1");
  EXPECT_EQ(*request.objectForKey("tizhi"), "B");
  EXPECT_EQ(parseJson(*Scene::getServerResponseJson("42", "g1", "1")), sceneDocument("g1"));
  // The toast over the cover, and the unread badge of a new scene.
  EXPECT_TRUE(driver.hasText(platform::localizedString("SceneShelfSingleRowController.download.finish")));
  // The entry is marked as new, so after the download its badge changes from unloaded to unread
  // instead of disappearing.
  EXPECT_EQ(icon->secondLayerImgView->image()->name(), "sceneUnreadFlag.png");
  EXPECT_FALSE(icon->secondLayerImgView->isHidden());
  // The toast removes itself; two seconds are enough for it to be gone.
  driver.advance(2);
  EXPECT_FALSE(driver.hasText(platform::localizedString("SceneShelfSingleRowController.download.finish")));
}

TEST_F(SceneShelfScreenTest, ASecondTapAfterAFailedDownloadFetchesOnlyWhatIsMissing) {
  server.servePicture("p1.png", picture);
  server.setSceneAnswer("g1", R"({"status":"failure","data":{}})");
  answerList(shelfOf(Json::array({entry(
      "g1", "1", {{"resources", Json::array({server.pictureUrl("p1.png"), server.pictureUrl("p2.png")})}})})));
  open();
  refresh();
  auto icon = cover("g1.1");
  ASSERT_TRUE(driver.tap(icon->sceneButton));
  ASSERT_TRUE(waitFor([&] { return icon->downloadProgressView->isHidden(); }));
  EXPECT_FALSE(downloaded("g1", "1"));
  EXPECT_FALSE(driver.hasText(platform::localizedString("SceneShelfSingleRowController.download.finish")));
  EXPECT_EQ(icon->secondLayerImgView->image()->name(), "sceneUnloadedFlag.png");
  // The button has to be usable again after a failure, or the guide could not be retried from this
  // screen.
  EXPECT_TRUE(icon->sceneButton->isEnabled());

  server.servePicture("p2.png", picture);
  server.setSceneAnswer("g1", jsonText({{"status", "ok"}, {"data", sceneDocument("g1")}}));
  ASSERT_TRUE(driver.tap(icon->sceneButton));
  ASSERT_TRUE(waitFor([&] { return icon->downloadProgressView->isHidden(); }));
  EXPECT_EQ(server.pictureHits("p1.png"), 1);
  // Hits include requests that found nothing: one from the failed try and one from the retry make
  // 2, while p1.png stays at 1 because its copy was already cached.
  EXPECT_EQ(server.pictureHits("p2.png"), 2);
  EXPECT_EQ(server.count("tavemo.scene.get"), 2u);
  EXPECT_TRUE(downloaded("g1", "1"));
  // The same version's queue is kept and reused.
  EXPECT_EQ(row()->sceneDownloadQueueHouse().size(), 1u);
}

TEST_F(SceneShelfScreenTest, AwayFromWiFiADownloadStopsWhenTheAppGoesToTheBackground) {
  server.setSceneAnswer("g1", jsonText({{"status", "ok"}, {"data", sceneDocument("g1")}}));
  answerList(shelfOf(Json::array({entry("g1", "1"), entry("g2", "1")})));
  open();
  refresh();
  platform::ui::Application::shared().enterForeground();
  // Holds the scene requests so that both downloads are still running when the app goes to the
  // background.
  server.closeGate();
  // g1 starts on Wi-Fi, g2 without it.
  auto onWiFi = cover("g1.1"), offWiFi = cover("g2.1");
  ASSERT_TRUE(driver.tap(onWiFi->sceneButton));
  // Switched off between the two taps and left off. At the moment of going to the background there
  // is no Wi-Fi for either download, so what decides is the state each one started with: g1 goes
  // on, g2 stops and its button is enabled again.
  platform::Reachability::setWiFiAvailableOverride(false);
  ASSERT_TRUE(driver.tap(offWiFi->sceneButton));
  platform::ui::Application::shared().enterBackground();
  driver.settle();
  EXPECT_TRUE(offWiFi->downloadProgressView->isHidden());
  EXPECT_TRUE(offWiFi->sceneButton->isEnabled());
  EXPECT_FALSE(onWiFi->downloadProgressView->isHidden());
  server.openGate();
  ASSERT_TRUE(waitFor([&] { return onWiFi->downloadProgressView->isHidden(); }));
  EXPECT_TRUE(downloaded("g1", "1"));
  EXPECT_FALSE(downloaded("g2", "1"));
  // The application object is shared beyond this test, so it is put back in the foreground.
  platform::ui::Application::shared().enterForeground();
}

TEST_F(SceneShelfScreenTest, AnUnreachableSceneRequestSaysSo) {
  answerList(shelfOf(Json::array({entry("g1", "1", {{"resources", Json::array({"http://127.0.0.1:1/p.png"})}})})));
  open();
  refresh();
  // The scene request finds nobody listening.
  Settings s = Settings::current();
  // Changed only after the refresh, because the list request uses the same endpoint and the cover
  // has to exist before it can be tapped.
  s.requestEndpoint = "http://127.0.0.1:1";
  Settings::setCurrent(s);
  auto icon = cover("g1.1");
  ASSERT_TRUE(driver.tap(icon->sceneButton));
  ASSERT_TRUE(waitFor([&] { return icon->downloadProgressView->isHidden(); }));
  auto alert = driver.currentAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), platform::localizedString("networkError"));
  EXPECT_TRUE(driver.tapAlertButton(platform::localizedString("cancelButtonTitle.iSee")));
  EXPECT_FALSE(downloaded("g1", "1"));
}

TEST_F(SceneShelfScreenTest, ShortcutsOpenTheirFoodScreensAndUnknownCategoriesNothing) {
  // The scene type picks the screen and the id picks its content. Food list 101 opens category 18,
  // while 105 has no screen behind it although its type is known; "typevideo" is a type the shelf
  // does not know.
  answerList(shelfOf(Json::array({entry("101", "1", {{"sceneType", "typefoodlist"}}),
                                   entry("105", "1", {{"sceneType", "typefoodlist"}}),
                                   entry("0", "1", {{"sceneType", "typesearch"}}),
                                   entry("7", "1", {{"sceneType", "typerecipe"}}),
                                   entry("9", "1", {{"sceneType", "typevideo"}})})));
  open();
  refresh();
  struct Case {
    const char* key;
    std::function<bool(const std::shared_ptr<ViewController>&)> opens;  // null: nothing opens
  };
  const std::vector<Case> cases = {
      {"101.1",
       [](const auto& screen) {
         auto list = std::dynamic_pointer_cast<FoodsListViewController>(screen);
         return list && list->cid() == 18;
       }},
      {"105.1", nullptr},
      {"0.1", [](const auto& screen) { return std::dynamic_pointer_cast<FoodsSearchResultViewController>(screen) != nullptr; }},
      {"7.1", [](const auto& screen) { return std::dynamic_pointer_cast<RecipesListViewController>(screen) != nullptr; }},
      {"9.1", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    auto icon = cover(c.key);
    ASSERT_NE(icon, nullptr);
    // Shortcuts wear no badge; an unknown kind is judged as a scene not yet downloaded.
    EXPECT_EQ(icon->secondLayerImgView->isHidden(), std::string(c.key) != "9.1");
    // The covers do not all fit beside each other, so each is scrolled into view before the tap.
    row()->rowScrollView()->scrollRectToVisible(icon->frame(), false);
    ASSERT_TRUE(driver.tap(icon->sceneButton));
    driver.advance(1);
    auto presented = std::dynamic_pointer_cast<NavigationController>(shelf->presentedViewController());
    if (!c.opens) {
      EXPECT_EQ(presented, nullptr);
      // Checks the row's own record as well as the presentation, since a container left there
      // would mean the row still believed a screen was open.
      EXPECT_EQ(row()->presentedContainer(), nullptr);
      continue;
    }
    ASSERT_NE(presented, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<SceneNavigationController>(presented), nullptr);
    EXPECT_TRUE(c.opens(presented->topViewController()));
    EXPECT_TRUE(driver.tapText(platform::localizedString("SceneShelfSingleRowController.close")));
    // Lets the closing animation end, so that the next case starts with nothing presented.
    driver.advance(1);
    EXPECT_EQ(shelf->presentedViewController(), nullptr);
    EXPECT_EQ(row()->presentedContainer(), nullptr);
  }
}

TEST_F(SceneShelfScreenTest, ADownloadedSceneOpensInItsContainerMarkedOpenedAndClosesAgain) {
  // The document of version 2 is stored beforehand, so the tap opens the guide straight away and
  // no scene request is made.
  Scene stored;
  stored.sceneID = "g1";
  stored.sceneVersion = "2";
  stored.persistServerResponseJson(sceneDocument("g1"), "42");
  answerList(shelfOf(Json::array({entry("g1", "2")})));
  open();
  refresh();
  auto icon = cover("g1.2");
  EXPECT_EQ(icon->secondLayerImgView->image()->name(), "sceneUnreadFlag.png");
  EXPECT_FALSE(stored.isALreadyClicked("42"));

  ASSERT_TRUE(driver.tap(icon->sceneButton));
  driver.advance(1);
  EXPECT_TRUE(stored.isALreadyClicked("42"));
  EXPECT_EQ(server.count("tavemo.scene.get"), 0u);
  auto container = std::dynamic_pointer_cast<SceneNavigationController>(shelf->presentedViewController());
  ASSERT_NE(container, nullptr);
  auto opened = row()->currentSceneController();
  ASSERT_NE(opened, nullptr);
  ASSERT_NE(opened->scene(), nullptr);
  EXPECT_EQ(opened->scene()->sceneTitle, "春季养生");
  // The container starts at the scene's root group controller, not at the controller that
  // currentSceneController() returns.
  EXPECT_EQ(container->viewControllers().front(), opened->rootSceneGroupController());
  EXPECT_EQ(opened->rootSceneGroupController()->title(), "春季养生");
  EXPECT_EQ(platform::Analytics::shared().events("ENTER_SCENES_g1").size(), 1u);

  // Leaving the guide has to dismiss the container and also clear the row's current scene
  // controller.
  opened->rootSceneGroupController()->quitSence();
  driver.advance(1);
  EXPECT_EQ(shelf->presentedViewController(), nullptr);
  EXPECT_EQ(row()->currentSceneController(), nullptr);
  // Opened: the badge goes once the shelf shows the row again.
  shelf.reset();
  // Together with the reset above, this lets go of the old screen. The new one is opened without a
  // refresh and builds its row from the stored shelf, so the badge is worked out again from the
  // opened mark.
  window->setRootViewController(nullptr);
  open();
  EXPECT_TRUE(cover("g1.2")->secondLayerImgView->isHidden());
}

TEST_F(SceneShelfScreenTest, CoversArriveOnceAndAnUnsafeCoverNameIsRefused) {
  server.servePicture("c1.png", picture);
  // Three covers: one that is served, one whose address ends in ".." and so gives no usable file
  // name, and one without a width.
  answerList(shelfOf(Json::array({entry("g1", "1", {{"coverImageUrl", server.pictureUrl("c1.png")}}),
                                   entry("g2", "1", {{"coverImageUrl", server.baseUrl() + "/pics/.."}}),
                                   entry("g3", "1", {{"width", nullptr}})})));
  open();
  refresh();
  auto first = cover("g1.1");
  ASSERT_TRUE(waitFor([&] { return first->mainImgView->image() != nullptr; }));
  EXPECT_TRUE(first->firstLayerImgView->isHidden());
  // The title stands in for a missing picture: it is cleared when the cover arrives, and g2, whose
  // cover is never requested, keeps it.
  EXPECT_EQ(first->sceneButton->currentTitle(), "");
  EXPECT_TRUE(fs::exists(env.folders().documents / "sceneIcons" / "g1" / "c1.png"));
  EXPECT_EQ(cover("g2.1")->sceneButton->currentTitle(), "指南g2");
  EXPECT_EQ(server.pictureHits(".."), 0);
  // No size: a 0 × 0 cover that adds only its spacing.
  EXPECT_EQ(cover("g3.1")->frame().size(), (platform::geometry::Size{0, 0}));
  // The width is a left margin of 12, two covers of 100 + 10 spacing each, and 10 for the cover
  // without a size: 242. The row below is 150 high, 20 more than its covers.
  EXPECT_EQ(row()->rowScrollView()->contentSize(), (platform::geometry::Size{12 + 110 + 110 + 10, 130}));
  EXPECT_EQ(shelf->tableView()->rectForRowAtIndexPath({0, 0}).height, 150);

  // A new screen finds the cover file and asks for nothing.
  shelf.reset();
  window->setRootViewController(nullptr);
  open();
  ASSERT_NE(cover("g1.1"), nullptr);
  EXPECT_NE(cover("g1.1")->mainImgView->image(), nullptr);
  // Still the one hit from the first screen, so the second took the cover from the file.
  EXPECT_EQ(server.pictureHits("c1.png"), 1);
}

TEST_F(SceneShelfScreenTest, ARowCastsItsShadowBelowItAndNotFarBeyond) {
  answerList(shelfOf(Json::array({entry("g1", "1")})));
  open();
  refresh();
  driver.settle();
  auto table = shelf->tableView();
  auto cell = table->cellForRowAtIndexPath({0, 0});
  ASSERT_NE(cell, nullptr);
  auto ground = table->superview();
  // Converted to the coordinates of the table's superview, because the surface has that view's
  // size and the pixels are read in its coordinates.
  const auto rect = cell->convertRect(cell->bounds(), ground.get());
  platform::render::test::PixelSurface pixels(ground->bounds().width, ground->bounds().height, 2);
  platform::ui::Painter::paintFinal(*table, pixels.canvas());
  // The only row's bottom edge has nothing after it: its shadow darkens the white ground there.
  const double x = rect.x + rect.width / 2;
  // Makes sure the farther sample point lies on the surface before it is read.
  ASSERT_LT(rect.maxY() + 12, ground->bounds().height);
  // One point under the edge has to be clearly dark, and twelve points under it almost pure white,
  // which bounds the shadow from both sides.
  EXPECT_LT(pixels.at(x, rect.maxY() + 1).r, 180);
  EXPECT_TRUE(pixels.at(x, rect.maxY() + 12).near(255, 255, 255, 2));
}

TEST_F(SceneShelfScreenTest, PullingTheShelfDownMovesTheBoardPictureAtHalfSpeed) {
  open();
  auto picture = shelf->yijiBoardController()->yijiBoardImage;
  ASSERT_NE(picture, nullptr);
  // The picture rests at y = -50 and moves by half the offset: -40 gives -50 - 20 = -70 and -139
  // gives -119.5. It stops at -120, so -200 does not reach -150. The last case returns to 0 and
  // must bring back the resting place.
  for (const auto& [offset, y] : std::vector<std::pair<double, double>>{{-40, -70}, {-139, -119.5}, {-200, -120}, {0, -50}}) {
    shelf->tableView()->setContentOffset({0, offset});
    EXPECT_DOUBLE_EQ(picture->frame().y, y) << offset;
  }
  EXPECT_EQ(picture->frame().x, 0);
}

}  // namespace
}  // namespace tavemo
