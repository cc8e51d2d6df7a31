// A guide of the local server, opened and read as the shelf opens it: paged, voted on (the
// count kept by the server), its catalogue followed to its goods list; and over TLS, its
// pictures fetched from the https addresses the server writes.
#include <gtest/gtest.h>

#include "kit/SceneNavigationController.h"
#include "net/HiRequest.h"
#include "net/HiResponseGuarder.h"
#include "platform/http/HttpClient.h"
#include "platform/http/ResponseCache.h"
#include "scenes/MainSceneController.h"
#include "scenes/PageViewController.h"
#include "scenes/SceneListViewController.h"
#include "scenes/SceneParser.h"
#include "scenes/ScenePage.h"
#include "shopping/Todo.h"
#include "store/dao.h"
#include "tests/support/AccountClient.h"
#include "scenes/SceneContentCells.h"
#include "scenes/ScenePageImage.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/TestCertificates.h"

namespace tavemo::test {
namespace {

using namespace platform::ui;

// Gives the same scene for any id. A test has to fill it from fetchGuide before calling open,
// which reads the scene's id through this pointer.
class ServerGuide : public SceneDataSource {
 public:
  std::shared_ptr<Scene> sceneForSceneID(const std::string&) override { return scene; }
  std::shared_ptr<Scene> scene;
};

class ScenePagesServerTest : public ScreenTest {
 protected:
  // With tls set, the certificates must exist before the server starts, because its options name
  // their files. The member keeps them for the life of the test.
  explicit ScenePagesServerTest(bool tls = false) : ScreenTest(Store::Migrated) {
    server::LocalServer::Options options;
    options.dataDir = env.root() / "server";
    options.keepAliveSeconds = 1;
    if (tls) {
      certificates = std::make_unique<TestCertificates>();
      options.certFile = certificates->pem("server");
      options.keyFile = certificates->key("server");
    }
    server = startServerForClient(options, "PAGES-DEVICE");
    if (tls && server) {
      // Changes a copy of the current settings, so only the CA file differs and the rest stays as
      // it was after the server started.
      Settings s = Settings::current();
      s.caFile = certificates->pem("ca").string();
      Settings::setCurrent(s);
    }
  }
  // The screen goes first and the server last, so whatever the controllers still do while being
  // released finds it running. A server that failed to start is null and is skipped.
  ~ScenePagesServerTest() override {
    platform::RunLoop::main().advance(10);
    window->setRootViewController(nullptr);
    platform::RunLoop::main().runUntilIdle();
    if (server) server->stop();
    platform::http::ResponseCache::resetShared();
  }

  // The guide's document as the scene request delivers it.
  std::shared_ptr<Scene> fetchGuide(const std::string& sceneId) {
    HiRequest hi;
    hi.setMethod("tavemo.scene.get");
    hi.setParameterForKey("uid", User::getInstance()->uid());
    hi.setParameterForKey("sceneId", sceneId);
    hi.makeURL();
    // Empty means that no answer has come yet. A failed request stores a null Json instead, which
    // ends the wait at once and is then turned away by the is_object check.
    std::optional<Json> packet;
    platform::http::Callbacks callbacks;
    callbacks.finished = [&](const platform::http::Request&, const platform::http::Response& r) {
      packet = HiResponseGuarder::processResponsePacket(r);
    };
    callbacks.failed = [&](const platform::http::Request&, const platform::http::Error&) { packet = Json(); };
    auto call = platform::http::HttpClient::shared().get(platform::http::Request(hi.url()), std::move(callbacks));
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return packet.has_value(); }, 30));
    if (!packet || !packet->is_object() || !packet->contains("data")) return nullptr;
    auto scene = SceneParser::getSceneFromDictionary(packet->at("data"));
    return scene ? std::make_shared<Scene>(std::move(*scene)) : nullptr;
  }

  // Needs guide->scene filled and base on the window. It may be called again after the earlier
  // container is dismissed; the controllers are then built anew from the same scene.
  void open() {
    scene = std::make_unique<MainSceneController>(guide, guide->scene->sceneID);
    scene->loadSceneData();
    container = std::make_shared<SceneNavigationController>(scene->rootSceneGroupController());
    base->presentModalViewController(container, false);
    driver.settle();
  }
  // Looks the page up in the current scene each time, so a pointer taken before a second open
  // belongs to the old screen and must be fetched again.
  std::shared_ptr<PageViewController> cover() {
    return std::dynamic_pointer_cast<PageViewController>(scene->rootSceneGroupController()->pageViews().at(0));
  }

  std::unique_ptr<TestCertificates> certificates;
  std::unique_ptr<server::LocalServer> server;
  std::shared_ptr<ServerGuide> guide = std::make_shared<ServerGuide>();
  std::unique_ptr<MainSceneController> scene;
  std::shared_ptr<ViewController> base = std::make_shared<ViewController>();
  std::shared_ptr<SceneNavigationController> container;
};

