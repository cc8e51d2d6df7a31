// The edit menu over a view: what it offers follows the responders, copy reaches the
// pasteboard, a custom item reaches its screen, a tap elsewhere only hides it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/Pasteboard.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/MenuController.h"
#include "tests/support/ScreenTest.h"

namespace platform::ui {

using namespace platform::device;
namespace {

// A screen listing items; tapping one prepares its message and shows the menu over it.
class ItemScreen : public ViewController {
 public:
  bool offersSms = true;
  std::string message;
  std::vector<std::string> sent;

  std::shared_ptr<Button> addItem(const std::string& text, double y) {
    auto button = std::make_shared<Button>(ButtonType::Custom, Rect{10, y, 300, 44});
    button->setTitle(text);
    button->setTitleColor(Color::black());
    std::weak_ptr<ViewController> weak = weak_from_this();
    button->addTarget(ControlEventTouchUpInside, [weak, text](Control& c) {
      auto self = std::static_pointer_cast<ItemScreen>(weak.lock());
      if (!self) return;
      self->message = "今日" + text;
      auto& menu = MenuController::shared();
      menu.setMenuItems(self->offersSms ? std::vector<MenuItem>{{"发短信", "sendSms:"}} : std::vector<MenuItem>{});
      menu.setTargetRect(c.bounds(), c.shared_from_this());
      menu.setMenuVisible(true, true);
    });
    view()->addSubview(button);
    return button;
  }
  bool canPerformAction(std::string_view action) const override {
    return action == MenuController::kCopyAction || action == "sendSms:";
  }
  void performAction(std::string_view action) override {
    if (action == MenuController::kCopyAction) Pasteboard::general().setString(message);
    else if (action == "sendSms:") sent.push_back(message);
  }
};

class MenuControllerTest : public tavemo::test::ScreenTest {
 protected:
  void SetUp() override {
    Pasteboard::general().clear();
    show(screen);
  }
  void TearDown() override {
    MenuController::shared().setMenuVisible(false);
    MenuController::shared().setMenuItems({});
  }
  std::shared_ptr<ItemScreen> screen = std::make_shared<ItemScreen>();
};

TEST_F(MenuControllerTest, CopyFromTheMenuGoesToThePasteboard) {
  auto item = screen->addItem("宜：散步", 200);
  ASSERT_TRUE(driver.tap(item));
  ASSERT_TRUE(MenuController::shared().isMenuVisible());
  // Only what the screen can do: no cut, paste or select-all.
  EXPECT_EQ(menuTitles(), (std::vector<std::string>{"拷贝", "发短信"}));
  Rect bar = MenuController::shared().menuFrame();
  EXPECT_LE(bar.maxY(), item->convertRect(item->bounds(), nullptr).y);  // above the row it points at
  EXPECT_TRUE(driver.snapshot(env.root() / "menu.png", 1));

  ASSERT_TRUE(chooseMenuItem("拷贝"));
  EXPECT_EQ(Pasteboard::general().string(), "今日宜：散步");
  EXPECT_FALSE(MenuController::shared().isMenuVisible());
  EXPECT_FALSE(driver.hasText("拷贝"));
  EXPECT_TRUE(screen->sent.empty());

  ASSERT_TRUE(driver.tap(item));
  ASSERT_TRUE(chooseMenuItem("发短信"));
  EXPECT_EQ(screen->sent, (std::vector<std::string>{"今日宜：散步"}));
}

TEST_F(MenuControllerTest, WithoutTheCustomItemOnlyCopyIsOfferedAndATapElsewhereHidesIt) {
  screen->offersSms = false;
  // Near the top there is no room above: the menu comes below the row.
  auto item = screen->addItem("忌：熬夜", 10);
  ASSERT_TRUE(driver.tap(item));
  EXPECT_EQ(menuTitles(), (std::vector<std::string>{"拷贝"}));
  EXPECT_GE(MenuController::shared().menuFrame().y, item->convertRect(item->bounds(), nullptr).maxY());

  EXPECT_FALSE(chooseMenuItem("粘贴"));  // not offered
  ASSERT_TRUE(driver.perform(MenuController::shared().menuView(), "dismiss"));
  EXPECT_FALSE(MenuController::shared().isMenuVisible());
  EXPECT_FALSE(Pasteboard::general().string().has_value());
  EXPECT_FALSE(chooseMenuItem("拷贝"));

  // The row goes while the menu shows (its screen was closed): the item is tapped but does
  // nothing, and the menu goes with it.
  ASSERT_TRUE(driver.tap(item));
  item->removeFromSuperview();
  item.reset();
  EXPECT_TRUE(chooseMenuItem("拷贝"));
  EXPECT_FALSE(MenuController::shared().isMenuVisible());
  EXPECT_FALSE(Pasteboard::general().string().has_value());

  // Over a view nobody answers for, there is nothing to show.
  auto plain = std::make_shared<View>(Rect{0, 300, 320, 40});
  window->addSubview(plain);
  MenuController::shared().setTargetRect(plain->bounds(), plain);
  MenuController::shared().setMenuVisible(true);
  EXPECT_FALSE(MenuController::shared().isMenuVisible());
}

}  // namespace
}  // namespace platform::ui
