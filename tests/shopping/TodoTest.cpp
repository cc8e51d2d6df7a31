#include "shopping/Todo.h"

#include <gtest/gtest.h>

#include "account/User.h"
#include "common/TextConventions.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TestSupport.h"

using namespace tavemo;

namespace {

class TodoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dao::getInstance()->DBVersionUpdateTo("2");
    ASSERT_TRUE(User::setCurrentUserID("7", false, "me@example.com"));
    at("20130204 23:59");
    refreshes_ = platform::NotificationCenter::defaultCenter().addObserver(
        "refreshIconNum", [this](const platform::Notification&) { ++refreshCount_; });
  }
  // Local time "yyyyMMdd HH:mm".
  void at(const std::string& when) {
    // For "20130204 23:59", characters 0-7 are the day, 9-10 the hour and 12-13 the minute, giving
    // midnight plus 1439 minutes. A failed ASSERT leaves only this helper, not the calling test.
    auto day = parseDay(when.substr(0, 8));
    ASSERT_TRUE(day);
    int minutes = std::stoi(when.substr(9, 2)) * 60 + std::stoi(when.substr(12, 2));
    env.clock().set(*day + std::chrono::minutes(minutes));
  }
  static std::string idOf(std::int32_t id) { return std::to_string(id); }
  static RowMap row(const std::string& id) {
    Rows rows = dao::getInstance()->selectFrom("todo", {{"id", id}});
    // A missing id gives an empty map, so row(id)["status"] reads as "" and the comparison fails
    // instead of throwing.
    return rows.empty() ? RowMap{} : rows.front();
  }
  static std::vector<std::string> names(const Rows& rows) {
    std::vector<std::string> out;
    for (const RowMap& r : rows) out.push_back(r.at("name"));
    return out;
  }

  // Declared first so that it is destroyed last, after the observation below.
  test::TestEnvironment env;
  std::shared_ptr<platform::Observation> refreshes_;
  int refreshCount_ = 0;
};

TEST_F(TodoTest, ListBelongsToTheDayItWasAddedOn) {
  auto todo = Todo::getInstance();
  EXPECT_EQ(todo, Todo::getInstance());
  std::string potato = idOf(todo->addNew("土豆2斤"));
  std::string fish = idOf(todo->addNew("鲫鱼", "3", "88"));
  RowMap added = row(fish);
  EXPECT_EQ(added["date"], "20130204");
  EXPECT_EQ(added["category_id"], "3");
  EXPECT_EQ(added["item_id"], "88");
  EXPECT_EQ(added["has_local_change"], "1");
  EXPECT_EQ(todo->getTodayUndoNum(), "2");

  // Two minutes on, but past midnight. The potato is checked off on the 5th and must still stay in
  // the list of the 4th.
  at("20130205 00:01");
  todo->check(potato);
  EXPECT_TRUE(todo->getTodayTodoList().empty());
  EXPECT_EQ(todo->getTodayUndoNum(), "0");
  todo->addNew("鸡蛋");
  auto history = todo->getHistoryTodoList();
  ASSERT_EQ(history.size(), 1u);
  // The later addition is expected first, so index 1 is the potato that was checked.
  EXPECT_EQ(names(history["20130204"]), (std::vector<std::string>{"鲫鱼", "土豆2斤"}));
  EXPECT_EQ(history["20130204"][1]["status"], "1");
  EXPECT_EQ(names(todo->getTodayTodoList()), (std::vector<std::string>{"鸡蛋"}));
}

TEST_F(TodoTest, EveryEditIsMarkedForUploadAndDeletedItemsDisappear) {
  auto todo = Todo::getInstance();
  std::string a = idOf(todo->addNew("葱")), b = idOf(todo->addNew("姜")), c = idOf(todo->addNew("蒜"));
  dao::getInstance()->execute("UPDATE todo SET has_local_change = '0'");

  todo->check(a);
  todo->editTodoByID(b, {{"name", "生姜"}});
  todo->deleteTodoByID(c);
  // The total also covers the three addNew calls above.
  EXPECT_EQ(refreshCount_, 3);
  // The deleted row is still stored and marked, although the list below leaves it out.
  for (const std::string& id : {a, b, c}) EXPECT_EQ(row(id)["has_local_change"], "1") << id;
  EXPECT_EQ(row(b)["name"], "生姜");
  EXPECT_EQ(names(todo->getTodayTodoList()), (std::vector<std::string>{"葱", "生姜"}));
  EXPECT_EQ(todo->getTodayUndoNum(), "1");

  dao::getInstance()->execute("UPDATE todo SET has_local_change = '0'");
  todo->unCheck(a);
  EXPECT_EQ(row(a)["status"], "0");
  Todo::clearAll();
  // The one extra post is from unCheck.
  EXPECT_EQ(refreshCount_, 4);  // clearAll posts nothing
  for (const RowMap& r : todo->getTodayTodoList()) {
    EXPECT_EQ(r.at("status"), "1");
    EXPECT_EQ(r.at("has_local_change"), "1");
  }
  EXPECT_EQ(row(c)["status"], "0");  // the deleted one stays as it was
  at("20130206 09:00");
  EXPECT_EQ(todo->getHistoryTodoList()["20130204"].size(), 2u);
}

TEST_F(TodoTest, UploadCollectionTakesOnlyMarkedRowsOfTheUser) {
  auto todo = Todo::getInstance();
  std::string mine = idOf(todo->addNew("葱"));
  dao::getInstance()->insertInto("todo", {{"uid", "8"}, {"name", "别人的"}, {"has_local_change", "1"}});
  std::map<std::string, RowMap> collected;
  // The row of user 8 is marked too, so only the uid keeps it out.
  ASSERT_TRUE(Todo::detectUserLocalChange(collected, *dao::getInstance(), "7"));
  ASSERT_EQ(collected.size(), 1u);
  const RowMap& item = collected[mine];
  EXPECT_EQ(item.size(), 12u);
  EXPECT_EQ(item.at("name"), "葱");
  EXPECT_EQ(item.at("delete"), "0");

  dao::getInstance()->execute("UPDATE todo SET has_local_change = '0'");
  std::map<std::string, RowMap> untouched{{"x", {{"k", "v"}}}};
  EXPECT_FALSE(Todo::detectUserLocalChange(untouched, *dao::getInstance(), "7"));
  // With nothing to upload, the caller's map keeps what it held.
  EXPECT_EQ(untouched.size(), 1u);
}

}  // namespace