// One reading session in order: vote, reopen, follow the catalogue, add a food. Each part relies
// on the state left by the one before, such as the stored vote that the reopened page finds.
TEST_F(ScenePagesServerTest, AServerGuideOpensTakesAVoteAndItsGoodsLandInTheShoppingList) {
  ASSERT_TRUE(server);
  ASSERT_FALSE(signInWithServer("pages@example.com", "secret-123", true).empty());
  guide->scene = fetchGuide("spring");
  ASSERT_TRUE(guide->scene);
  show(base);
  open();
  auto group = scene->rootSceneGroupController();
  ASSERT_GE(group->pageCount(), 2);
  auto page = cover();
  // Counted before the small scroll away and back, which gives the page a second chance to build
  // its header. Equal counts afterwards show that no view was added twice.
  const auto headerParts = page->pageHeaderPanelView()->subviews().size();
  ASSERT_TRUE(driver.perform(group->scrollView(), "scroll to", "10,0"));
  ASSERT_TRUE(driver.perform(group->scrollView(), "scroll to", "0,0"));
  EXPECT_EQ(page->pageHeaderPanelView()->subviews().size(), headerParts) << "built once while its picture comes";
  ASSERT_TRUE(waitFor([&] { return page->pageHeaderImageView()->image() != nullptr; })) << "the header picture";

  ASSERT_TRUE(driver.tap(page->voteButton()));
  // Ends on success or on an alert, so a refused vote fails at once with the alert's title in the
  // report instead of running into the timeout.
  ASSERT_TRUE(waitFor([&] { return page->voteBG()->isHighlighted() || driver.currentAlert(); }));
  ASSERT_FALSE(driver.currentAlert()) << driver.currentAlert()->title();
  driver.advance(1);
  EXPECT_EQ(page->voteButton()->currentTitle(), "1");

  // Opened again, the voted page asks for the count only, and the server still has the vote.
  container->dismissScene(false);
  // Lets the dismissal finish before base is asked to present the next container.
  driver.settle();
  open();
  page = cover();
  ASSERT_NE(page->voteButton(), nullptr);
  ASSERT_TRUE(waitFor([&] { return page->voteBG()->isHighlighted(); }));
  driver.advance(1);
  // Still 1 and not 2: showing a voted page again must not add a vote.
  EXPECT_EQ(page->voteButton()->currentTitle(), "1");
  EXPECT_FALSE(page->voteButton()->isEnabled());

  // The catalogue's last entry leads to the shopping list's goods.
  group = scene->rootSceneGroupController();
  // A page is 320 wide, so this offset shows the page at index 1, the catalogue.
  ASSERT_TRUE(driver.perform(group->scrollView(), "scroll to", "320,0"));
  auto catalogue = std::dynamic_pointer_cast<PageViewController>(group->pageViews().at(1));
  ASSERT_TRUE(catalogue);
  ASSERT_TRUE(driver.tapText("买菜清单"));
  driver.advance(1);
  auto pushed = std::dynamic_pointer_cast<SceneGroupController>(container->topViewController());
  // If nothing was pushed, the top controller is still the first group and the cast succeeds as
  // well, so the comparison is what proves the push.
  ASSERT_TRUE(pushed && pushed != group);
  auto goods = std::dynamic_pointer_cast<SceneListViewController>(pushed->pageViews().at(0));
  ASSERT_TRUE(goods);
  auto table = goods->listTableView();
  ASSERT_GT(table->numberOfSections(), 0);
  auto cell = table->cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(cell && cell->accessoryView());
  ASSERT_TRUE(driver.tap(cell->accessoryView()));
  auto today = Todo::getInstance()->getTodayTodoList();
  ASSERT_EQ(today.size(), 1u);
  // Compared with the list's own first item instead of a fixed name, so the test holds whichever
  // food the guide puts there.
  EXPECT_EQ(today[0].at("name"), stringForKey(goods->listDataSource()[0]["items"][0], "foodname"));
  EXPECT_EQ(today[0].at("uid"), User::getInstance()->uid());
}

