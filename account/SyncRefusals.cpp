/*
 * Remembers which rows the server refused by storing each reason with the text that was sent, then
 * comparing that text with the row's present text. record fills the table from an upload's answer,
 * holdBack uses it to thin out a later upload, and standing supplies the reasons to show. No flag
 * on the row is needed, because an edit that alters its upload text ends the refusal.
 */
#include "account/SyncRefusals.h"

#include "account/DataUploadAllOperation.h"
#include "account/StepTransaction.h"
#include "account/User.h"

namespace tavemo {

namespace {

// The key allows one refusal per row, so a newer one replaces the older, while equal ids in
// different fields or accounts stay apart.
const std::string kTable =
    "CREATE TABLE IF NOT EXISTS sync_refusal (uid TEXT NOT NULL, field TEXT NOT NULL, id TEXT NOT NULL, "
    "reason TEXT NOT NULL, sent TEXT NOT NULL, PRIMARY KEY (uid, field, id))";

bool ensureTable(dao& db) { return db.executeWithResult(kTable); }

std::string text(const RowMap& row, const char* key) {
  auto it = row.find(key);
  return it == row.end() ? std::string() : it->second;
}

// The refusals of one field: id → (reason, the text that was sent).
std::map<std::string, std::pair<std::string, std::string>> stored(const std::string& field, dao& db,
                                                                  const std::string& uid) {
  std::map<std::string, std::pair<std::string, std::string>> out;
  // If the table can't be made or read, the result is empty, so holdBack holds nothing and the
  // rows go up.
  if (!ensureTable(db)) return out;
  auto rows = db.executeQuery("SELECT id, reason, sent FROM sync_refusal WHERE uid = ? AND field = ?", {uid, field});
  if (!rows) return out;
  for (const RowMap& row : *rows) out[text(row, "id")] = {text(row, "reason"), text(row, "sent")};
  return out;
}

// The marked rows of a field now, as the upload would collect them.
std::map<std::string, RowMap> collected(const std::string& field, dao& db, const std::string& uid) {
  std::map<std::string, RowMap> rows;
  // The user's own row is not among UploadKinds, so it is collected apart, as a single entry keyed
  // by the uid.
  if (field == "user") {
    RowMap user;
    if (User::detectUserLocalChange(user, db, uid)) rows[uid] = std::move(user);
    return rows;
  }
  for (const UploadKind& kind : UploadKinds::current().all())
    if (kind.field == field) kind.collect(rows, db, uid);
  return rows;
}

}  // namespace

SentIds SyncRefusals::holdBack(const std::string& field, std::map<std::string, RowMap>& rows, dao& db,
                               const std::string& uid, const SentIds& membersSent) {
  SentIds held;
  for (const auto& [id, refusal] : stored(field, db, uid)) {
    auto row = rows.find(id);
    // For example, an exam refused with rid "3" is held while its text is the same, but once "3"
    // is in membersSent its refusal is forgotten and it stays in `rows`.
    const bool unchanged = row != rows.end() && uploadJsonText(row->second) == refusal.second &&
                           !membersSent.contains(text(row->second, "rid"));
    if (unchanged) {
      rows.erase(row);
      held.insert(id);
    } else {
      // This also clears the refusal of a row that is no longer collected at all, such as one
      // whose mark is gone.
      db.execute("DELETE FROM sync_refusal WHERE uid = ? AND field = ? AND id = ?", {uid, field, id});
    }
  }
  return held;
}

int SyncRefusals::record(const Json& refused, const SentRows& sent, dao& db, const std::string& uid) {
  if (!refused.is_array() || refused.empty() || !ensureTable(db)) return 0;
  const auto kinds = UploadKinds::current().all();
  int taken = 0;
  // The destructor commits on return, so the drops and refusals of one answer are written
  // together.
  StepTransaction transaction(db);
  for (const Json& entry : refused) {
    const std::string field = stringForKey(entry, "field");
    const std::string id = stringForKey(entry, "id");
    const std::string reason = stringForKey(entry, "reason");
    auto rows = sent.find(field);
    if (rows == sent.end()) continue;
    auto row = rows->second.find(id);
    if (row == rows->second.end()) continue;  // not a row this upload sent
    ++taken;
    // A row the person deleted is dropped: nothing of it is left to show or to send.
    bool dropped = false;
    for (const UploadKind& kind : kinds) {
      if (kind.field != field || kind.removed.empty()) continue;
      // The `removed` condition is tested on the row as it is now, so a member deleted while the
      // upload was under way is dropped, and a live one matches nothing. RETURNING gives back a
      // row only if something was deleted. Table and column names can't be bound as parameters, so
      // they come from the UploadKind.
      auto gone = db.executeQuery("DELETE FROM `" + kind.table + "` WHERE uid = ? AND `" + kind.idColumn + "` = ? AND " +
                                      kind.removed + " RETURNING uid",
                                  {uid, id});
      dropped = gone && !gone->empty();
    }
    if (dropped) continue;
    // The text stored is what was sent, not what the row holds now. An edit made during the upload
    // therefore already differs, and the next holdBack lets the row go.
    db.execute("INSERT OR REPLACE INTO sync_refusal (uid, field, id, reason, sent) VALUES (?, ?, ?, ?, ?)",
               {uid, field, id, reason.empty() ? std::string("服务器没有接受这一项") : reason,
                uploadJsonText(row->second)});
  }
  return taken;
}

std::map<std::string, SyncRefusals::Standing> SyncRefusals::standing(const std::string& field, dao& db,
                                                                     const std::string& uid) {
  std::map<std::string, Standing> out;
  auto refusals = stored(field, db, uid);
  // Without refusals there is nothing to compare, which spares collecting the rows.
  if (refusals.empty()) return out;
  for (auto& [id, row] : collected(field, db, uid)) {
    auto refusal = refusals.find(id);
    // In the stored pair, `first` is the reason and `second` the sent text. Unlike holdBack, this
    // deletes no outdated refusals.
    if (refusal != refusals.end() && uploadJsonText(row) == refusal->second.second)
      out[id] = Standing{refusal->second.first, std::move(row)};
  }
  return out;
}

std::map<std::string, std::string> SyncRefusals::reasons(const std::string& field, dao& db, const std::string& uid) {
  std::map<std::string, std::string> out;
  for (const auto& [id, refusal] : standing(field, db, uid)) out[id] = refusal.reason;
  return out;
}

std::map<std::string, std::string> SyncRefusals::reasonsByPerson(dao& db, const std::string& uid) {
  std::map<std::string, std::string> out;
  // Later loops overwrite earlier ones, so a refusal of the member's own row wins over one of an
  // exam. Between two exams of one person the last id in text order wins: "9" comes after "10".
  for (const auto& [id, refusal] : standing("tizhi", db, uid)) out[text(refusal.row, "rid")] = refusal.reason;
  for (const auto& [id, refusal] : standing("relations", db, uid)) out[id] = refusal.reason;
  for (const auto& [id, refusal] : standing("user", db, uid)) out["-1"] = refusal.reason;
  return out;
}

bool SyncRefusals::forgetAccount(dao& db, const std::string& uid) {
  // Making the table first lets the delete succeed in a database that has never stored a refusal.
  return ensureTable(db) && db.executeWithResult("DELETE FROM sync_refusal WHERE uid = ?", {uid});
}

std::string SyncRefusals::explanation(const std::string& reason) { return "这一项没能同步：" + reason; }

}  // namespace tavemo
