/*
 * Moves one family member between its fields and its `relations` row. setupFromDB loads a row, and
 * saveToDB writes it back, choosing between updateDB and addToDB. These two and
 * removeCurrentRelation set has_local_change to "1", the mark detectUserLocalChange searches for.
 * Removal only turns status to "0", so the live-row filters pass the row over while the upload
 * still finds it.
 */
#include "account/Relations.h"

#include "account/LocalIdCounter.h"
#include "account/User.h"

namespace tavemo {

namespace {

// A column the row lacks leaves the field as it was, so a default such as tizhi "N" survives a
// partial row.
void copyColumn(const RowMap& row, const char* column, std::string& field) {
  auto it = row.find(column);
  if (it != row.end()) field = it->second;
}

// Keys of one member in the upload form; the member's birthday travels as "birthday".
const char* const kUploadColumns[] = {"rid",  "uid",    "name",     "birthday", "gender",
                                      "addtime", "status", "tizhi",  "mobile",   "diseases",
                                      "city", "province", "has_local_change"};

const std::string kNotChosen = "0";

}  // namespace

std::string Relations::beloved() const {
  // The setters for tizhi and diseases don't touch beloved_, so the rule is applied on reading.
  // With beloved "1", tizhi set to "N" and no diseases, this reads "0", and it stays "0" even if a
  // tizhi is set afterwards.
  if (!hasDiseases() && !hasTizhi()) beloved_ = kNotChosen;
  return beloved_;
}

// Set tizhi or diseases first: a choice made before either is present is stored as "0".
void Relations::setBeloved(const std::string& value) { beloved_ = (hasDiseases() || hasTizhi()) ? value : kNotChosen; }

bool Relations::hasDoneSetup() const { return !birthday_.empty() && birthday_ != "0"; }

bool Relations::hasTizhi() const { return !tizhi_.empty() && tizhi_ != "N"; }

bool Relations::hasDiseases() const { return !diseases_.empty() && diseases_ != "0" && diseases_ != ","; }

void Relations::setupFromDB(const RowMap& row) {
  if (row.empty()) return;
  copyColumn(row, "uid", uid_);
  copyColumn(row, "rid", rid_);
  copyColumn(row, "name", name_);
  copyColumn(row, "birthday", birthday_);
  copyColumn(row, "gender", gender_);
  copyColumn(row, "tizhi", tizhi_);
  copyColumn(row, "diseases", diseases_);
  copyColumn(row, "mobile", mobile_);
  copyColumn(row, "addtime", addtime_);
  copyColumn(row, "status", status_);
  copyColumn(row, "has_local_change", hasLocalChange_);
  copyColumn(row, "city", city_);
  copyColumn(row, "province", province_);
  // Last, so the rule sees the loaded type and diseases.
  auto it = row.find("beloved");
  if (it != row.end()) setBeloved(it->second);
}

std::int32_t Relations::addToDB() {
  // A fresh object has uid "0" but an empty rid, so it is the rid that must be given before the
  // insert.
  if (uid_.empty() || rid_.empty()) return -1;
  // The row starts marked and unchosen whatever hasLocalChange_ and beloved_ hold;
  // updateBelovedToDB can store a choice once the row exists.
  return dao::getInstance()->insertInto("relations", {{"uid", uid_},
                                                      {"rid", rid_},
                                                      {"name", name_},
                                                      {"birthday", birthday_},
                                                      {"gender", gender_},
                                                      {"addtime", addtime_},
                                                      {"status", status_},
                                                      {"tizhi", tizhi_},
                                                      {"mobile", mobile_},
                                                      {"diseases", diseases_},
                                                      {"city", city_},
                                                      {"province", province_},
                                                      {"has_local_change", "1"},
                                                      {"beloved", "0"}});
}

void Relations::updateDB(bool matchByName) {
  if (uid_.empty() || rid_.empty() || name_.empty()) return;
  // rid is not among the written columns, so a match by name keeps the stored row's rid. A rename
  // has to match by rid, because a match by name searches for the new name.
  ValueMap set{{"name", name_},         {"birthday", birthday_}, {"gender", gender_},
               {"addtime", addtime_},   {"status", status_},     {"tizhi", tizhi_},
               {"mobile", mobile_},     {"diseases", diseases_}, {"beloved", beloved()},
               {"city", city_},         {"province", province_}, {"has_local_change", "1"}};
  ValueMap where{{"uid", uid_}, {"status", "1"}};
  if (matchByName) where.emplace("name", name_);
  else where.emplace("rid", rid_);
  dao::getInstance()->update("relations", set, where);
}

void Relations::saveToDB(bool matchByName) {
  // Only a live row can be updated (updateDB matches status "1"); a removed row with the
  // same name must not swallow the save.
  ValueMap where{{"uid", uid_}, {"status", "1"}};
  // This filter has to stay the same as the one in updateDB, or the row found here would not be
  // the row updated there.
  if (matchByName) where.emplace("name", name_);
  else where.emplace("rid", rid_);
  if (!dao::getInstance()->selectFrom("relations", where).empty()) updateDB(matchByName);
  else addToDB();
}

void Relations::updateBelovedToDB() {
  std::string chosen = beloved();
  if (uid_.empty() || name_.empty() || chosen.empty()) return;
  // The upload mark is left alone, since beloved is not one of the columns in kUploadColumns.
  dao::getInstance()->update("relations", {{"beloved", chosen}}, {{"uid", uid_}, {"name", name_}, {"status", "1"}});
}

void Relations::removeCurrentRelation() {
  if (uid_.empty() || name_.empty() || status_.empty()) return;
  dao::getInstance()->update("relations", {{"status", "0"}, {"has_local_change", "1"}},
                             {{"uid", uid_}, {"name", name_}, {"status", "1"}});
}

std::string Relations::getNextRidCounter() { return LocalIdCounter::next("ridcounter"); }

// Excluding `rid` lets a member be saved again under its own name. An empty name or a failed query
// answers false.
bool Relations::hasDuplicateName(const std::string& name, const std::string& rid) {
  if (name.empty()) return false;
  auto rows = dao::getInstance()->executeQuery(
      "SELECT * FROM relations WHERE uid = ? and rid != ? and status = '1' and name = ?",
      {User::currentLogInID(), rid, name});
  return rows && !rows->empty();
}

bool Relations::detectUserLocalChange(std::map<std::string, RowMap>& userData, dao& db, const std::string& uid) {
  bool added = false;
  // Status is not filtered here, so that removals are uploaded too.
  for (const RowMap& row : db.selectFrom("relations", {{"uid", uid}})) {
    auto change = row.find("has_local_change");
    if (change == row.end() || change->second != "1") continue;
    RowMap member;
    for (const char* column : kUploadColumns) {
      auto it = row.find(column);
      // A missing column becomes "", which gives each collected member the same set of keys.
      member[column] = it == row.end() ? "" : it->second;
    }
    // std::move is only a cast until the assignment runs, so member["rid"] can still be read for
    // the key. If two marked rows share a rid, the later one replaces the earlier.
    userData[member["rid"]] = std::move(member);
    added = true;
  }
  return added;
}

}  // namespace tavemo
