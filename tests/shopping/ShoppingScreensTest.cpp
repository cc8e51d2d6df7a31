// Today's shopping list, the add and rename screen and the history, driven as a person
// would use them, on the manual clock.

#include <fstream>

#include "account/SyncRefusals.h"
#include "account/User.h"
#include "common/Json.h"
#include "common/TextConventions.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/MessageComposeViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/ImageView.h"
#include "shopping/ShoppingCartAddItemViewController.h"
#include "shopping/ShoppingCartHistoryViewController.h"
#include "shopping/ShoppingCartMainViewController.h"
#include "shopping/Todo.h"
#include "tests/support/ScreenTest.h"

namespace tavemo {
namespace {

using namespace platform::ui;

class ShoppingScreensTest : public test::ScreenTest {
 protected:
  ShoppingScreensTest() : ScreenTest(Store::Migrated) {}
  // The user, the text message setting and the animator are shared between tests, so each test
  // starts by putting them into a known state. The clock starts at ten in the morning, well away
  // from midnight.
  void SetUp() override {
    ASSERT_TRUE(User::setCurrentUserID("7", false, "me@example.com"));
    MessageComposeViewController::setCanSendText(true);
    Animator::shared().reset();
    at("20130204 10:00");
  }
  // Withdraws the forced answer, which is static and would otherwise outlast this test.
  void TearDown() override { MessageComposeViewController::setCanSendText(std::nullopt); }

  // Local time "yyyyMMdd HH:mm".
  void at(const std::string& when) {
    // The positions are fixed, so hours and minutes need two digits each: "20130204 10:00" gives
    // the day from characters 0 to 7, then "10" at 9 and "00" at 12, which makes 10 * 60 + 0 = 600
    // minutes after the start of that day.
    auto day = parseDay(when.substr(0, 8));
    ASSERT_TRUE(day);
    env.clock().set(*day + std::chrono::minutes(std::stoi(when.substr(9, 2)) * 60 + std::stoi(when.substr(12, 2))));
  }
  // The list pushed over a first screen, as the main screen pushes it.
  void open() {
    list_ = std::make_shared<ShoppingCartMainViewController>();
    // The plain controller underneath gives the list something to be pushed over. The push is not
    // animated, and the half second after it lets pending work finish before a test looks at the
    // screen.
    nav_ = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    show(nav_);
    nav_->pushViewController(list_, false);
    driver.advance(0.5);
  }
  TableView& table() const { return *list_->tableView(); }
  // Finds only items made from a system item; the null result means that the toolbar does not
  // offer it.
  std::shared_ptr<View> toolbarItem(BarButtonSystemItem item) const {
    for (const auto& i : list_->toolBar()->items())
      if (i->systemItem() == item) return i->view(BarKind::Toolbar);
    return nullptr;
  }
  // The check-all item carries a picture and is found by its place instead, so it must stay the
  // last one in the toolbar.
  std::shared_ptr<View> checkAllItem() const { return list_->toolBar()->items().back()->view(BarKind::Toolbar); }
  // The screens' buttons sit in the shared navigation bar and can remain there faded out, so
  // finding one does not prove that it is showing; tests check its alpha for that.
  std::shared_ptr<View> barView(int tag) const { return nav_->navigationBar()->viewWithTag(tag); }
  // Null when some other kind of screen is on top, so callers assert on the result before using
  // it.
  std::shared_ptr<ShoppingCartAddItemViewController> itemScreen() const {
    return std::dynamic_pointer_cast<ShoppingCartAddItemViewController>(driver.visibleViewController());
  }
  // Through the add screen: the toolbar's add, the name typed, then the submit button or the return key.
  void addItem(const std::string& name, bool byReturnKey = false) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the first failure
    // reported is the one to read.
    ASSERT_TRUE(driver.tap(toolbarItem(BarButtonSystemItem::Add)));
    driver.advance(0.5);
    auto screen = itemScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "购物清单");
    ASSERT_TRUE(driver.typeText(name));  // the keyboard is already open on the field
    if (byReturnKey)
      ASSERT_TRUE(driver.pressReturn());
    else
      ASSERT_TRUE(driver.tap(barView(ShoppingCartAddItemViewController::kSubmitButtonTag)));
    driver.advance(0.5);
    ASSERT_EQ(driver.visibleViewController(), list_);
  }
  std::shared_ptr<TableViewCell> cell(int row) { return table().cellForRowAtIndexPath({0, row}); }
  // Takes the first button among the row's content subviews, so a button placed before the tick
  // would be picked up in its stead. A list reload may change the cells, which is why tests ask
  // again after one.
  std::shared_ptr<Button> tick(int row) {
    auto c = cell(row);
    if (!c) return nullptr;
    for (const auto& v : c->contentView()->subviews())
      if (auto b = std::dynamic_pointer_cast<Button>(v)) return b;
    return nullptr;
  }
  // The picture has to be the button's first subview, and the button must have at least one. A
  // first subview that is no ImageView, or has no image, gives an empty string.
  static std::string tickPicture(Button& button) {
    auto picture = std::dynamic_pointer_cast<ImageView>(button.subviews().front());
    return picture && picture->image() ? picture->image()->name() : "";
  }
  std::shared_ptr<Label> nameLabel(int row) {
    auto c = cell(row);
    if (!c) return nullptr;
    for (const auto& v : c->contentView()->subviews())
      if (auto l = std::dynamic_pointer_cast<Label>(v)) return l;
    return nullptr;
  }
  // A row without a cell or a label is left out, so a comparison with the expected names also
  // fails when a row is not drawn.
  std::vector<std::string> shownNames() {
    std::vector<std::string> names;
    for (int row = 0; row < table().numberOfRowsInSection(0); ++row)
      if (auto l = nameLabel(row)) names.push_back(l->text());
    return names;
  }
  // Reads the database and not the screen, so a test can tell a stored change from one that is
  // merely displayed. "(no row)" stands for no match as well as for several.
  static std::string stored(const std::string& id, const char* column) {
    Rows rows = dao::getInstance()->selectFrom("todo", {{"id", id}});
    return rows.size() == 1 ? rows.front()[column] : "(no row)";
  }
  // The id comes from the list's current order. Tests that delete or rename a row take its id
  // first, since row 0 may be another item afterwards.
  std::string idOf(int row) const { return list_->todayList().at(static_cast<std::size_t>(row)).at("id"); }
  // Each line of the outbox file is one JSON message. A line that does not parse is skipped, and a
  // file that cannot be opened gives an empty list.
  std::vector<std::string> outboxBodies() {
    std::vector<std::string> bodies;
    std::ifstream in(MessageComposeViewController::outboxFile());
    for (std::string line; std::getline(in, line);)
      if (auto j = parseJson(line)) bodies.push_back((*j)["body"].get<std::string>());
    return bodies;
  }

