// The shelf against the real local server: the server's shelf loads, a guide downloads with
// every picture it names (each fetched once, and not again after the app starts anew), its
// document is stored and it opens.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "account/User.h"
#include "kit/SceneNavigationController.h"
#include "net/HiRequest.h"
#include "net/Settings.h"
#include "platform/foundation/Reachability.h"
#include "platform/http/ResponseCache.h"
#include "scenes/MainSceneViewController.h"
#include "scenes/SceneImageReference.h"
#include "scenes/SceneParser.h"
#include "server/LocalServer.h"
#include "tests/support/ClientServer.h"
#include "tests/support/ScreenTest.h"

namespace tavemo {
namespace {

class SceneShelfLocalServerTest : public test::ScreenTest {
 protected:
  SceneShelfLocalServerTest() : ScreenTest(Store::Migrated) {
    env.clock().set(*HiRequest::parseRequestTime("2026-04-10 08:00:00"));
    server::LocalServer::Options options;
    options.dataDir = env.root() / "server";
    server = test::startServerForClient(options, "TEST-DEVICE", "Linux x86_64,6.1");
    started = server != nullptr;
    platform::Reachability::setWiFiAvailableOverride(true);
    dao::getInstance()->insertInto("user", {{"uid", "42"}, {"name", "我"}, {"tizhi", "A"}, {"gender", "2"},
                                            {"birthday", "19800101"}, {"city", "杭州"}, {"province", "浙江"}});
    User::setCurrentUserID("42", false, "me@example.com");
  }
  ~SceneShelfLocalServerTest() override {
    platform::RunLoop::main().advance(10);
    window->setRootViewController(nullptr);
    shelf.reset();
    platform::RunLoop::main().runUntilIdle();
    if (server) server->stop();
    platform::http::ResponseCache::resetShared();
    platform::Reachability::setWiFiAvailableOverride(std::nullopt);
  }

  // A new shelf screen, as after a start of the app, with the server's shelf loaded.
  void startShelf() {
    window->setRootViewController(nullptr);
    shelf = std::make_shared<MainSceneViewController>();
    show(shelf);
    shelf->grabLatestSceneList();
    ASSERT_TRUE(waitFor([&] { return !shelf->isRetrievingSceneList(); }));
  }
  // The cover of a guide, scrolled into view, and its entry.
  std::pair<std::shared_ptr<SingleSceneIconView>, std::shared_ptr<Scene>> findGuide(const std::string& sceneId) {
    const auto& rows = shelf->sceneShelfData()->sceneRowDataHouse;
    for (std::size_t section = 0; section < rows.count(); ++section) {
      auto row = shelf->sceneShelfData()->rowAtIndex(section);
      const auto* scene = row->subScenesData.objectForKey(sceneId);
      if (!scene) continue;
      shelf->tableView()->scrollToRowAtIndexPath({static_cast<int>(section), 0}, platform::ui::TableViewScrollPosition::Middle, false);
      driver.settle();
      auto controller = shelf->rowControllerForSection(static_cast<int>(section));
      if (!controller) return {};
      auto icon = controller->sceneIconViewHouse().at(SceneShelfSingleRowController::iconKey(**scene));
      controller->rowScrollView()->scrollRectToVisible(icon->frame(), false);
      driver.settle();
      return {icon, *scene};
    }
    return {};
  }
  std::size_t fetches(const std::string& url) const {
    return server->fileFetchCount(url.substr(server->baseUrl().size()));
  }

  std::unique_ptr<server::LocalServer> server;
  bool started = false;
  std::shared_ptr<MainSceneViewController> shelf;
};


TEST_F(SceneShelfLocalServerTest, AGuideDownloadsEachPictureOnceEvenAcrossAStartAndOpens) {
  ASSERT_TRUE(started);
  startShelf();
  ASSERT_NE(shelf->sceneShelfData(), nullptr);
  ASSERT_GT(shelf->tableView()->numberOfSections(), 1);
  auto [icon, spring] = findGuide("spring");
  ASSERT_NE(icon, nullptr);
  ASSERT_GE(spring->resources.size(), 5u);
  ASSERT_TRUE(waitFor([&, icon = icon] { return icon->mainImgView->image() != nullptr; }));
  EXPECT_EQ(icon->secondLayerImgView->image()->name(), "sceneUnloadedFlag.png");

  ASSERT_TRUE(driver.tap(icon->sceneButton));
  ASSERT_TRUE(waitFor([&, icon = icon] { return icon->downloadProgressView->isHidden(); }));
  ASSERT_TRUE(spring->isAlreadyDownloaded("42"));
  for (const auto& url : spring->resources) {
    EXPECT_EQ(fetches(url), 1u) << url;
    EXPECT_TRUE(SceneImageReference::hasUsableCache("spring", url)) << url;
  }
  const auto document = SceneParser::getSceneFromJsonString(*Scene::getServerResponseJson("42", "spring", spring->sceneVersion));
  ASSERT_TRUE(document);
  EXPECT_EQ(document->sceneID, "spring");
  EXPECT_FALSE(document->pages.empty());

  // The app starts anew: covers and pictures come from their files, the guide opens.
  // Each row that shows the guide fetches its cover at most once (the shelf recommends it as
  // well); a row that comes later may find the file already there.
  std::size_t rowsWithSpring = 0;
  for (const auto& [id, row] : shelf->sceneShelfData()->sceneRowDataHouse) rowsWithSpring += row->subScenesData.contains("spring");
  const std::size_t coverFetches = fetches(spring->sceneIcon);
  EXPECT_GE(coverFetches, 1u) << spring->sceneIcon;
  EXPECT_LE(coverFetches, rowsWithSpring) << spring->sceneIcon;
  startShelf();
  auto [again, entry] = findGuide("spring");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->mainImgView->image(), nullptr);
  // Downloaded, not yet opened: the unread badge for a new guide, none for an old one.
  if (entry->sceneIsNew == "1") {
    ASSERT_TRUE(again->secondLayerImgView->image());
    EXPECT_EQ(again->secondLayerImgView->image()->name(), "sceneUnreadFlag.png");
  }
  EXPECT_EQ(again->secondLayerImgView->isHidden(), entry->sceneIsNew != "1");
  EXPECT_EQ(fetches(spring->sceneIcon), coverFetches);
  for (const auto& url : spring->resources) EXPECT_EQ(fetches(url), 1u) << url;
  ASSERT_TRUE(driver.tap(again->sceneButton));
  driver.advance(1);
  EXPECT_NE(std::dynamic_pointer_cast<SceneNavigationController>(shelf->presentedViewController()), nullptr);
  EXPECT_TRUE(entry->isALreadyClicked("42"));
}

}  // namespace
}  // namespace tavemo