class ScenePagesOverTlsTest : public ScenePagesServerTest {
 protected:
  ScenePagesOverTlsTest() : ScenePagesServerTest(true) {}
};

// The header, the catalogue's icons and a content picture all come over https.
TEST_F(ScenePagesOverTlsTest, AGuideWithHttpsPictureAddressesLoadsItsPictures) {
  // Checked before the server, so that certificates that could not be made are reported as such
  // and not as a server that did not start.
  ASSERT_TRUE(certificates->made());
  ASSERT_TRUE(server);
  // Over plain http the pictures could load just as well and the test would prove nothing about
  // TLS.
  ASSERT_TRUE(server->baseUrl().starts_with("https:")) << server->baseUrl();
  ASSERT_FALSE(signInWithServer("tls-pages@example.com", "secret-123", true).empty());
  guide->scene = fetchGuide("spring");
  ASSERT_TRUE(guide->scene);
  show(base);
  open();
  auto page = cover();
  ASSERT_TRUE(waitFor([&] { return page->pageHeaderImageView()->image() != nullptr; })) << "the header picture";

  auto group = scene->rootSceneGroupController();
  ASSERT_TRUE(driver.perform(group->scrollView(), "scroll to", "320,0"));
  auto catalogue = std::dynamic_pointer_cast<PageViewController>(group->pageViews().at(1));
  ASSERT_TRUE(catalogue);
  std::vector<std::shared_ptr<UIHTTPImageView>> icons;
  // The map goes from row to cell and can hold other kinds of picture cell; only catalogue entries
  // are collected here.
  for (const auto& [row, cell] : catalogue->contentImages())
    if (auto entry = std::dynamic_pointer_cast<ContentsIndexCell>(cell)) icons.push_back(entry->picture());
  // The exact number also guards the loop below, which would pass without checking anything if no
  // icon were found.
  ASSERT_EQ(icons.size(), 4u) << "the catalogue's four remote icons";
  for (const auto& icon : icons) EXPECT_TRUE(waitFor([&] { return icon->image() != nullptr; })) << "a catalogue icon";

  // The catalogue's first entry leads to a page with a picture further down.
  ASSERT_TRUE(driver.tapText("起居：夜卧早起"));
  driver.advance(1);
  auto pushed = std::dynamic_pointer_cast<SceneGroupController>(container->topViewController());
  ASSERT_TRUE(pushed && pushed != group);
  auto content = std::dynamic_pointer_cast<PageViewController>(pushed->pageViews().at(0));
  ASSERT_TRUE(content);
  auto table = content->pageContentsTableView();
  // The furthest offset is the content height less the visible height: 900 of content in a 416
  // high table gives 484. Content that fits gives zero or less and needs no scroll. The cast drops
  // the fraction, so the offset stays within the end.
  const double bottom = table->contentSize().height - table->frame().height;
  if (bottom > 0) {
    ASSERT_TRUE(driver.perform(table, "scroll to", "0," + std::to_string(static_cast<int>(bottom))));
  }
  // A placeholder of the picture's size stands in until it comes: the cache file tells.
  int pictures = 0;
  for (const auto& [row, cell] : content->contentImages()) {
    // The row is also the index into the page's contents. A row is counted only if both its
    // content and its cell are of the picture kind.
    auto item = std::dynamic_pointer_cast<ScenePageImage>(content->page()->contents.at(row));
    if (!item || !std::dynamic_pointer_cast<ContentsImageCell>(cell)) continue;
    ++pictures;
    EXPECT_TRUE(waitFor([&] { return item->hasLocalCache(); })) << item->imageName;
  }
  EXPECT_GT(pictures, 0) << "the page's remote picture";
}