  // Both are null until open() has run.
  std::shared_ptr<ShoppingCartMainViewController> list_;
  std::shared_ptr<NavigationController> nav_;
};

TEST_F(ShoppingScreensTest, TheListIsSentAsOneMessageOfAllItemsEvenWhenAllAreDone) {
  open();
  EXPECT_EQ(nav_->navigationBar()->topItem()->title(), "购物清单");
  // Nothing to send yet: the explaining alert and no composer.
  ASSERT_TRUE(driver.tap(toolbarItem(BarButtonSystemItem::Compose)));
  ASSERT_TRUE(driver.currentAlert());
  EXPECT_EQ(driver.currentAlert()->title(), "发送购物清单");
  EXPECT_TRUE(driver.hasText("整理好购物清单后，你可以点这里以短信发送给别人。"));
  ASSERT_TRUE(driver.tapAlertButton("知道了"));
  EXPECT_EQ(driver.visibleViewController(), list_);

  addItem("土豆2斤");
  addItem("鸡蛋", true);
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"土豆2斤", "鸡蛋"}));

  // Marking everything goes through an action sheet first; cancelling it must leave the stored
  // status at "0".
  ASSERT_TRUE(driver.tap(checkAllItem()));
  ASSERT_TRUE(driver.currentActionSheet());
  ASSERT_TRUE(driver.tapSheetButton("取消"));
  EXPECT_EQ(stored(idOf(0), "status"), "0");
  ASSERT_TRUE(driver.tap(checkAllItem()));
  ASSERT_TRUE(driver.tapSheetButton("标记全部为完成"));
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(tickPicture(*tick(row)), "todo_checked.png") << row;
    EXPECT_EQ(nameLabel(row)->textColor(), Color::rgb(128, 128, 128)) << row;
    EXPECT_NE(cell(row)->backgroundColor(), Color::white()) << row;
    EXPECT_EQ(stored(idOf(row), "status"), "1") << row;
  }

  ASSERT_TRUE(driver.tap(toolbarItem(BarButtonSystemItem::Compose)));
  driver.advance(0.5);
  auto composer = std::dynamic_pointer_cast<MessageComposeViewController>(driver.visibleViewController());
  ASSERT_TRUE(composer);
  // Finished items are still part of the message: the heading, then the names in list order joined
  // by a full-width comma.
  EXPECT_EQ(composer->body(), "购物清单：土豆2斤，鸡蛋");
  EXPECT_TRUE(composer->recipients().empty());
  EXPECT_EQ(Application::shared().statusBarStyle(), StatusBarStyle::Default);
  // The person names a recipient (the cursor waits in that field) and sends.
  ASSERT_TRUE(driver.typeText("13800138000"));
  ASSERT_TRUE(driver.perform(composer->view(), "send"));
  driver.advance(0.5);
  ASSERT_TRUE(driver.currentAlert());
  EXPECT_EQ(driver.currentAlert()->title(), "短信发送成功");
  // Exactly one body in the outbox shows that the two items went out together and not as a message
  // each.
  EXPECT_EQ(outboxBodies(), (std::vector<std::string>{"购物清单：土豆2斤，鸡蛋"}));
  // The composer switched the status bar to the default style, so closing it has to bring the
  // black one back.
  EXPECT_EQ(Application::shared().statusBarStyle(), StatusBarStyle::BlackOpaque);
  ASSERT_TRUE(driver.tapAlertButton("知道了"));
  EXPECT_EQ(driver.visibleViewController(), list_);

  // A cancelled message says nothing.
  ASSERT_TRUE(driver.tap(toolbarItem(BarButtonSystemItem::Compose)));
  driver.advance(0.5);
  ASSERT_TRUE(driver.perform(driver.visibleViewController()->view(), "cancel"));
  driver.advance(0.5);
  EXPECT_FALSE(driver.currentAlert());
  EXPECT_EQ(driver.visibleViewController(), list_);
}

