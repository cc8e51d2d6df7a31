/*
 * Touches and types into controls on a test screen and checks their state, events and drawing.
 * Input goes through the driver, so it takes the route of real touches and keys: focus decides
 * which field gets text, and a delegate may refuse a change. Changes made directly from code serve
 * as a contrast, for instance to show that they send no event. Text lengths and ranges count
 * UTF-16 units, and the text view is checked by counting the dark pixels it draws.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/TextMeasurer.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/views/Label.h"
#include "tests/platform/render/PixelSurface.h"
#include "tests/support/ScreenTest.h"

namespace platform::ui {
namespace {

using ControlsTest = tavemo::test::OnScreenTest;

TEST_F(ControlsTest, AButtonActsOnReleaseInsideAndShowsItsStates) {
  auto button = add(std::make_shared<Button>(ButtonType::Custom, Rect{20, 20, 100, 40}));
  button->setTitle("提交");
  button->setTitle("提交中", ControlStateHighlighted);
  std::vector<std::string> events;
  button->addTarget(ControlEventTouchDown, [&](Control&) { events.push_back("down"); });
  button->addTarget(ControlEventTouchUpInside, [&](Control& c) {
    events.push_back("up " + static_cast<Button&>(c).currentTitle());
  });
  button->addTarget(ControlEventTouchUpOutside, [&](Control&) { events.push_back("outside"); });

  ASSERT_TRUE(driver.tap(button));
  // The action already sees the normal title, so the highlight must be dropped before the touch-up
  // event is sent.
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up 提交"}));  // released: no longer highlighted
  // Dragged far away before lifting: no action.
  events.clear();
  // The drag ends 200 points lower, far outside a button 40 points high.
  ASSERT_TRUE(driver.drag(*button, {0, 200}));
  EXPECT_EQ(events, (std::vector<std::string>{"down", "outside"}));

  button->setEnabled(false);
  events.clear();
  // A disabled button does not take the touch, so not even the touch-down event appears.
  EXPECT_FALSE(driver.tap(button));
  EXPECT_TRUE(events.empty());
  button->setEnabled(true);
  button->setSelected(true);
  EXPECT_EQ(button->state(), ControlStateSelected);
  EXPECT_EQ(button->currentTitle(), "提交");  // no selected title: the normal one
}

TEST_F(ControlsTest, TypingGoesToTheFieldThatHasTheFocus) {
  auto email = add(std::make_shared<TextField>(Rect{105, 0, 200, 44}));
  auto password = add(std::make_shared<TextField>(Rect{105, 44, 200, 44}));
  password->setSecureTextEntry(true);
  password->setPlaceholder("至少六位");
  EXPECT_TRUE(driver.hasText("至少六位"));
  EXPECT_FALSE(driver.typeText("nobody"));  // no field has the focus

  ASSERT_TRUE(driver.typeInto(*email, "me@example.com"));
  EXPECT_EQ(email->text(), "me@example.com");
  EXPECT_TRUE(window->isKeyboardVisible());
  ASSERT_TRUE(driver.typeInto(*password, "秘密123"));
  EXPECT_FALSE(email->isFirstResponder());
  // Two Chinese characters and three digits are five characters but nine UTF-8 bytes; the five
  // dots below show that characters are counted.
  EXPECT_EQ(password->text(), "秘密123");
  // What shows of a secure field is one dot per character, never the text.
  EXPECT_EQ(password->displayedText(), "\u25CF\u25CF\u25CF\u25CF\u25CF");
  EXPECT_FALSE(driver.showsText("秘密"));
  ASSERT_TRUE(driver.pressBackspace());
  EXPECT_EQ(password->text(), "秘密12");
}

// A delegate that vetoes long names and moves the focus on return.
class Form : public TextFieldDelegate {
 public:
  std::shared_ptr<TextField> next;
  std::vector<TextRange> ranges;
  bool textFieldShouldChangeCharacters(TextField& field, TextRange range, const std::string& replacement) override {
    ranges.push_back(range);
    // The length after the change is the old length minus the replaced part plus the new text,
    // with a limit of 4. Adding three characters to two gives 2 - 0 + 3 = 5 and is refused; an
    // emoji gives 2 - 0 + 2 = 4 and passes.
    return utf16Length(field.text()) - range.length + utf16Length(replacement) <= 4;
  }
  bool textFieldShouldReturn(TextField& field) override {
    if (next) next->becomeFirstResponder();
    return false;
  }
};

TEST_F(ControlsTest, TheFieldDelegateSeesUtf16RangesAndCanRefuseChanges) {
  auto name = add(std::make_shared<TextField>(Rect{0, 0, 200, 30}));
  auto city = add(std::make_shared<TextField>(Rect{0, 40, 200, 30}));
  auto form = std::make_shared<Form>();
  form->next = city;
  name->setDelegate(form);
  ASSERT_TRUE(driver.typeInto(*name, "妈妈"));
  EXPECT_FALSE(driver.typeText("和爸爸"));  // would be five characters
  EXPECT_EQ(name->text(), "妈妈");
  // Location 2 and length 0: an insertion at the end that replaces nothing. The delegate is asked
  // even though the change is then refused.
  EXPECT_EQ(form->ranges.back(), (TextRange{2, 0}));
  driver.typeText("😀");
  EXPECT_EQ(name->text(), "妈妈😀");  // one emoji is two UTF-16 units: four in all
  driver.pressBackspace();
  // Backspace removes both units of the emoji in one range, so no half of a surrogate pair is left
  // behind.
  EXPECT_EQ(form->ranges.back(), (TextRange{2, 2}));
  EXPECT_EQ(name->text(), "妈妈");
  ASSERT_TRUE(driver.pressReturn());
  EXPECT_TRUE(city->isFirstResponder());
}

TEST_F(ControlsTest, TheClearButtonShowsByItsModeAndEmptiesTheField) {
  auto field = add(std::make_shared<TextField>(Rect{0, 0, 200, 44}));
  field->setClearButtonMode(TextFieldViewMode::WhileEditing);
  field->setText("abc");
  // The field has text but no focus, so the button stays hidden in this mode.
  EXPECT_FALSE(field->isClearButtonVisible());
  ASSERT_TRUE(driver.tap(field));
  EXPECT_TRUE(field->isClearButtonVisible());
  // The driver taps at window coordinates, so the button's rectangle is converted before its
  // centre is taken.
  Rect clear = field->convertRect(field->clearButtonRect(), nullptr);
  ASSERT_TRUE(driver.tapAt({clear.x + clear.width / 2, clear.y + clear.height / 2}));
  EXPECT_EQ(field->text(), "");
  // Clearing the text does not end editing.
  EXPECT_TRUE(field->isFirstResponder());
  field->resignFirstResponder();
  EXPECT_FALSE(window->isKeyboardVisible());
}

TEST_F(ControlsTest, SegmentsChangeByTouchAndOnlyATouchSendsValueChanged) {
  auto gender = add(std::make_shared<SegmentedControl>(std::vector<std::string>{"男", "女"}, Rect{20, 8, 280, 44}));
  int changes = 0;
  gender->addTarget(ControlEventValueChanged, [&](Control&) { ++changes; });
  gender->setSelectedSegmentIndex(0);
  // A selection made from code changes the index without sending the event.
  EXPECT_EQ(changes, 0);
  Rect second = gender->convertRect(gender->rectForSegment(1), nullptr);
  ASSERT_TRUE(driver.tapAt({second.x + 10, second.y + 10}));
  EXPECT_EQ(gender->selectedSegmentIndex(), 1);
  EXPECT_EQ(changes, 1);
  ASSERT_TRUE(driver.tapAt({second.x + 10, second.y + 10}));
  EXPECT_EQ(changes, 1);  // the same segment again changes nothing
  // With two segments only 0 and 1 are valid; an index beyond them clears the selection.
  gender->setSelectedSegmentIndex(7);
  EXPECT_EQ(gender->selectedSegmentIndex(), SegmentedControl::kNoSegment);
}

TEST_F(ControlsTest, LabelsFitTheirTextOnOneLineOrWrappedAtTheirWidth) {
  auto label = add(std::make_shared<Label>(Rect{20, 10, 280, 20}));
  label->setFont(Font::named("Helvetica Neue", 16));
  label->setText("兼有气虚质、阳虚质。倾向痰湿质。兼有气虚质、阳虚质。倾向痰湿质。");
  // Measured with the default single line, where the width comes from the text and may exceed the
  // 280 offered.
  Size oneLine = label->sizeThatFits({280, 0});
  // Zero lifts the limit on lines, so the text wraps at the given width and grows in height.
  label->setNumberOfLines(0);
  Size wrapped = label->sizeThatFits({280, 0});
  EXPECT_GT(oneLine.width, 280);
  EXPECT_LE(wrapped.width, 280);
  // Half as high again as one line is more than rounding could explain, so there must be a second
  // line.
  EXPECT_GT(wrapped.height, oneLine.height * 1.5);
  label->sizeToFit();
  EXPECT_EQ(label->frame().size(), wrapped);
  EXPECT_TRUE(driver.showsText("倾向痰湿质"));
}


TEST_F(ControlsTest, ATextViewWrapsItsLinesAndKeepsTheInsertionPointInView) {
  auto view = add(std::make_shared<TextView>(Rect{10, 100, 100, 66}));
  const render::Font font = render::Font::systemFontOfSize(16);
  view->setFont(font);
  const double line = render::TextMeasurer::lineHeight(font);
  // Ink (black text) in the band of line `n` counted from the view's top.
  auto inkOnLine = [&](int n) {
    // A fresh surface of the view's own size, 100 by 66 at scale 1, so a point is a pixel and no
    // ink is left from an earlier call.
    render::test::PixelSurface pixels(100, 66, 1);
    view->draw(pixels.canvas());
    int ink = 0;
    // Two points are left out at the top and bottom of the band, so that strokes from neighbouring
    // lines are not counted. The check against 66 keeps the loop on the surface.
    for (double y = n * line + 2; y < (n + 1) * line - 2 && y < 66; ++y)
      for (double x = 0; x < 100; ++x) ink += pixels.at(x, y).near(0, 0, 0, 90) ? 1 : 0;
    return ink;
  };
  ASSERT_TRUE(driver.typeInto(*view, "一二三四五六七八九十"));  // 160 points: two lines of 100
  EXPECT_GT(inkOnLine(0), 0);
  EXPECT_GT(inkOnLine(1), 0);
  ASSERT_TRUE(driver.pressReturn());  // a new line, the focus stays
  EXPECT_TRUE(view->isFirstResponder());
  EXPECT_EQ(view->text(), "一二三四五六七八九十\n");
  // The new third line is still empty, so its band holds no ink.
  EXPECT_EQ(inkOnLine(2), 0);
  // Taller than the view: the lines at the insertion point show, the first goes up.
  ASSERT_TRUE(driver.typeText("甲\n乙"));
  EXPECT_GT(inkOnLine(2), 0) << "乙 on the last line that shows";
  // The four characters added next still fit on the line with the first: five at 16 points take 80
  // of the 100. No new line starts, so the ink in this same band must grow.
  const int lastLineOnly = inkOnLine(2);
  ASSERT_TRUE(driver.typeText("乙乙乙乙"));
  EXPECT_GT(inkOnLine(2), lastLineOnly);
}

}  // namespace
}  // namespace platform::ui
