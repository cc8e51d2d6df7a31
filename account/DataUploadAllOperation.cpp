#include "account/DataUploadAllOperation.h"

#include "account/ServerRefusal.h"
#include "account/StepTransaction.h"
#include "account/SyncRefusals.h"
#include "account/UploadKinds.h"
#include "account/User.h"
#include "net/HiRequest.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/AppFolders.h"
#include "platform/http/HttpClient.h"

namespace tavemo {

namespace {

std::string appDatabasePath() { return (platform::AppFolders::current().documents / "tavemo.db").string(); }

// The collected maps are sorted already, so a sorted JSON object writes them in their own
// order, and finds its place for each key without scanning the others.
using SortedJson = nlohmann::json;

SortedJson objectOf(const RowMap& row) {
  SortedJson object = SortedJson::object();
  for (const auto& [key, value] : row) object.emplace(key, value);
  return object;
}

// Non-ASCII text stays UTF-8, and invalid bytes become U+FFFD. Without the replace handler one
// damaged string would make dump() throw, and main() would give up the whole upload.
std::string compactText(const SortedJson& value) {
  return value.dump(-1, ' ', false, SortedJson::error_handler_t::replace);
}

const std::string kFollow = "UPDATE exam SET rid = ? WHERE uid = ? AND rid = ?";

// An upload whose answer was lost, then a download, leaves the server's copy of a member beside
// the row under the device's own id; the next acknowledgement names them as one. The local row
// folds into that copy (its exams follow, an edit made since goes onto the copy, marked) when
// the copy is the member as sent: same name and state. Otherwise the server has matched another
// member, and the row keeps its id and its mark.
void foldIntoServerCopy(const KindRows& sent, const std::set<std::string>& unchanged, const std::string& localId,
                        const std::string& serverRid, dao& db, const std::string& uid) {
  auto was = sent.find(localId);
  if (was == sent.end()) return;
  auto field = [&](const char* key) {
    auto it = was->second.find(key);
    return it == was->second.end() ? std::string() : it->second;
  };
  auto copy = db.executeQuery("SELECT 1 FROM relations WHERE uid = ? AND rid = ? AND name = ? AND status = ?",
                              {uid, serverRid, field("name"), field("status").empty() ? "1" : field("status")});
  if (!copy || copy->empty()) return;
  if (!unchanged.contains(localId)) {
    static const std::string kCarryEdit =
        "UPDATE relations SET (name, birthday, gender, tizhi, diseases, mobile, status, beloved, has_local_change) ="
        " (SELECT name, birthday, gender, tizhi, diseases, mobile, status, beloved, '1' FROM relations"
        " WHERE uid = ? AND rid = ?) WHERE uid = ? AND rid = ?";
    if (!db.executeWithResult(kCarryEdit, {uid, localId, uid, serverRid})) return;
  }
  if (!db.executeWithResult(kFollow, {serverRid, uid, localId})) return;
  db.execute("DELETE FROM relations WHERE uid = ? AND rid = ?", {uid, localId});
}

}  // namespace

std::string uploadJsonText(const RowMap& row) { return compactText(objectOf(row)); }

// Each row sits under its map key, which comes back as the local id in the acknowledgement: an
// exam 1000 is written as {"1000":{"age":"30", ... ,"id":"1000", ...}}.
std::string uploadJsonText(const std::map<std::string, RowMap>& rows) {
  SortedJson object = SortedJson::object();
  for (const auto& [id, row] : rows) object.emplace(id, objectOf(row));
  return compactText(object);
}

DataUploadAllOperation::DataUploadAllOperation(std::string uid, std::string usecret, std::string databasePath)
    : uid_(std::move(uid)),
      usecret_(std::move(usecret)),
      baseDAO_(databasePath.empty() ? appDatabasePath() : std::move(databasePath)) {}

std::string DataUploadAllOperation::makeURL() const {
  HiRequest request;
  request.setUid(uid_);
  request.setUsecret(usecret_);
  request.setMethod("tavemo.userinfo.upload");
  request.makeURL();
  return request.url();
}

platform::http::FormFields DataUploadAllOperation::collectFields() {
  platform::http::FormFields fields;
  sent_ = {};
  sentRows_.clear();
  // Rows the server refused as they stand now are held back, each kind on its own.
  std::map<std::string, RowMap> user;
  if (User::detectUserLocalChange(user[uid_], baseDAO_, uid_)) SyncRefusals::holdBack("user", user, baseDAO_, uid_);
  else user.clear();
  sent_.user = !user.empty();
  if (sent_.user) fields.emplace_back("user", uploadJsonText(user.begin()->second));
  if (sent_.user) sentRows_["user"] = std::move(user);
  SentIds heldMembers;
  for (const UploadKind& kind : UploadKinds::current().all()) {
    userData_.clear();
    if (!kind.collect(userData_, baseDAO_, uid_)) continue;
    const bool exams = kind.field == "tizhi";
    SentIds held = SyncRefusals::holdBack(kind.field, userData_, baseDAO_, uid_,
                                          exams ? sent_.kinds["relations"] : SentIds{});
    if (kind.field == "relations") heldMembers = std::move(held);
    // A new result of a member held back waits with it, so that it never names an id the
    // server has not given.
    if (exams)
      std::erase_if(userData_, [&](const auto& entry) {
        auto rid = entry.second.find("rid");
        return rid != entry.second.end() && heldMembers.contains(rid->second);
      });
    if (userData_.empty()) continue;
    fields.emplace_back(kind.field, uploadJsonText(userData_));
    SentIds& ids = sent_.kinds[kind.field];
    for (const auto& [id, row] : userData_) ids.insert(ids.end(), id);
    sentRows_[kind.field] = std::move(userData_);
  }
  userData_.clear();
  return fields;
}

void DataUploadAllOperation::main() {
  try {
    // Cancellation is looked at only here; once past this line the run goes on through the post
    // and the acknowledgement.
    if (isCancelled()) return;
    platform::http::Request request(makeURL());
    request.cachePolicy = platform::http::CachePolicy::Off;
    platform::http::FormFields fields = collectFields();
    if (fields.empty()) return;
    platform::http::Outcome outcome = platform::http::HttpClient::shared().postFormSync(request, fields);
    if (outcome.error) requestFailed(*outcome.error);
    else requestFinished(outcome.response.body);
  } catch (const std::exception& e) {
    platform::Analytics::shared().logError("-1003", "DataUploadAllOperation ERROR", std::string(e.what()));
  } catch (...) {
    platform::Analytics::shared().logError("-1003", "DataUploadAllOperation ERROR", std::string("unknown exception"));
  }
}

void DataUploadAllOperation::requestFailed(const platform::http::Error&) {
  // Nothing is reported: the marks stay and the next run sends the rows again.
}

void DataUploadAllOperation::requestFinished(const std::string& body) {
  auto answer = parseJson(body);
  if (!answer || !answer->is_object()) {
    // An answer that cannot be read acknowledges nothing; the marks stay for the next run.
    platform::Analytics::shared().logError("-1003", "DataUploadAllOperation ERROR:unreadable answer");
    return;
  }
  if (stringForKey(*answer, "status") == "failure") {
    std::string message = stringForKey(*answer, "status_msg");
    // Refused as the account: signed out here, and the marked rows wait for the next sign-in.
    if (!ServerRefusal::signOutIfRefused(*answer, uid_, usecret_)) ServerRefusal::showAlert(message);
    platform::Analytics::shared().logError("-1003", "DataUploadAllOperation ERROR:" + message);
    return;
  }
  const Json* data = objectForKeyNotNull(*answer, "data");
  if (!data) return;
  applyAcknowledgement(*data, sent_, sentRows_, baseDAO_, uid_);
  // An older server answers no refusal list: whatever it did not acknowledge stays marked.
  const Json* refused = objectForKeyNotNull(*data, "refused");
  if (refused && SyncRefusals::record(*refused, sentRows_, baseDAO_, uid_) > 0)
    platform::Analytics::shared().logError("-1003", "DataUploadAllOperation REFUSED:" + jsonText(*refused));
}

void DataUploadAllOperation::applyAcknowledgement(const Json& data, const Sent& sent, const Rows& rows, dao& db,
                                                  const std::string& uid) {
  if (!data.is_object()) return;
  const Json none;
  auto part = [&](const char* key) -> const Json& {
    const Json* value = objectForKeyNotNull(data, key);
    return value ? *value : none;
  };
  const KindRows nothing;
  auto sentOf = [&](const std::string& field) -> const KindRows& {
    auto it = rows.find(field);
    return it == rows.end() ? nothing : it->second;
  };
  if (sent.user) {
    auto user = sentOf("user").find(uid);
    if (user != sentOf("user").end()) acknowledgeUser(part("user"), user->second, db, uid);
  }
  for (const UploadKind& kind : UploadKinds::current().all())
    if (sent.kinds.contains(kind.field)) kind.acknowledge(part(kind.field.c_str()), sentOf(kind.field), db, uid);
}

void DataUploadAllOperation::acknowledgeUser(const Json& ack, const RowMap& sent, dao& db, const std::string& uid) {
  // The entry holds the mark alone; nothing else of the user's row is taken from it.
  if (!clearedByServer(ack)) return;
  StepTransaction transaction(db);
  RowMap now;
  if (!User::detectUserLocalChange(now, db, uid) || now != sent) return;
  db.update("user", {{"has_local_change", "0"}}, {{"uid", uid}});
}

void DataUploadAllOperation::acknowledgeRelations(const Json& ack, const KindRows& sent, dao& db,
                                                  const std::string& uid) {
  // A row already holding the server's id is never overwritten: the member keeps its own id and
  // its mark, and goes again.
  static const std::string kRenumber =
      "UPDATE relations SET rid = ?, has_local_change = ? WHERE uid = ? AND rid = ? AND NOT EXISTS"
      " (SELECT 1 FROM relations AS other WHERE other.uid = ? AND other.rid = ? AND other.rid != ?) RETURNING rid";
  StepTransaction transaction(db);
  const std::set<std::string> unchanged = unchangedSince(sent, &Relations::detectUserLocalChange, db, uid);
  forEachCleared(ack, sent, [&](const std::string& localId, const Json& entry) {
    // Without the server's id there is nothing to take over; the row is sent again.
    std::string serverRid = stringForKey(entry, "rid");
    if (serverRid.empty()) return;
    auto renumbered = db.executeQuery(kRenumber, {serverRid, markAfterAcknowledgement(unchanged, localId), uid, localId,
                                                  uid, serverRid, localId});
    // Exams follow their member at once, so that no stop before the exam step leaves them
    // pointing at an id that is gone.
    if (renumbered && !renumbered->empty() && serverRid != localId) db.execute(kFollow, {serverRid, uid, localId});
    if (renumbered && renumbered->empty() && serverRid != localId)
      foldIntoServerCopy(sent, unchanged, localId, serverRid, db, uid);
  });
}


void DataUploadAllOperation::acknowledgeTizhi(const Json& ack, const KindRows& sent, dao& db,
                                              const std::string& uid) {
  static const std::string kExists = "SELECT 1 AS found FROM exam WHERE uid = ? AND id = ?";
  // A download after a lost acknowledgement may already hold the exam under the server's id;
  // the renumbered row takes the place of that copy instead of standing beside it.
  static const std::string kDropCopy = "DELETE FROM exam WHERE uid = ? AND id = ? AND has_local_change != '1'";
  static const std::string kRenumber = "UPDATE exam SET id = ?, rid = ?, has_local_change = ? WHERE uid = ? AND id = ?";
  static const std::string kRenumberKeepingRid = "UPDATE exam SET id = ?, has_local_change = ? WHERE uid = ? AND id = ?";
  StepTransaction transaction(db);
  // The member step has already moved the exams of a renumbered member to its server id.
  const std::set<std::string> unchanged = unchangedSince(sent, &ExamRow::detectUserLocalChange, db, uid, {"rid"});
  forEachCleared(ack, sent, [&](const std::string& localId, const Json& entry) {
    std::string serverId = stringForKey(entry, "id");
    if (serverId.empty()) return;
    auto local = db.executeQuery(kExists, {uid, localId});
    if (!local || local->empty()) return;
    if (serverId != localId) db.execute(kDropCopy, {uid, serverId});
    std::string rid = stringForKey(entry, "rid");
    const char* mark = markAfterAcknowledgement(unchanged, localId);
    if (rid.empty()) db.execute(kRenumberKeepingRid, {serverId, mark, uid, localId});
    else db.execute(kRenumber, {serverId, rid, mark, uid, localId});
  });
}

}  // namespace tavemo