TEST_F(ShoppingScreensTest, WithoutTextMessagesTheToolbarOffersNoComposeItem) {
  // Overrides what SetUp() chose, and does so before open() creates the list whose toolbar is
  // checked.
  MessageComposeViewController::setCanSendText(false);
  open();
  const auto& items = list_->toolBar()->items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->systemItem(), BarButtonSystemItem::Add);
  EXPECT_TRUE(items[1]->isFlexibleSpace());
  EXPECT_EQ(items[2]->image()->name(), "check.png");
  // The toolbar covers 372 to 372 + 44 = 416, and the table ends at 373, so the two overlap by one
  // point.
  EXPECT_EQ(list_->toolBar()->frame(), (Rect{0, 372, 320, 44}));
  EXPECT_EQ(table().frame(), (Rect{0, 0, 320, 373}));
}

TEST_F(ShoppingScreensTest, ATickGrowsAndShrinksBackAndTheListReloadsATenthOfASecondLater) {
  open();
  addItem("葱");
  auto button = tick(0);
  ASSERT_TRUE(button);
  EXPECT_EQ(tickPicture(*button), "todo_normal.png");
  EXPECT_EQ(cell(0)->backgroundColor(), Color::white());
  // Opening the screens may have animated too; with the history emptied, last() below can only be
  // an animation started by the tick.
  Animator::shared().clearHistory();

  ASSERT_TRUE(driver.tap(button));
  // The status is stored at the tap itself, without waiting for the animation or the reload.
  EXPECT_EQ(stored(idOf(0), "status"), "1");
  EXPECT_EQ(list_->todayList()[0].at("status"), "1");
  EXPECT_EQ(tickPicture(*button), "todo_checked.png");
  auto picture = button->subviews().front();
  const Animation* shrink = Animator::shared().last();
  ASSERT_TRUE(shrink);
  const AnimatedChange* change = shrink->change(*picture, AnimatedProperty::Frame);
  ASSERT_TRUE(change);
  EXPECT_EQ(shrink->duration, 0.1);
  // The enlarged picture reaches 15 points past its resting frame on every side: 45 + 30 = 75 wide
  // and 44 + 30 = 74 high, starting at -15.
  EXPECT_EQ(change->fromFrame, (Rect{-15, -15, 75, 74}));
  EXPECT_EQ(change->toFrame, (Rect{0, 0, 45, 44}));
  // Until the reload the row keeps its open look.
  EXPECT_EQ(cell(0)->backgroundColor(), Color::white());
  // The shrink takes 0.1 seconds, and the row changes its look once that time has passed.
  driver.advance(0.1);
  EXPECT_NE(cell(0)->backgroundColor(), Color::white());
  EXPECT_EQ(nameLabel(0)->textColor(), Color::rgb(128, 128, 128));

  // Reopening is at once.
  ASSERT_TRUE(driver.tap(tick(0)));
  // Time is not advanced between the tap and these checks, so they would fail if reopening also
  // waited for a delayed reload.
  EXPECT_EQ(stored(idOf(0), "status"), "0");
  EXPECT_EQ(cell(0)->backgroundColor(), Color::white());
  EXPECT_EQ(tickPicture(*tick(0)), "todo_normal.png");
}