// All screens share one page object fetched once, and each call of cautions builds a new
// controller over it. Any difference between the calls therefore comes from the user's diseases
// alone.
TEST_F(ScenePagesServerTest, AGoodsListCautionsUnderWhatDoesNotSuitTheUsersDiseasesAsTheyAreNow) {
  ASSERT_TRUE(server);
  ASSERT_FALSE(signInWithServer("goods@example.com", "secret-123", true).empty());
  guide->scene = fetchGuide("winter");
  ASSERT_TRUE(guide->scene && guide->scene->pages.count("goods"));
  auto page = std::make_shared<ScenePage>(guide->scene->pages.at("goods"));
  // The caution line of each row of a goods screen opened now, by food name ("" for none).
  auto cautions = [&] {
    auto list = SceneListViewController::initWithPage(page);
    show(list);
    std::map<std::string, std::string> lines;
    auto table = list->listTableView();
    for (int section = 0; section < table->numberOfSections(); ++section)
      for (int row = 0; row < table->numberOfRowsInSection(section); ++row) {
        auto cell = table->cellForRowAtIndexPath({section, row});
        const Json& item = list->listDataSource()[section]["items"][row];
        // Without a cell or a label the line is recorded as "", so a food without a caution still
        // has an entry in the map.
        auto label = cell ? std::dynamic_pointer_cast<Label>(cell->contentView()->viewWithTag(SceneListViewController::kCautionTag)) : nullptr;
        EXPECT_TRUE(!label || driver.isVisible(*label));
        lines[stringForKey(item, "foodname")] = label ? label->text() : "";
      }
    return lines;
  };
  // 痛风: 羊肉, 牛肉 and 鸡肉 are high in purine; 大白菜 is not. The guide was stored before
  // the diseases changed, and the screen follows them.
  User::getInstance()->setDiseases("7");
  auto gout = cautions();
  // The map's [] would create an empty entry for an absent food, and 大白菜 would then pass its check
  // without being in the list. Presence is therefore settled first.
  ASSERT_TRUE(gout.count("羊肉") && gout.count("大白菜"));
  EXPECT_NE(gout["羊肉"].find("痛风"), std::string::npos) << gout["羊肉"];
  EXPECT_TRUE(gout["羊肉"].starts_with("羊肉"));
  EXPECT_NE(gout["鸡肉"].find("痛风"), std::string::npos);
  EXPECT_EQ(gout["大白菜"], "");
  User::getInstance()->setDiseases("");
  for (const auto& [food, line] : cautions()) EXPECT_EQ(line, "") << food;
  // Two diseases: both lines, the first disease's first.
  User::getInstance()->setDiseases("3,7");
  auto both = cautions()["羊肉"];
  EXPECT_NE(both.find("高脂血症"), std::string::npos) << both;
  EXPECT_NE(both.find("痛风"), std::string::npos) << both;
}

}  // namespace
}  // namespace tavemo::test
