#pragma once
// The shopping list's store: day-by-day to-do rows of the signed-in user in `todo`.
// Rows are never removed: deletion is the `delete` mark. Every user edit marks the row
// for upload, so ticks, renames and deletions reach the server too.

#include <map>
#include <memory>
#include <string>

#include "account/UploadKinds.h"
#include "common/Json.h"
#include "store/dao.h"

namespace tavemo {

class Todo {
 public:
  Todo(const Todo&) = delete;
  Todo& operator=(const Todo&) = delete;

  static std::shared_ptr<Todo> getInstance();

  // Today's undeleted rows of the current user, in the store's order.
  Rows getTodayTodoList();
  // How many of today's rows are open, as decimal text.
  std::string getTodayUndoNum();
  // Every other day's undeleted rows, newest id first, grouped by day.
  std::map<std::string, Rows> getHistoryTodoList();

  // The insert's row id (0 when nothing was inserted).
  std::int32_t addNew(const std::string& name);
  std::int32_t addNew(const std::string& name, const std::string& categoryID, const std::string& itemID);

  // Writes the given columns (and the upload mark), then posts "refreshIconNum".
  void editTodoByID(const std::string& id, const ValueMap& edit);
  void check(const std::string& id);
  void unCheck(const std::string& id);
  void deleteTodoByID(const std::string& id);
  // Marks all of today's undeleted rows done; posts nothing.
  static void clearAll();

  // The user's marked rows keyed by id, each with the twelve upload entries.
  static bool detectUserLocalChange(std::map<std::string, RowMap>& userData, dao& db, const std::string& uid);
  // Clears the mark of every sent row the server's answer took over, in one transaction.
  static void acknowledgeUpload(const Json& ack, const KindRows& sent, dao& db, const std::string& uid);

 private:
  Todo() = default;
  static std::string today();
};

// Adds the shopping list to the upload as "todolist", after the account's own kinds. The app
// calls it at start; calling it again changes nothing.
void registerTodoUpload();

}  // namespace tavemo