TEST_F(ShoppingScreensTest, RenamingToNothingIsRefusedAndKeepsTheOldName) {
  open();
  addItem("鸡蛋");
  const std::string id = idOf(0);
  ASSERT_TRUE(driver.tapRow(table(), {0, 0}));
  driver.advance(0.5);
  auto screen = itemScreen();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->title(), "修改条目");
  EXPECT_EQ(screen->todoID(), id);
  EXPECT_EQ(screen->textField()->text(), "鸡蛋");
  EXPECT_TRUE(driver.hasText("可修改条目名称，如：土豆2斤"));
  // The tapped row must not stay selected behind the rename screen.
  EXPECT_EQ(table().indexPathForSelectedRow(), std::nullopt);

  // Two presses empty the field because each removes a whole character, not one byte of its UTF-8
  // form.
  ASSERT_TRUE(driver.pressBackspace());
  ASSERT_TRUE(driver.pressBackspace());
  EXPECT_EQ(screen->textField()->text(), "");
  ASSERT_TRUE(driver.tap(barView(ShoppingCartAddItemViewController::kSubmitButtonTag)));
  ASSERT_TRUE(driver.currentAlert());
  EXPECT_EQ(driver.currentAlert()->title(), "请填写信息");
  ASSERT_TRUE(driver.tapAlertButton("好"));
  // The refusal leaves the person on the same screen with the row untouched, so a proper name can
  // be typed straight away.
  EXPECT_EQ(driver.visibleViewController(), screen);
  EXPECT_EQ(stored(id, "name"), "鸡蛋");

  ASSERT_TRUE(driver.typeText("土鸡蛋10个"));
  ASSERT_TRUE(driver.pressReturn());
  driver.advance(0.5);
  EXPECT_EQ(driver.visibleViewController(), list_);
  EXPECT_EQ(stored(id, "name"), "土鸡蛋10个");
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"土鸡蛋10个"}));
  // The add screen's buttons are faded out again, the list's own back button shows.
  EXPECT_EQ(barView(ShoppingCartAddItemViewController::kSubmitButtonTag)->alpha(), 0);
  EXPECT_EQ(barView(ShoppingCartMainViewController::kBackButtonTag)->alpha(), 1);

  // The add screen's back button stores nothing.
  ASSERT_TRUE(driver.tap(toolbarItem(BarButtonSystemItem::Add)));
  driver.advance(0.5);
  // The hint belongs to renaming; the same screen opened for a new item must not show it.
  EXPECT_FALSE(driver.hasText("可修改条目名称，如：土豆2斤"));
  ASSERT_TRUE(driver.typeText("白菜"));
  ASSERT_TRUE(driver.tap(barView(ShoppingCartAddItemViewController::kBackButtonTag)));
  driver.advance(0.5);
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"土鸡蛋10个"}));
}

