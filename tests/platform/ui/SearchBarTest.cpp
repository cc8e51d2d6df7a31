// The search bar as the food search uses it: typing, the search key, cancel and clear.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/TextField.h"
#include "tests/support/ScreenTest.h"

namespace platform::ui {
namespace {

// Shows the cancel button while editing; searching or cancelling ends the editing.
class Searcher : public SearchBarDelegate {
 public:
  // One list for all callbacks, so that the tests can check their order as well as their content.
  std::vector<std::string> heard;
  bool mayBegin = true;
  bool searchBarShouldBeginEditing(SearchBar&) override { return mayBegin; }
  void searchBarTextDidBeginEditing(SearchBar& bar) override {
    heard.push_back("begin");
    bar.setShowsCancelButton(true, true);
  }
  void searchBarTextDidEndEditing(SearchBar& bar) override {
    heard.push_back("end");
    bar.setShowsCancelButton(false, true);
  }
  void searchBarTextDidChange(SearchBar&, const std::string& text) override { heard.push_back("text " + text); }
  void searchBarSearchButtonClicked(SearchBar& bar) override {
    heard.push_back("search " + bar.text());
    // Giving up the focus brings searchBarTextDidEndEditing, which logs "end" and hides the cancel
    // button. The push has to come first for "search" to stand before "end".
    bar.resignFirstResponder();
  }
  void searchBarCancelButtonClicked(SearchBar& bar) override {
    heard.push_back("cancel");
    // Setting the text in code reports no change, so no "text " entry comes between "cancel" and
    // "end".
    bar.setText("");
    bar.resignFirstResponder();
  }
};

class SearchBarTest : public tavemo::test::OnScreenTest {
 protected:
  void SetUp() override {
    OnScreenTest::SetUp();
    bar = std::make_shared<SearchBar>(Rect{0, 0, 320, SearchBar::kHeight});
    bar->setPlaceholder("搜索食物");
    bar->setCancelButtonTitle("取消");
    bar->setDelegate(searcher);
    add(bar);
    driver.settle();
  }
  std::shared_ptr<SearchBar> bar;
  std::shared_ptr<Searcher> searcher = std::make_shared<Searcher>();
};

TEST_F(SearchBarTest, TypingAndTheSearchKeyReachTheDelegate) {
  EXPECT_TRUE(driver.hasText("搜索食物"));
  EXPECT_FALSE(driver.hasText("取消"));
  ASSERT_TRUE(driver.typeInto(*bar->textField(), "山药"));
  EXPECT_TRUE(driver.hasText("取消"));  // shown while editing
  EXPECT_TRUE(driver.snapshot(env.root() / "search.png", 1));
  // Backspace removes one whole character and not one byte of its UTF-8 form: 山药 becomes 山, and
  // the typed 楂 then makes 山楂.
  ASSERT_TRUE(driver.pressBackspace());
  ASSERT_TRUE(driver.typeText("楂"));
  ASSERT_TRUE(driver.pressReturn());
  EXPECT_EQ(searcher->heard,
            (std::vector<std::string>{"begin", "text 山药", "text 山", "text 山楂", "search 山楂", "end"}));
  EXPECT_FALSE(window->isKeyboardVisible());
  EXPECT_FALSE(driver.hasText("取消"));

  // The search verb: tap, type, search key.
  searcher->heard.clear();
  // Searching does not empty the field, so 山楂 is still there and the verb adds its text behind it.
  ASSERT_TRUE(driver.perform(bar, "search", "枸杞"));
  EXPECT_EQ(searcher->heard, (std::vector<std::string>{"begin", "text 山楂枸杞", "search 山楂枸杞", "end"}));
}

TEST_F(SearchBarTest, CancelAndClearTellTheDelegateButSetTextDoesNot) {
  bar->setText("红枣");
  EXPECT_TRUE(searcher->heard.empty());
  ASSERT_TRUE(driver.tap(bar->textField()));
  // The clear button empties the field and says so.
  Rect clear = bar->textField()->convertRect(bar->textField()->clearButtonRect(), nullptr);
  // tapAt takes a point in the window, so the button's rectangle was converted from the field's
  // coordinates first. The tap goes to its middle.
  ASSERT_TRUE(driver.tapAt({clear.x + clear.width / 2, clear.y + clear.height / 2}));
  EXPECT_EQ(bar->text(), "");
  ASSERT_TRUE(driver.perform(bar, "type", "莲子"));
  ASSERT_TRUE(driver.perform(bar, "cancel"));
  // "text " with nothing after it is the clear button. The cancel also empties the field, but
  // through setText, and so leaves no such entry.
  EXPECT_EQ(searcher->heard, (std::vector<std::string>{"begin", "text ", "text 莲子", "cancel", "end"}));
  EXPECT_EQ(bar->driverValue(), "");
  // Ending the editing hid the cancel button, and without it the verb has nothing to press and
  // fails.
  EXPECT_FALSE(driver.perform(bar, "cancel"));  // hidden again

  // A delegate that refuses the editing keeps the keyboard away.
  searcher->mayBegin = false;
  // The verb must start editing before it can type, so a refusal makes all of it fail.
  EXPECT_FALSE(driver.perform(bar, "search", "百合"));
  EXPECT_FALSE(window->isKeyboardVisible());
}

}  // namespace
}  // namespace platform::ui
