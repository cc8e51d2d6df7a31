/*
 * Reads and edits the signed-in user's to-do rows through the shared dao and hands the changed
 * ones to the upload. Edits by id go through editTodoByID, which sets has_local_change; addNew and
 * clearAll set it themselves. detectUserLocalChange collects the marked rows, and
 * acknowledgeUpload later takes the mark off. Deleted rows are left out of the lists but not out
 * of the upload.
 */
#include "shopping/Todo.h"

#include <mutex>

#include "account/StepTransaction.h"
#include "account/UploadKinds.h"
#include "account/User.h"
#include "common/TextConventions.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NotificationCenter.h"

namespace tavemo {

namespace {


const char* const kUploadColumns[] = {"id",   "uid",  "name",        "status",  "addtime",          "delete",
                                      "note", "order", "date", "category_id", "item_id", "has_local_change"};

std::string column(const RowMap& row, const char* name) {
  auto it = row.find(name);
  return it == row.end() ? "" : it->second;
}

}  // namespace

std::shared_ptr<Todo> Todo::getInstance() {
  return platform::Environment::current().object<Todo>([] { return std::shared_ptr<Todo>(new Todo()); });
}

std::string Todo::today() { return dayText(platform::Clock::currentTime()); }

Rows Todo::getTodayTodoList() {
  return dao::getInstance()->selectFrom("todo", {{"uid", User::currentLogInID()}, {"date", today()}, {"delete", "0"}});
}

std::string Todo::getTodayUndoNum() {
  int open = 0;
  for (const RowMap& row : getTodayTodoList())
    if (column(row, "status") == "0") ++open;
  return decimalText(static_cast<std::int64_t>(open));
}

// Rows arrive by descending id and are appended, so each day keeps that order: ids 9 and 7 of one
// day stay 9, 7. The map sorts the days themselves as text, ascending. The test is != today, so a
// later date lands here too.
std::map<std::string, Rows> Todo::getHistoryTodoList() {
  auto rows = dao::getInstance()->executeQuery(
      "SELECT * FROM todo WHERE uid = ? AND date != ? AND `delete` = '0' ORDER BY id DESC",
      {User::currentLogInID(), today()});
  std::map<std::string, Rows> days;
  if (!rows) return days;
  for (RowMap& row : *rows) days[column(row, "date")].push_back(std::move(row));
  return days;
}

std::int32_t Todo::addNew(const std::string& name) { return addNew(name, {}, {}); }

std::int32_t Todo::addNew(const std::string& name, const std::string& categoryID, const std::string& itemID) {
  // One clock reading feeds both date and addtime, so they cannot disagree around midnight.
  auto now = platform::Clock::currentTime();
  ValueMap row{{"date", dayText(now)}, {"status", "0"},    {"addtime", timestampText(now)},
               {"name", name},          {"uid", User::currentLogInID()}, {"delete", "0"},
               {"has_local_change", "1"}};
  // If either id is given both are written, the other as an empty string; with neither, the
  // columns are left to the table's defaults.
  if (!categoryID.empty() || !itemID.empty()) {
    row.insert_or_assign("category_id", categoryID);
    row.insert_or_assign("item_id", itemID);
  }
  return dao::getInstance()->insertInto("todo", row);
}

void Todo::editTodoByID(const std::string& id, const ValueMap& edit) {
  ValueMap set = edit;
  // Assigned after the copy, so the mark is set even when the caller's edit carries another value
  // for it.
  set.insert_or_assign("has_local_change", "1");
  dao::getInstance()->update("todo", set, {{"id", id}});
  platform::NotificationCenter::defaultCenter().post("refreshIconNum");
}

void Todo::check(const std::string& id) { editTodoByID(id, {{"status", "1"}}); }
void Todo::unCheck(const std::string& id) { editTodoByID(id, {{"status", "0"}}); }
void Todo::deleteTodoByID(const std::string& id) { editTodoByID(id, {{"delete", "1"}}); }

// Rows already done match as well and are marked for upload again.
void Todo::clearAll() {
  dao::getInstance()->update("todo", {{"status", "1"}, {"has_local_change", "1"}},
                             {{"uid", User::currentLogInID()}, {"date", today()}, {"delete", "0"}});
}

bool Todo::detectUserLocalChange(std::map<std::string, RowMap>& userData, dao& db, const std::string& uid) {
  bool added = false;
  // There is no test on the delete column: a row deleted locally must still be sent.
  for (const RowMap& row : db.selectFrom("todo", {{"uid", uid}, {"has_local_change", "1"}})) {
    RowMap item;
    for (const char* name : kUploadColumns) item[name] = column(row, name);
    userData[column(row, "id")] = std::move(item);
    added = true;
  }
  return added;
}

void Todo::acknowledgeUpload(const Json& ack, const KindRows& sent, dao& db, const std::string& uid) {
  static const std::string kClear = "UPDATE todo SET has_local_change = '0' WHERE uid = ? AND id = ?";
  StepTransaction transaction(db);
  // Worked out before any mark is cleared, because the detection it is given selects only marked
  // rows.
  const std::set<std::string> unchanged = unchangedSince(sent, &Todo::detectUserLocalChange, db, uid);
  forEachCleared(ack, sent, [&](const std::string& localId, const Json&) {
    if (unchanged.contains(localId)) db.execute(kClear, {uid, localId});
  });
}

void registerTodoUpload() {
  UploadKinds::current().add(
      {"todolist", "todo", &Todo::detectUserLocalChange, &Todo::acknowledgeUpload, "id", "\"delete\" = '1'"});
}

}  // namespace tavemo