TEST_F(ShoppingScreensTest, TheGuideShowsOnlyOverAnEmptyListAndASwipeDeletesSoftly) {
  open();
  ASSERT_TRUE(list_->readmeView());
  EXPECT_TRUE(driver.hasText("shopping_cart_readme.png"));
  EXPECT_EQ(list_->readmeView()->center(), (Point{160, 155}));
  addItem("葱");
  addItem("姜");
  EXPECT_FALSE(list_->readmeView());
  EXPECT_FALSE(driver.hasText("shopping_cart_readme.png"));

  const std::string id = idOf(0);
  ASSERT_TRUE(driver.swipeToDelete(table(), {0, 0}));
  ASSERT_TRUE(driver.tapDeleteConfirmation(table()));
  driver.advance(0.5);
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"姜"}));
  // The row is still found by its id after the deletion, only flagged, while the list and the
  // count of open items already leave it out.
  EXPECT_EQ(stored(id, "delete"), "1");
  EXPECT_EQ(Todo::getInstance()->getTodayUndoNum(), "1");
  ASSERT_TRUE(driver.swipeToDelete(table(), {0, 0}));
  ASSERT_TRUE(driver.tapDeleteConfirmation(table()));
  driver.advance(0.5);
  EXPECT_EQ(table().numberOfRowsInSection(0), 0);

  // Back on the empty list the guide returns, once.
  ASSERT_TRUE(driver.tap(toolbarItem(BarButtonSystemItem::Add)));
  driver.advance(0.5);
  ASSERT_TRUE(driver.tap(barView(ShoppingCartAddItemViewController::kBackButtonTag)));
  driver.advance(0.5);
  EXPECT_TRUE(driver.hasText("shopping_cart_readme.png"));
  // Counts the views, because hasText() would be just as content with two guides lying on top of
  // each other.
  EXPECT_EQ(driver.findAll<ImageView>([](const ImageView& v) {
                     return v.image() && v.image()->name() == "shopping_cart_readme.png";
                   }).size(),
            1u);
  addItem("蒜");
  EXPECT_FALSE(driver.hasText("shopping_cart_readme.png"));
}

TEST_F(ShoppingScreensTest, AnItemAddedBeforeMidnightIsInTheHistoryAfterIt) {
  at("20130202 12:00");
  Todo::getInstance()->addNew("米");
  at("20130204 23:59");
  open();
  addItem("土豆2斤");
  addItem("鸡蛋");
  ASSERT_TRUE(driver.tap(tick(1)));
  // Lets the tick's delayed reload happen before the clock jumps past midnight.
  driver.advance(0.2);

  at("20130205 00:01");
  ASSERT_TRUE(driver.tapText("历史记录"));
  driver.advance(0.5);
  auto history = std::dynamic_pointer_cast<ShoppingCartHistoryViewController>(driver.visibleViewController());
  ASSERT_TRUE(history);
  EXPECT_EQ(barView(ShoppingCartMainViewController::kBackButtonTag)->alpha(), 0);
  auto& days = *history->tableView();
  // Only days with items get a section: the 4th and the 2nd, with nothing for the 3rd in between.
  ASSERT_EQ(days.numberOfSections(), 2);
  // Newest day first, newest item first within the day.
  EXPECT_EQ(history->historyListInfo()[0].at("date"), "20130204");
  // The count covers open and finished items alike; one of these two was ticked.
  EXPECT_EQ(history->historyListInfo()[0].at("count"), "2");
  EXPECT_TRUE(driver.hasText("2013年02月04日"));
  EXPECT_TRUE(driver.hasText("2013年02月02日"));
  EXPECT_EQ(days.numberOfRowsInSection(0), 2);
  EXPECT_EQ(history->historyList().at("20130204")[0].at("name"), "鸡蛋");
  EXPECT_TRUE(driver.hasText("鸡蛋"));
  auto done = driver.findAll<ImageView>(
      [](const ImageView& v) { return v.image() && v.image()->name() == "todo_history_checked.png"; });
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0]->frame(), (Rect{6, 6, 33, 33}));
  // Text that is not a full eight-digit day comes back unchanged.
  EXPECT_EQ(ShoppingCartHistoryViewController::dayTitle("2013020"), "2013020");

  ASSERT_TRUE(driver.tap(barView(ShoppingCartHistoryViewController::kBackButtonTag)));
  driver.advance(0.5);
  EXPECT_EQ(driver.visibleViewController(), list_);
  // The list was opened on the 4th but now has to show the 5th, which has no items yet, so coming
  // back must read the day anew.
  EXPECT_EQ(table().numberOfRowsInSection(0), 0);
  EXPECT_TRUE(driver.hasText("shopping_cart_readme.png"));
}

