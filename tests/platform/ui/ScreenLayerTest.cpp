// The screen layer: frames taken from the container, the keyboard, appearance forwarded to
// embedded screens, toolbar items, the table's tap report, label helpers and rounded corners.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TableScreen.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Painter.h"
#include "tests/platform/render/PixelSurface.h"
#include "tests/support/ScreenTest.h"

namespace platform::ui {
namespace {

class ScreenLayerTest : public tavemo::test::ScreenTest {};

// A null target means window coordinates, so the rectangles below can be compared whatever the
// nesting of the views.
Rect inWindow(View& view) { return view.convertRect(view.bounds(), nullptr); }

TEST_F(ScreenLayerTest, AScreenTakesItsFrameFromWhatContainsIt) {
  auto plain = std::make_shared<ViewController>();
  show(plain);
  EXPECT_EQ(inWindow(*plain->view()), (Rect{0, 20, 320, 460}));  // under the status bar

  auto inNav = std::make_shared<ViewController>();
  auto nav = std::make_shared<NavigationController>(inNav);
  show(nav);
  // The top moves from 20 to 64, 44 points for the navigation bar, and 480 - 64 leaves 416.
  EXPECT_EQ(inWindow(*inNav->view()), (Rect{0, 64, 320, 416}));  // and under the bar
  nav->setToolbarHidden(false);
  driver.settle();
  // The top stays and the height loses another 44 points for the toolbar: 416 - 44 = 372.
  EXPECT_EQ(inWindow(*inNav->view()), (Rect{0, 64, 320, 372}));  // above the toolbar

  // An embedded screen fills the screen that embeds it.
  auto child = std::make_shared<ViewController>();
  inNav->addChildViewController(child);
  // The child's frame is in the parent view's own coordinates, so it equals the parent's bounds
  // and not its frame.
  EXPECT_EQ(child->view()->frame(), inNav->view()->bounds());

  // Without the status bar the 20 points it took go back to the screen, which then starts at 0 and
  // gets all 480.
  Application::shared().setStatusBarHidden(true);
  auto full = std::make_shared<ViewController>();
  show(full);
  EXPECT_EQ(inWindow(*full->view()), (Rect{0, 0, 320, 480}));
}

TEST_F(ScreenLayerTest, TheKeyboardRisesWithAFocusedFieldAndTheContentShrinksAboveIt) {
  auto screen = std::make_shared<ViewController>();
  auto nav = std::make_shared<NavigationController>(screen);
  show(nav);
  auto name = std::make_shared<TextField>(Rect{10, 10, 200, 30});
  auto email = std::make_shared<TextField>(Rect{10, 50, 200, 30});
  screen->view()->addSubview(name);
  screen->view()->addSubview(email);

  std::vector<std::string> heard;
  std::vector<Rect> frames;
  auto& center = NotificationCenter::defaultCenter();
  // Holds the registrations for the length of the test. It is declared after heard and frames,
  // which the callbacks capture by reference, so it is destroyed before them.
  std::vector<std::shared_ptr<Observation>> observations;
  for (const char* n : {Window::kKeyboardWillShowNotification, Window::kKeyboardDidShowNotification,
                        Window::kKeyboardWillHideNotification, Window::kKeyboardDidHideNotification})
    observations.push_back(center.addObserver(n, [&, n](const Notification& note) {
      heard.push_back(n);
      // The lookup gives a pointer, and a notification without a frame is skipped. That is why the
      // list of frames may be shorter than the list of names.
      if (const Rect* r = userInfoValue<Rect>(note.userInfo, Window::kKeyboardFrameKey)) frames.push_back(*r);
    }));

  ASSERT_TRUE(driver.tap(name));
  EXPECT_EQ(heard, (std::vector<std::string>{"UIKeyboardWillShowNotification", "UIKeyboardDidShowNotification"}));
  // The keyboard stands on the bottom edge of the window: 480 - 216 = 264.
  EXPECT_EQ(frames.front(), (Rect{0, 264, 320, 216}));
  EXPECT_TRUE(window->isKeyboardVisible());
  // The content now ends where the keyboard begins: 264 - 64 = 200.
  EXPECT_EQ(inWindow(*screen->view()), (Rect{0, 64, 320, 200}));

  // The focus moving to the next field keeps the keyboard up.
  ASSERT_TRUE(driver.tap(email));
  // Still the two entries from the first tap. A keyboard that went down and came up between the
  // fields would have added more.
  EXPECT_EQ(heard.size(), 2u);

  ASSERT_TRUE(email->resignFirstResponder());
  driver.settle();
  EXPECT_EQ(heard.back(), "UIKeyboardDidHideNotification");
  // Two for showing and two for hiding, with nothing from the tap on the second field.
  EXPECT_EQ(heard.size(), 4u);
  EXPECT_FALSE(window->isKeyboardVisible());
  EXPECT_EQ(inWindow(*screen->view()), (Rect{0, 64, 320, 416}));

  // A focused field taken off the screen takes the keyboard with it.
  ASSERT_TRUE(driver.tap(name));
  ASSERT_TRUE(window->isKeyboardVisible());
  // Nobody calls resignFirstResponder here; removing the view has to end the focus by itself.
  name->removeFromSuperview();
  driver.settle();
  EXPECT_FALSE(window->isKeyboardVisible());
  EXPECT_EQ(heard.back(), "UIKeyboardDidHideNotification");
  EXPECT_EQ(inWindow(*screen->view()), (Rect{0, 64, 320, 416}));
}

TEST_F(ScreenLayerTest, EmbeddedScreensHearTheAppearanceOfTheScreenThatShowsThem) {
  std::vector<std::string> log;
  // The screens write through a pointer to log, so log is declared first and outlives them.
  auto main = std::make_shared<tavemo::test::LoggingScreen>("main", &log);
  auto list = std::make_shared<tavemo::test::LoggingScreen>("list", &log);
  auto unshown = std::make_shared<tavemo::test::LoggingScreen>("unshown", &log);
  main->addChildViewController(list);
  main->addChildViewController(unshown);  // its view is never put into main's
  // main's view is asked for before list's, since C++17 evaluates the object expression before the
  // argument. That gives the order "main load", "list load" expected below. Becoming a child loads
  // nothing, or unshown would have an entry too.
  main->view()->addSubview(list->view());
  auto nav = std::make_shared<NavigationController>(main);
  show(nav);
  // Each appearance step reaches the parent first and then the child, and both screens finish the
  // "will" step before either gets "did".
  EXPECT_EQ(log, (std::vector<std::string>{"main load", "list load", "main willAppear", "list willAppear",
                                           "main didAppear", "list didAppear"}));

  log.clear();
  nav->pushViewController(std::make_shared<ViewController>(), false);
  driver.settle();
  EXPECT_EQ(log, (std::vector<std::string>{"main willDisappear", "list willDisappear", "main didDisappear",
                                           "list didDisappear"}));
  EXPECT_FALSE(list->isVisible());
  log.clear();
  nav->popViewControllerAnimated(false);
  driver.settle();
  // Two screens with two appearance steps each. The views are still loaded from before, so a
  // second load would make the count larger.
  EXPECT_EQ(log.size(), 4u);
  EXPECT_TRUE(list->isVisible());
}

TEST_F(ScreenLayerTest, TheToolbarShowsTheItemsOfTheScreenOnTop) {
  auto first = std::make_shared<ViewController>();
  auto share = BarButtonItem::withTitle("分享", BarButtonItemStyle::Bordered, {});
  first->setToolbarItems({share});
  auto nav = std::make_shared<NavigationController>(first);
  nav->setToolbarHidden(false);
  show(nav);
  // The vectors compare shared pointers, so the toolbar must hold the very same item and not an
  // equal copy.
  EXPECT_EQ(nav->toolbar()->items(), std::vector<std::shared_ptr<BarButtonItem>>{share});
  EXPECT_TRUE(driver.hasText("分享"));

  auto second = std::make_shared<ViewController>();
  auto send = BarButtonItem::withTitle("发短信", BarButtonItemStyle::Bordered, {});
  second->setToolbarItems({send});
  nav->pushViewController(second, false);
  driver.settle();
  EXPECT_TRUE(driver.hasText("发短信"));
  EXPECT_FALSE(driver.hasText("分享"));
  // Items changed while on top show at once.
  second->setToolbarItems({share, send});
  // second stays on top throughout, so the new items have to reach the toolbar without a push or a
  // pop.
  driver.settle();
  EXPECT_TRUE(driver.hasText("分享"));
  nav->popViewControllerAnimated(false);
  driver.settle();
  EXPECT_FALSE(driver.hasText("发短信"));
}

// A table screen with two rows that keeps the selected row numbers in order and counts the touches
// that reach the screen itself. The two records are separate, so a test can tell a tap that was
// only selected from one that was also reported.
class Page : public TableScreen {
 public:
  int numberOfRowsInSection(TableView&, int) override { return 2; }
  void didSelectRowAtIndexPath(TableView&, IndexPath ip) override { selected.push_back(ip.row); }
  void touchesEnded(const Touch& touch) override { ++tapsHeard; }
  std::vector<int> selected;
  int tapsHeard = 0;
};

TEST_F(ScreenLayerTest, ATableThatReportsTapsTellsItsScreenFirstAndStillSelects) {
  auto page = std::make_shared<Page>();
  show(page);
  auto table = page->tableView();
  EXPECT_EQ(table->dataSource().get(), page.get());
  EXPECT_EQ(table->superview(), page->view());

  // The index path is section 0, row 1. Reporting is still off, so the tap selects the row but
  // leaves tapsHeard at 0.
  ASSERT_TRUE(driver.tapRow(*table, {0, 1}));
  EXPECT_EQ(page->tapsHeard, 0);  // not asked to
  table->setReportsTapsToOwner(true);
  ASSERT_TRUE(driver.tapRow(*table, {0, 0}));
  EXPECT_EQ(page->tapsHeard, 1);
  // Row 1 was tapped with reporting off and row 0 with it on. Both were selected, so reporting
  // does not swallow the selection.
  EXPECT_EQ(page->selected, (std::vector<int>{1, 0}));
  // Below the rows, on the table itself: told once.
  ASSERT_TRUE(driver.tapAt({160, 400}));
  EXPECT_EQ(page->tapsHeard, 2);

  // The screen goes while the table lives on: no callback reaches it.
  std::weak_ptr<Page> gone = page;
  // Showing another screen and resetting page drops the owners of the old one, while the local
  // table pointer keeps the table alive. The expired weak pointer proves that the table does not
  // own its screen, and the null data source that it does not keep a dangling one.
  show(std::make_shared<ViewController>());
  page.reset();
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(table->dataSource(), nullptr);
}

TEST_F(ScreenLayerTest, LabelHelpersMeasureWithTheTextEngine) {
  const std::string text = "你比一般人耐受不了寒冷（冬天的寒冷，夏天的空调，电扇等）吗？";
  Font font = Font::named("Helvetica Neue", 16);
  EXPECT_EQ(Label::heightForText("", font, 290), 0);
  // The same text at 120 points wraps into more lines than at 290, so it has to be taller.
  double wide = Label::heightForText(text, font, 290), narrow = Label::heightForText(text, font, 120);
  EXPECT_GT(narrow, wide);
  auto label = Label::wrapping({15, 15}, 290, text, font, Color::black());
  EXPECT_EQ(label->frame(), (Rect{15, 15, 290, wide}));
  // The height of 5 is wrong on purpose. Fitting must keep the width of 120 and arrive at the
  // height measured for that width.
  label->setFrame({15, 15, 120, 5});
  label->fitHeightToText();
  EXPECT_EQ(label->frame().height, narrow);
}

TEST_F(ScreenLayerTest, ARoundedViewPaintsItsCornersAway) {
  auto box = std::make_shared<View>(Rect{0, 0, 40, 40});
  box->setBackgroundColor(Color::black());
  box->setCornerRadius(10);
  render::test::PixelSurface surface(40, 40, 2);
  Painter::paintFinal(*box, surface.canvas());
  // The corner arc has its centre at (10, 10). The point (0.5, 0.5) lies about 13.4 from it,
  // outside the radius of 10, so the background is not painted there. At x = 20 the top edge is
  // straight, as the arcs cover only 0 to 10 and 30 to 40.
  EXPECT_TRUE(surface.at(0.5, 0.5).near(255, 255, 255));   // the corner stays white
  EXPECT_TRUE(surface.at(20, 20).near(0, 0, 0));
  EXPECT_TRUE(surface.at(20, 0.5).near(0, 0, 0));          // the edge between corners is filled
}

}  // namespace
}  // namespace platform::ui
