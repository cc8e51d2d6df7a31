// A fresh environment sees nothing an earlier one loaded or was given: each reads the
// resources through its own file system, and what the application installs is its own.

#include <gtest/gtest.h>

#include <functional>

#include "account/DataUploadAllOperation.h"
#include "account/ServerRefusal.h"
#include "board/TavemoUtils.h"
#include "constitution/TizhiAnalyze.h"
#include "constitution/TizhiContent.h"
#include "platform/device/CityCentreTable.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ScreenRegistry.h"
#include "scenes/SceneGroupController.h"
#include "scenes/ScenePageScreens.h"
#include "store/dao.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

using test::FaultyFileSystem;

// Each case loads or installs something in one environment, ends it, and looks for leftovers in a
// second one. Where a resource is concerned the second cannot read it, so a value still found
// there could only have been kept from the first.
TEST(FreshEnvironmentTest, StartsWithoutWhatAnEarlierOneLoadedOrWasGiven) {
  // Declared outside the cases because the presenter installed in the earlier environment counts
  // here, and would do so in the fresh one if it had survived.
  int alerts = 0;
  struct Case {
    const char* label;
    std::function<void()> inEarlier;
    const char* unreadable;  // resources the fresh environment's file system cannot read
    std::function<void()> inFresh;
  };
  const Case cases[] = {
      {"the analyzer's content",
       [] {
         ASSERT_FALSE(TizhiContent::shipped().combinations().empty());
         TizhiAnalyze analyze;
         // The same input must match here, so that the missing match later is owed to the
         // unreadable content and not to the input.
         analyze.matchDescriptionByTizhiStr({"B", "C"});
         ASSERT_TRUE(analyze.matchResult());
       },
       "*tizhi-content.json",
       [] {
         EXPECT_TRUE(TizhiContent::shipped().combinations().empty());
         EXPECT_TRUE(TizhiAnalyze::getTizhiConfigByTizhi("B", "2").empty());
         TizhiAnalyze analyze;
         analyze.matchDescriptionByTizhiStr({"B", "C"});
         EXPECT_FALSE(analyze.matchResult());
       }},
      {"the regions", [] { ASSERT_FALSE(TavemoUtils::getProvinceList(false).empty()); }, "*regions.json",
       [] { EXPECT_TRUE(TavemoUtils::getProvinceList(false).empty()); }},
      {"the city centres", [] { ASSERT_TRUE(platform::device::CityCentreTable::shared()); }, "*city-centres.json",
       [] { EXPECT_FALSE(platform::device::CityCentreTable::shared()); }},
      {"a picture", [] { ASSERT_TRUE(platform::render::Image::named("0.png")); }, "*/images/*",
       [] { EXPECT_FALSE(platform::render::Image::named("0.png")); }},
      {"the refused upload's alert",
       [&] { ServerRefusal::setAlertPresenter([&](const std::string&, const std::string&) { ++alerts; }); },
       "", [&] {
         DataUploadAllOperation("7", "S").requestFinished(R"({"status":"failure","status_msg":"账号已停用"})");
         // Runs what is queued on the main loop first; without this a count of 0 could mean only
         // that the alert was still waiting.
         platform::RunLoop::main().runUntilIdle();
         EXPECT_EQ(alerts, 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    {
      // The inner block ends this environment before the fresh one is made.
      test::TestEnvironment earlier;
      c.inEarlier();
    }
    auto files = std::make_shared<FaultyFileSystem>();
    // An empty pattern means no fault, as the alert case is about an installed callback and not a
    // file. The fault is set before the environment is built, so even its first reads meet it.
    if (*c.unreadable) files->inject({.op = FaultyFileSystem::Op::Read, .pattern = c.unreadable});
    test::TestEnvironment fresh({.fileSystem = files});
    c.inFresh();
  }
}

TEST(FreshEnvironmentTest, ADatabaseRefusedAsTooNewIsRefusedOnlyWhereItWasInspected) {
  // Stays alive to the end, because the fresh environment below borrows its folders.
  test::TestEnvironment earlier;
  {
    dao db;
    db.DBVersionUpdateTo("2");
    db.execute("UPDATE information SET value = '3' WHERE ID = 'DBVersion'");
  }
  // The file says 3 and the call asks for 2, hence TooNew; after that this environment's dao
  // refuses even an update that changes no value.
  ASSERT_EQ(dao::prepareDatabase(2), dao::Health::TooNew);
  EXPECT_FALSE(dao::getInstance()->executeWithResult("UPDATE user SET name = name;"));
  // Another process on the same files did not inspect it, so nothing keeps it out.
  test::TestEnvironment fresh;
  fresh.environment().setFolders(earlier.folders());
  // The same statement on the same files succeeds here, so the refusal was not written into the
  // database.
  EXPECT_TRUE(dao::getInstance()->executeWithResult("UPDATE user SET name = name;"));
}

TEST(FreshEnvironmentTest, TheLastBundledSceneOpenedGoesWithItsEnvironment) {
  // Weak and declared outside the block, so it can watch the delegate without keeping it alive.
  std::weak_ptr<SceneGroupControllerDelegate> opened;
  {
    test::TestEnvironment env;
    platform::ui::ScreenRegistry screens;
    registerSceneScreens(screens);
    auto container = std::dynamic_pointer_cast<platform::ui::NavigationController>(
        screens.make("scene", {.argument = "tour-guide", .visible = nullptr}));
    ASSERT_TRUE(container);
    auto root = std::dynamic_pointer_cast<SceneGroupController>(container->topViewController());
    ASSERT_TRUE(root);
    opened = root->delegate();
    // Shows the delegate alive at this point; without it the last check would also pass for one
    // that was already gone.
    ASSERT_FALSE(opened.expired());
  }
  EXPECT_TRUE(opened.expired());
}

}  // namespace
}  // namespace tavemo
