#pragma once
// The record kinds an upload carries after the user's own row, in the order they are posted
// and acknowledged: the account's members and exams first, then the kinds the subsystems
// above add at start (the shopping list). Kept in the current environment, so a fresh one
// knows the account's own kinds only.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "common/Json.h"
#include "store/dao.h"

namespace tavemo {

struct UploadKind {
  // The rows of the account waiting for upload, keyed by their id; false when there are none.
  using Collect = bool (*)(std::map<std::string, RowMap>& userData, dao& db, const std::string& uid);
  // Applies the server's answer for this kind, in one transaction.
  using Acknowledge = void (*)(const Json& ack, dao& db, const std::string& uid);

  std::string field;  // the form field, and the key of the acknowledgement
  std::string table;  // the local table of its rows, by "uid" (an account deleted here clears it)
  Collect collect = nullptr;
  Acknowledge acknowledge = nullptr;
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

// Calls `apply(localId, entry)` for each entry of an acknowledgement whose mark the server
// did not keep.
template <class Apply>
void forEachCleared(const Json& ack, Apply apply) {
  if (!ack.is_object()) return;
  for (const auto& [localId, entry] : ack.items()) {
    if (!entry.is_object() || stringForKey(entry, "has_local_change") == "1") continue;
    apply(localId, entry);
  }
}

}  // namespace tavemo
