#pragma once
// One background upload: collects the account's marked rows (the user, then every kind of
// UploadKinds: members, exams and what the app adds), posts them as one signed form, and
// applies the server's acknowledgement through its own database object. A server "failure"
// leaves every mark in place for the next run; its text is shown (ServerRefusal), and a
// refusal of the account's sign-in signs the device out. Entries the server refused one by
// one are kept by SyncRefusals and held back while they stay as they were.

#include <string>

#include "account/UploadKinds.h"
#include "common/Json.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/http/FormEncoding.h"
#include "platform/http/Response.h"
#include "store/dao.h"

namespace tavemo {

class DataUploadAllOperation : public platform::Operation {
 public:
  // The database is the app's own unless a path is given.
  DataUploadAllOperation(std::string uid, std::string usecret, std::string databasePath = {});

  void main() override;
  // The one-time URL of "tavemo.userinfo.upload", signed as the account.
  std::string makeURL() const;
  // The form fields of the marked rows: "user", then the upload kinds in their order
  // (relations, tizhi, todolist); empty when nothing is marked.
  platform::http::FormFields collectFields();
  void requestFinished(const std::string& body);
  void requestFailed(const platform::http::Error& error);

  // What one upload sent: the user's row or not, and the ids of each kind's rows by field.
  struct Sent {
    bool user = false;
    std::map<std::string, SentIds> kinds;
  };
  // The rows one upload sent, by field ("user" keyed by the uid) and id.
  using Rows = std::map<std::string, KindRows>;

  // The account's acknowledgement updates, each in one transaction; the upload applies the
  // user's first (only when the user's row was sent), then each kind's in the kinds' order.
  // A row edited since it was collected takes the server's ids but keeps its mark.
  static void acknowledgeUser(const Json& ack, const RowMap& sent, dao& db, const std::string& uid);
  static void acknowledgeRelations(const Json& ack, const KindRows& sent, dao& db, const std::string& uid);
  static void acknowledgeTizhi(const Json& ack, const KindRows& sent, dao& db, const std::string& uid);
  static void applyAcknowledgement(const Json& data, const Sent& sent, const Rows& rows, dao& db,
                                   const std::string& uid);

  const std::string& uid() const { return uid_; }
  // What the last collectFields gathered, for an acknowledgement applied by hand.
  const Sent& sent() const { return sent_; }
  const Rows& sentRows() const { return sentRows_; }

 private:
  std::string uid_;
  std::string usecret_;
  std::map<std::string, RowMap> userData_;
  Sent sent_;  // filled by collectFields, read by the acknowledgement
  Rows sentRows_;  // what was sent, as it was sent: for the acknowledgement and the refusals
  dao baseDAO_;
};

// Compact JSON text of the collected rows as the upload posts it.
std::string uploadJsonText(const RowMap& row);
std::string uploadJsonText(const std::map<std::string, RowMap>& rows);

}  // namespace tavemo
