#pragma once
// The record kinds an upload carries after the user's own row, in the order they are posted
// and acknowledged: the account's members and exams first, then the kinds the subsystems
// above add at start (the shopping list). Kept in the current environment, so a fresh one
// knows the account's own kinds only.

#include <initializer_list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "common/Json.h"
#include "store/dao.h"

namespace tavemo {

// The ids of the rows of one kind that an upload sent.
using SentIds = std::set<std::string>;
// The rows of one kind that an upload sent, by id, as they were sent.
using KindRows = std::map<std::string, RowMap>;

struct UploadKind {
  // The rows of the account waiting for upload, keyed by their id; false when there are none.
  using Collect = bool (*)(std::map<std::string, RowMap>& userData, dao& db, const std::string& uid);
  // Applies the server's answer for this kind to the rows the upload sent, in one transaction.
  using Acknowledge = void (*)(const Json& ack, const KindRows& sent, dao& db, const std::string& uid);

  std::string field;  // the form field, and the key of the acknowledgement
  std::string table;  // the local table of its rows, by "uid" (an account deleted here clears it)
  Collect collect = nullptr;
  Acknowledge acknowledge = nullptr;
  std::string idColumn = "id";  // the column of the ids the upload keys its rows by
  // The condition that holds for a row the person deleted (a row the server refused is then
  // dropped); empty for a kind whose rows are never deleted.
  std::string removed;
};

class UploadKinds {
 public:
  UploadKinds();

  static UploadKinds& current();

  // Appends a kind; one of a field already known takes that kind's place instead.
  void add(UploadKind kind);
  std::vector<UploadKind> all() const;

 private:
  mutable std::mutex mutex_;
  std::vector<UploadKind> kinds_;
};

// Whether an acknowledgement entry clears its row's mark: only an explicit "0" does, so a
// missing, empty or odd mark keeps the row for the next upload.
inline bool clearedByServer(const Json& entry) {
  const Json* mark = objectForKeyNotNull(entry, "has_local_change");
  return mark && mark->is_string() && mark->get_ref<const std::string&>() == "0";
}

// The ids of `sent` whose rows `collect` still gives as they were sent, `ignored` columns
// aside (those an earlier acknowledgement step rewrites itself). Called inside the
// acknowledgement's transaction, so an edit made while the upload was in flight keeps its
// mark and goes with the next run.
template <class Collect>
std::set<std::string> unchangedSince(const KindRows& sent, Collect collect, dao& db, const std::string& uid,
                                     std::initializer_list<const char*> ignored = {}) {
  std::map<std::string, RowMap> now;
  std::set<std::string> same;
  if (!collect(now, db, uid)) return same;
  auto without = [&](RowMap row) {
    for (const char* column : ignored) row.erase(column);
    return row;
  };
  for (const auto& [id, row] : sent)
    if (auto it = now.find(id); it != now.end() && without(it->second) == without(row)) same.insert(id);
  return same;
}

// The mark a sent row keeps once the server has its values: cleared only when unchanged.
inline const char* markAfterAcknowledgement(const std::set<std::string>& unchanged, const std::string& id) {
  return unchanged.contains(id) ? "0" : "1";
}

// Calls `apply(localId, entry)` for each entry of an acknowledgement that names a row the
// upload sent and clears its mark; any other entry acknowledges nothing.
template <class Sent, class Apply>
void forEachCleared(const Json& ack, const Sent& sent, Apply apply) {
  if (!ack.is_object()) return;
  for (const auto& [localId, entry] : ack.items()) {
    if (!clearedByServer(entry) || !sent.contains(localId)) continue;
    apply(localId, entry);
  }
}

}  // namespace tavemo
