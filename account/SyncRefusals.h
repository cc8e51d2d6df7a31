#pragma once
// The entries the server would not take, kept on the device. An upload's answer may name
// entries it refused, [{"field", "id", "reason"}] under "refused"; the other entries are
// acknowledged as always. A refused row that the person has deleted is dropped here; a live
// one keeps its mark, is held back from later uploads while it stays as it was sent (so the
// refusal is met once, not at every launch), and its row shows "未同步" with the reason. Any
// change to the row (an edit, a download) lets it go up again. Refusals live in their own
// table, made when first needed, so databases of every schema version take them.

#include <map>
#include <string>

#include "account/UploadKinds.h"
#include "common/Json.h"
#include "store/dao.h"

namespace tavemo {

// The rows one upload sent, by field ("user" keyed by the uid) and id.
using SentRows = std::map<std::string, std::map<std::string, RowMap>>;

class SyncRefusals {
 public:
  // Takes out of `rows` (the collected rows of `field`) each one refused before and unchanged
  // since, and forgets the refusals of rows that changed; answers the ids held back. An exam
  // whose member goes up in this upload (`membersSent`) goes up with it.
  static SentIds holdBack(const std::string& field, std::map<std::string, RowMap>& rows, dao& db,
                       const std::string& uid, const SentIds& membersSent = {});
  // Keeps the answer's refusals of rows the upload sent; answers how many it took.
  static int record(const Json& refused, const SentRows& sent, dao& db, const std::string& uid);
  // The reasons for the rows of `field` that stand refused now (refused and unchanged), by
  // id, each with its collected row.
  struct Standing {
    std::string reason;
    RowMap row;
  };
  static std::map<std::string, Standing> standing(const std::string& field, dao& db, const std::string& uid);
  // The reasons of `field` by id, for rows that stand refused.
  static std::map<std::string, std::string> reasons(const std::string& field, dao& db, const std::string& uid);
  // The reasons by person, for a person's row (the member's rid, "-1" for the user) or a
  // result of the person that stands refused.
  static std::map<std::string, std::string> reasonsByPerson(dao& db, const std::string& uid);
  // Forgets the account's refusals (its data is erased from the device).
  static bool forgetAccount(dao& db, const std::string& uid);
  // The alert's text for a row that stands refused.
  static std::string explanation(const std::string& reason);
};

}  // namespace tavemo
