#pragma once
// One upload of an account's local changes ("user", "relations", "tizhi", "todolist", each a
// JSON object text) applied to the server's tables, and the acknowledgement keyed by the ids
// the device sent. Applying the same upload again changes nothing more and answers the same
// ids: members are found again by their server id, by account, device and local id, or by
// account and name; exams and shopping items by account, device and local id. A form that is
// not what the app sends (malformed JSON, a key that is no id, a nested value) refuses the whole
// upload. An entry that breaks a rule (a missing field, an id or "uid" of another account, a
// text too long or holding a control character) is left out of the acknowledgement and named
// in its "refused" list, [{"field", "id", "reason"}], and every other entry is applied.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/Json.h"
#include "server/storage/ServerDatabase.h"

namespace tavemo::server {

class AccountUpload {
 public:
  AccountUpload(ServerDatabase& database, std::string uid, std::string device);

  // Reads the form's fields; false with error() when one is not what the app sends.
  bool read(const std::map<std::string, std::string>& form);
  // Applies what read() took in one transaction; false with error() and nothing changed.
  bool apply();

  const Json& acknowledgement() const { return ack_; }
  // Chinese text for "status_msg"; empty when the database itself failed.
  const std::string& error() const { return error_; }

 private:
  bool fail(const char* text);
  bool applyUser(const Json& entry);
  bool applyMember(const std::string& key, const Json& entry);
  bool applyExam(const std::string& key, const Json& entry);
  bool applyItem(const std::string& key, const Json& entry);
  // The checks every entry passes: its owner, and each value's length and characters.
  bool admit(const Json& entry);
  // Takes the reason fail() left as the entry's refusal; false when there is none (a
  // database failure, which fails the whole upload).
  bool refuse(const std::string& field, const std::string& key);
  std::optional<std::string> memberRid(const Json& entry);
  std::optional<std::vector<std::string>> applyOrder(const std::string& field, const Json& entries);

  ServerDatabase& db_;
  std::string uid_;
  std::string device_;
  std::map<std::string, Json> fields_;        // form field → parsed object
  std::map<std::string, std::string> rids_;  // the device's member id → the server's
  std::set<std::string> refusedMembers_;      // the device's ids of members refused here
  Json refused_ = Json::array();
  Json ack_ = Json::object();
  std::string error_;
};

}  // namespace tavemo::server