TEST_F(ShoppingScreensTest, HugeAndOddNamesAreStoredAndShownAsTheyAre) {
  std::string huge;
  for (int i = 0; i < 1000; ++i) huge += "土豆2斤一二三";  // 10,000 characters
  // Quotes, an emoji and a piece of SQL: if the name were pasted into a statement, it would end
  // the string early. Reading back the identical text shows that it is handled as a plain value.
  const std::string odd = "O'Neil 的\"特价\"鸡蛋 🥚'); DROP TABLE todo; --";
  // Stored directly, since the add screen refuses names that are too long.
  Todo::getInstance()->addNew(huge);
  open();
  addItem(odd);
  EXPECT_EQ(stored(idOf(0), "name"), huge);
  EXPECT_EQ(stored(idOf(1), "name"), odd);
  EXPECT_EQ(shownNames(), (std::vector<std::string>{huge, odd}));
  EXPECT_TRUE(driver.hasText(odd));

  ASSERT_TRUE(driver.tap(toolbarItem(BarButtonSystemItem::Compose)));
  driver.advance(0.5);
  auto composer = std::dynamic_pointer_cast<MessageComposeViewController>(driver.visibleViewController());
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->body(), "购物清单：" + huge + "，" + odd);
  // Checks that drawing such long and unusual text succeeds; the picture itself is not compared
  // with anything.
  EXPECT_TRUE(driver.snapshot(env.root() / "odd.png", 1));
}

// The add screen keeps to the server's limits; a row the server refused all the same (one
// stored before the limits) shows "未同步", explains itself on a tap, and loses the mark once
// renamed.
TEST_F(ShoppingScreensTest, ItemsBeyondTheServersLimitsAreNotMadeAndARefusedOneIsMarkedUntilRenamed) {
  registerTodoUpload();
  open();
  ASSERT_TRUE(driver.tap(toolbarItem(BarButtonSystemItem::Add)));
  driver.advance(0.5);
  EXPECT_FALSE(driver.typeText("土豆\x1b[2J")) << "a control character is not typed in";
  // The whole input is rejected, including the harmless characters ahead of the escape character.
  EXPECT_EQ(itemScreen()->textField()->text(), "");
  // The field itself accepts the long text; the length is judged on submitting.
  ASSERT_TRUE(driver.typeText(std::string(101, 'x')));
  ASSERT_TRUE(driver.tap(barView(ShoppingCartAddItemViewController::kSubmitButtonTag)));
  ASSERT_TRUE(driver.currentAlert());
  EXPECT_EQ(driver.currentAlert()->title(), "购物项太长了，请写短一点");
  ASSERT_TRUE(driver.tapAlertButton("好"));
  ASSERT_TRUE(driver.tap(barView(ShoppingCartAddItemViewController::kBackButtonTag)));
  driver.advance(0.5);
  // Selects without a condition, so even a row flagged as deleted would show up here.
  EXPECT_TRUE(dao::getInstance()->selectFrom("todo").empty());

  const std::string id = std::to_string(Todo::getInstance()->addNew(std::string(101, 'y')));
  std::map<std::string, RowMap> collected;
  ASSERT_TRUE(Todo::detectUserLocalChange(collected, *dao::getInstance(), "7"));
  const Json refused = Json::array({Json{{"field", "todolist"}, {"id", id}, {"reason", "购物项太长了，请写短一点"}}});
  // The refusal names the row by id and is recorded together with the rows collected for upload,
  // under the same user "7" that SetUp() signed in. The result 1 means one refusal was recorded.
  ASSERT_EQ(SyncRefusals::record(refused, {{"todolist", collected}}, *dao::getInstance(), "7"), 1);
  // The row and its refusal were written without the screen taking part, so the list is told to
  // appear again in order to pick them up.
  list_->viewWillAppear(false);
  ASSERT_TRUE(driver.hasText("未同步"));
  ASSERT_TRUE(driver.tapText("未同步"));
  ASSERT_TRUE(driver.currentAlert());
  EXPECT_EQ(driver.currentAlert()->title(), "这一项没能同步：购物项太长了，请写短一点");
  ASSERT_TRUE(driver.tapAlertButton("知道了"));

  // A tap on the mark explains the refusal, whereas a tap on the row still opens the rename
  // screen.
  ASSERT_TRUE(driver.tapRow(table(), {0, 0}));
  driver.advance(0.5);
  ASSERT_TRUE(itemScreen());
  // The field opens with the old name in it, so it is cleared first; otherwise the new text would
  // join the 101 characters.
  ASSERT_TRUE(driver.perform(itemScreen()->textField(), "clear"));
  ASSERT_TRUE(driver.typeText("白菜"));
  ASSERT_TRUE(driver.tap(barView(ShoppingCartAddItemViewController::kSubmitButtonTag)));
  driver.advance(0.5);
  ASSERT_EQ(driver.visibleViewController(), list_);
  EXPECT_EQ(stored(id, "name"), "白菜");
  EXPECT_FALSE(driver.hasText("未同步"));
}

}  // namespace
}  // namespace tavemo
