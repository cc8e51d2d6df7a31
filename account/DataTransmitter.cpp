/*
 * Sends the account's requests, writes the answers into the local database and tells the delegate
 * how it went. The start methods for requests record their method and go through send;
 * requestFinished then routes the answer by method to the reset screen's report, to
 * applyAccountChange or to mergeAnswer, whose steps read the held answer. startUpload takes its
 * own path and blocks until its operation is over. The mutex guards the state, method, data, call
 * and delegate, and is released before the delegate is called, so a delegate may start the next
 * exchange.
 */
#include "account/DataTransmitter.h"

#include "account/DataUploadAllOperation.h"
#include "account/ServerRefusal.h"
#include "account/StepTransaction.h"
#include "account/User.h"
#include "common/TextConventions.h"
#include "net/HiRequest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/http/HttpClient.h"

namespace tavemo {

namespace {

std::string now() { return timestampText(platform::Clock::currentTime()); }

// A missing column reads as "", the same as an empty one, so callers can test for "1" or for
// emptiness without a lookup of their own.
std::string column(const RowMap& row, const char* name) {
  auto it = row.find(name);
  return it == row.end() ? "" : it->second;
}

// A field of an answer object as text ("" when missing or null).
std::string text(const Json& object, const char* key) { return stringForKey(object, key); }

// Null, {}, [] and "" count as no data; a number or a boolean counts as data. The text is compared
// separately because Json::empty() is false for every string, even an empty one.
bool hasData(const Json* data) {
  if (!data) return false;
  if (data->is_object() || data->is_array() || data->is_string()) return !data->empty() && *data != "";
  return true;
}

// The map has no "status_msg", so a form's showFailure falls back to its network error text.
Json failure(const std::string& error) { return Json{{"errors", Json::array({error})}}; }

// The uid of a user record that can stand for the account: a non-empty uid and a non-empty
// access secret, both text. "" for anything else, which must not reach the user's row.
std::string accountUid(const Json& user) {
  // Nothing is converted here: a uid sent as the number 42 is refused, while the text "42" passes.
  // An empty uid needs no check of its own, since it is returned as the "" that means refusal.
  const Json* uid = objectForKeyNotNull(user, "uid");
  const Json* secret = objectForKeyNotNull(user, "usecret");
  if (!uid || !secret || !uid->is_string() || !secret->is_string()) return {};
  if (secret->get_ref<const std::string&>().empty()) return {};
  return uid->get<std::string>();
}

// The answer as a mutable map; nothing when it is not a JSON object.
TransmitterMap parseAnswer(const std::string& body) {
  // Callers look up keys in the result and add entries to it, which needs an object, so a body
  // such as [] or 5 counts as no answer.
  auto json = parseJson(body);
  if (!json || !json->is_object()) return std::nullopt;
  return json;
}

}  // namespace

// Without a database from the caller the transmitter makes its own. The input is frozen into a
// shared constant object, which readers can keep using while mergeAnswer puts another in its
// place.
DataTransmitter::DataTransmitter(const std::map<std::string, std::string>& input, std::shared_ptr<dao> db)
    : baseDAO_(db ? std::move(db) : std::make_shared<dao>()) {
  Json map = Json::object();
  for (const auto& [key, value] : input) map[key] = value;
  userData_ = std::make_shared<const Json>(std::move(map));
}

std::shared_ptr<DataTransmitter> DataTransmitter::initWithUserID(const std::string& uid, std::shared_ptr<dao> db) {
  return std::make_shared<DataTransmitter>(std::map<std::string, std::string>{{"userid", uid}}, std::move(db));
}

DataTransmitter::~DataTransmitter() {
  std::shared_ptr<platform::http::Call> call;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taken out under the lock but cancelled after it, so nothing that cancel sets off can meet a
    // mutex this thread still holds.
    call = std::move(call_);
  }
  if (call) call->cancel();
}

void DataTransmitter::setDelegate(std::weak_ptr<DataTransmitterDelegate> delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = std::move(delegate);
}

std::shared_ptr<DataTransmitterDelegate> DataTransmitter::delegate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return delegate_.lock();
}

DataTransmitter::State DataTransmitter::state() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

std::string DataTransmitter::currentMethod() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return currentMethod_;
}

void DataTransmitter::setCurrentMethod(const std::string& method) {
  std::lock_guard<std::mutex> lock(mutex_);
  currentMethod_ = method;
}

// Keep the returned pointer in a local while using references into the object. The merge steps do
// so with `held`, because userData_ can be replaced at any time and the old object would go with
// its last owner.
std::shared_ptr<const Json> DataTransmitter::data() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return userData_;
}

Json DataTransmitter::userData() const { return *data(); }

// ---- sending ----------------------------------------------------------------

void DataTransmitter::startLogin() {
  setCurrentMethod(kLogin);
  startServerModeDownload();
}

void DataTransmitter::startRegister() {
  setCurrentMethod(kRegister);
  startServerModeDownload();
}

void DataTransmitter::startDownload() {
  setCurrentMethod(kMyData);
  startServerModeDownload();
}

void DataTransmitter::startIForgot() {
  setCurrentMethod(kIForget);
  send(kIForget);
}

void DataTransmitter::startChangePassword() { startMethod(kChangePassword); }
void DataTransmitter::startChangeEmail() { startMethod(kChangeEmail); }
void DataTransmitter::startSignOutEverywhere() { startMethod(kSignOutEverywhere); }
void DataTransmitter::startDeleteAccount() { startMethod(kDeleteAccount); }

void DataTransmitter::startMethod(const char* method) {
  setCurrentMethod(method);
  send(method);
}

void DataTransmitter::startServerModeDownload() { send(currentMethod()); }

// Login, registration and reset go unsigned. The list also decides how answers are treated, so a
// signed method left out of it would be sent unsigned, not be checked for a refusal, and have its
// answer merged like a login's.
bool DataTransmitter::signsAsAccount(const std::string& method) {
  for (const char* signedMethod : {kMyData, kChangePassword, kChangeEmail, kSignOutEverywhere, kDeleteAccount})
    if (method == signedMethod) return true;
  return false;
}

void DataTransmitter::send(const std::string& method) {
  auto input = *data();
  std::string usecret;  // what the request is signed with, when it goes as the account
  HiRequest request;
  request.setMethod(method);
  if (signsAsAccount(method)) {
    // The download hands out the account's secret and the changes change the account, so
    // they go signed as that account.
    std::string uid = text(input, "userid");
    request.setParameterForKey("uid", uid);
    // The secret is in the "password" column of the user's row. With no row, two rows or an empty
    // secret the request still goes out, but unsigned and with usecret left empty.
    Rows rows = baseDAO_->selectFrom("user", {{"uid", uid}});
    if (rows.size() == 1 && !column(rows.front(), "password").empty()) {
      usecret = column(rows.front(), "password");
      request.setUid(uid);
      request.setUsecret(usecret);
    }
    if (method != kMyData) request.setParameterForKey("password", text(input, "password"));
    if (method == kChangePassword) request.setParameterForKey("newpassword", text(input, "newpassword"));
    if (method == kChangeEmail) request.setParameterForKey("email", text(input, "email"));
  } else if (method == kIForget) {
    request.setParameterForKey("email", text(input, "email"));
  } else {
    request.setParameterForKey("email", text(input, "email"));
    request.setParameterForKey("password", text(input, "password"));
  }
  request.makeURL();

  platform::http::Request http(request.url());
  http.cachePolicy = platform::http::CachePolicy::Off;
  platform::http::Callbacks callbacks;
  // weak_from_this() yields an empty owner unless a shared_ptr holds the transmitter, so create it
  // with std::make_shared, as initWithUserID does. The callbacks capture a plain this and do not
  // keep it alive.
  callbacks.owner = weak_from_this();
  // The secret used for signing travels with the request. The stored one may have changed before
  // the answer comes, and the refusal check needs the one the server actually saw.
  callbacks.finished = [this, method, usecret](const platform::http::Request&,
                                               const platform::http::Response& response) {
    requestFinished(method, response.body, usecret);
  };
  callbacks.failed = [this, method](const platform::http::Request&, const platform::http::Error&) {
    requestFailed(method);
  };
  {
    // Set before the request starts; set after it, Waiting could overwrite the Idle of an exchange
    // that has already been answered.
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = State::Waiting;
  }
  auto call = platform::http::HttpClient::shared().get(std::move(http), std::move(callbacks));
  std::lock_guard<std::mutex> lock(mutex_);
  call_ = std::move(call);
}

// ---- answers ------------------------------------------------------------------

void DataTransmitter::report(const Result& result) {
  {
    // The exchange is closed before the delegate hears of it. A delegate that starts another from
    // its callback sets Waiting and a new call, which a reset after the callback would wipe out.
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = State::Idle;
    call_.reset();
  }
  // The strong pointer keeps the delegate alive for the length of the call.
  auto target = delegate();
  if (!target) return;
  if (result.finished) target->downloadFinished(result.map);
  else target->downloadFailed(result.map);
}

void DataTransmitter::requestFinished(const std::string& method, const std::string& body, const std::string& usecret) {
  if (method == kIForget) {
    // Whatever the status: the reset screen reads the answer.
    report({true, parseAnswer(body)});
    return;
  }
  if (signsAsAccount(method)) {
    TransmitterMap answer = parseAnswer(body);
    // Runs before anything is merged, so a refused answer never reaches the tables. The secret
    // passed is the one that signed this request.
    if (answer && ServerRefusal::signOutIfRefused(*answer, text(*data(), "userid"), usecret)) {
      (*answer)["serverValidation"] = "failedATstep";
      report({false, answer});
      return;
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = State::Merging;
  }
  // The download is signed too, but its answer is a whole account to merge, so it goes the way of
  // login and registration.
  const bool accountChange = signsAsAccount(method) && method != kMyData;
  Result result = accountChange ? applyAccountChange(method, body) : mergeAnswer(method, body);
  // Only a merged download gets here. After a login or registration the form stores the address
  // itself, in signInFinished.
  if (method == kMyData && result.finished) followStoredEmail();
  report(result);
}

void DataTransmitter::requestFailed(const std::string& method) {
  // No body comes with a transport failure, so there is no map to mark.
  report({false, std::nullopt});
}

DataTransmitter::Result DataTransmitter::mergeAnswer(const std::string& method, const std::string& body) {
  TransmitterMap parsed = parseAnswer(body);
  // Only an explicit "failure" stops here. A missing or different status goes on, and a body that
  // could not be parsed becomes an empty object, which the data check below turns away.
  if (parsed && stringForKey(*parsed, "status") == "failure") {
    (*parsed)["serverValidation"] = "failedATstep";
    return {false, parsed};
  }
  Json resp = parsed ? std::move(*parsed) : Json::object();
  // Must be read before the swap below: the held object is still the request's input here and
  // afterwards is the answer's data. It is "" for login and registration, which do not know their
  // account yet.
  const std::string signedIn = text(*this->data(), "userid");
  const Json* data = objectForKeyNotNull(resp, "data");
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The merge steps take no arguments; they read the answer from here.
    userData_ = std::make_shared<const Json>(data ? *data : Json());
  }
  if (!hasData(data)) {
    resp["errors"] = Json::array({"register's server response has no data inside"});
    return {false, resp};
  }
  // Checked before any step: a record of another account, or one without the secret, would
  // overwrite the user's row and leave every later request unsigned.
  const Json* user = objectForKeyNotNull(*data, "user");
  std::string uid = user ? accountUid(*user) : std::string();
  // A download for account "7" that brings uid "8" is refused. After a login signedIn is "", so
  // any sound record is accepted.
  if (uid.empty() || (!signedIn.empty() && uid != signedIn)) {
    resp["errors"] = Json::array({"the answer holds no sound record of the signed-in account"});
    return {false, resp};
  }

  Json warnings = Json::array();
  // A registration needs its user and relation rows, so a failure there fails the whole answer,
  // while an exam failure only leaves a warning. For login and download each failed step is a
  // warning: the other steps still run and the result is finished.
  if (method == kRegister) {
    if (!registerUserTable()) return {false, failure("register user table had errors")};
    if (!downloadTizhiTable()) warnings.push_back("downloadTizhiTable had warning");
    if (!downloadRelationsTable()) return {false, failure("register relation table had errors")};
  } else {
    using Step = bool (DataTransmitter::*)();
    const std::pair<Step, const char*> steps[] = {
        {&DataTransmitter::downloadUserTable, "downloadUsedTable had warning"},
        {&DataTransmitter::downloadRelationsTable, "downloadRelations had warning"},
        {&DataTransmitter::downloadTizhiTable, "downloadTizhiTable had warning"},
        {&DataTransmitter::downloadTodoTable, "downloadTodoTable had warning"},
    };
    for (const auto& [step, warning] : steps)
      if (!(this->*step)()) warnings.push_back(warning);
  }
  if (!downloadDiseaseListTable()) warnings.push_back("downloadDiseaseTable had warning");
  // Set even when the list is empty, so a finished answer has a "warnings" array.
  resp["warnings"] = warnings;
  return {true, resp};
}

void DataTransmitter::followStoredEmail() {
  auto held = data();
  const Json* user = objectForKeyNotNull(*held, "user");
  if (!user || !user->is_object()) return;
  const std::string email = text(*user, "branch_uname");
  // The address is stored without a uid, so it must belong to the account logged in now, which may
  // have changed since the request went out. An equal address is not written again.
  if (email.empty() || text(*user, "uid") != User::currentLogInID() || email == User::getCurrentEmailAccount()) return;
  User::setCurrentEmailAccount(email);
}

DataTransmitter::Result DataTransmitter::applyAccountChange(const std::string& method, const std::string& body) {
  TransmitterMap parsed = parseAnswer(body);
  // Stricter than mergeAnswer: anything but "success" fails, including a missing status. An
  // unreadable body gives a failure without a map.
  if (!parsed || stringForKey(*parsed, "status") != "success") {
    if (parsed) (*parsed)["serverValidation"] = "failedATstep";
    return {false, parsed};
  }
  const Json* changed = objectForKeyNotNull(*parsed, "data");
  const std::string uid = text(*data(), "userid");
  // Nothing local is touched unless the answer names the account that asked, since the steps below
  // overwrite its secret or erase its data.
  if (!changed || !changed->is_object() || text(*changed, "uid") != uid)
    return {false, failure("the answer names another account")};
  bool applied = true;
  if (method == kChangePassword || method == kSignOutEverywhere) {
    // Only the new secret signs this device's next request.
    const std::string secret = text(*changed, "usecret");
    // An empty secret must not reach the row, as send would then leave every later request
    // unsigned.
    applied = !secret.empty() && baseDAO_->executeWithResult("UPDATE user SET password = ? WHERE uid = ?", {secret, uid});
  } else if (method == kChangeEmail) {
    const std::string email = text(*changed, "email");
    // If another account is logged in by now, the address is left alone and the change still
    // counts as applied; storing it would give that account the wrong address.
    applied = !email.empty() && (User::currentLogInID() != uid || User::setCurrentEmailAccount(email));
  } else if (method == kDeleteAccount) {
    applied = User::eraseLocalAccount(*baseDAO_, uid);
  }
  if (!applied) return {false, failure(method + " answer could not be applied")};
  return {true, parsed};
}

// ---- merge steps ------------------------------------------------------------------

namespace {

// The entry of the answer's data under `key`, or null.
const Json& section(const Json& data, const char* key) {
  // Static because a reference is returned and must outlive the call. A null value is not an
  // array, so a step finds nothing to merge when its section is missing.
  static const Json none;
  const Json* value = objectForKeyNotNull(data, key);
  return value ? *value : none;
}

// Columns filled from an answer object: column → answer key.
using FieldMap = std::vector<std::pair<const char*, const char*>>;

// A key missing from the object still gives its column, with "" as the value, so an update with
// these fields clears what the answer leaves out.
ValueMap fields(const Json& object, const FieldMap& map) {
  ValueMap values;
  for (const auto& [columnName, key] : map) values.insert_or_assign(columnName, text(object, key));
  return values;
}

// The "password" column takes the server's access secret, not the password the user types; send
// and startUpload read it from there.
const FieldMap kUserFields = {{"name", "name"},         {"tizhi", "tizhi"}, {"diseases", "diseases"},
                              {"gender", "gender"},     {"birthday", "birth"}, {"password", "usecret"},
                              {"city", "city"},         {"province", "province"}};

// Names and ids are left out because the relations step also uses them to find rows; it adds them
// where a row needs them.
const FieldMap kRelationFields = {{"birthday", "birth"}, {"tizhi", "tizhi"},   {"gender", "gender"},
                                  {"mobile", "mobile"},   {"diseases", "diseases"}, {"status", "status"},
                                  {"city", "city"},       {"province", "province"}};

// The order is used twice, for the placeholders in the exam statements and for the values bound to
// them. Both loop over this list, so a column added here reaches both.
const FieldMap kExamFields = {{"rid", "rid"},           {"age", "age"},          {"gender", "gender"},
                              {"tizhi", "tizhi"},       {"jianyou", "jianyou"},  {"qingxiang", "qingxiang"},
                              {"yxzhiliao", "yxzhiliao"}, {"zuhe", "zuhe"},      {"total_score", "total_score"},
                              {"detail_score", "detail_score"}, {"detail", "detail"}, {"add_time", "add_time"}};

}  // namespace

bool DataTransmitter::registerUserTable() {
  auto held = data();
  const Json& user = section(*held, "user");
  std::string uid = accountUid(user);
  if (uid.empty()) return false;
  dao& db = *baseDAO_;
  // A new account must not have a row yet. An existing one is left as it is, and the false makes
  // mergeAnswer report the registration as failed.
  if (!db.selectFrom("user", {{"uid", uid}}).empty()) return false;
  // A missing or null value becomes "N", while an empty text from the server stays empty.
  std::string tizhi = objectForKeyNotNull(user, "tizhi") ? text(user, "tizhi") : "N";
  return db.insertInto("user", {{"uid", uid},
                                {"password", text(user, "usecret")},
                                {"name", text(user, "name")},
                                {"tizhi", tizhi},
                                {"lastactive", now()},
                                {"has_local_change", "0"}}) > 0;
}

bool DataTransmitter::downloadUserTable() {
  auto held = data();
  const Json& user = section(*held, "user");
  // The secret is written on every path below, so a record without one is refused whole.
  std::string uid = accountUid(user);
  if (uid.empty()) return false;
  dao& db = *baseDAO_;
  StepTransaction transaction(db);
  Rows rows = db.selectFrom("user", {{"uid", uid}});
  // With two rows for one uid there is no telling which is the account, so neither is written.
  if (rows.size() >= 2) return false;
  if (rows.size() == 1) {
    ValueMap set;
    // A marked row holds edits that have not been uploaded yet. They stay, and only the secret is
    // taken over, because the next requests are signed with it.
    if (column(rows.front(), "has_local_change") == "1") set = {{"password", text(user, "usecret")}};
    else set = fields(user, kUserFields);
    set.insert_or_assign("lastactive", now());
    db.update("user", set, {{"uid", uid}});
    return transaction.commit();
  }
  ValueMap row = fields(user, kUserFields);
  row.insert_or_assign("uid", uid);
  row.insert_or_assign("lastactive", now());
  // The row is exactly what the server sent, so there is nothing to upload.
  row.insert_or_assign("has_local_change", "0");
  return db.insertInto("user", row) > 0 && transaction.commit();
}

bool DataTransmitter::downloadRelationsTable() {
  auto held = data();
  const Json& members = section(*held, "relation");
  // An answer without this section has nothing to merge and is not an error.
  if (!members.is_array()) return true;
  dao& db = *baseDAO_;
  StepTransaction transaction(db);
  // One bad member does not stop the rest: the others are still written and committed, and the
  // false result tells mergeAnswer that something was left out.
  bool ok = true;
  for (const Json& member : members) {
    if (!member.is_object()) {
      ok = false;
      continue;
    }
    std::string uid = text(member, "uid"), rid = text(member, "rid"), name = text(member, "name");
    Rows rows = db.selectFrom("relations", {{"uid", uid}, {"rid", rid}});
    if (rows.size() >= 2) {
      ok = false;
      continue;
    }
    if (rows.size() == 1) {
      // Local edits win until they are uploaded; the row is skipped whole and does not count as a
      // failure.
      if (column(rows.front(), "has_local_change") == "1") continue;
      ValueMap set = fields(member, kRelationFields);
      set.insert_or_assign("name", name);
      db.update("relations", set, {{"uid", uid}, {"rid", rid}});
      continue;
    }
    // The member may exist here under a temporary id given offline: the one live row of its
    // name, never a removed member. A marked one takes the server's id when its upload is
    // acknowledged.
    Rows byName = db.selectFrom("relations", {{"uid", uid}, {"name", name}, {"status", "1"}});
    if (!byName.empty()) {
      if (column(byName.front(), "has_local_change") == "1") continue;
      ValueMap set = fields(member, kRelationFields);
      // The row keeps its place and changes its id. If it has rid "a" here and the server sends
      // "57", the update looks for "a" and sets "57", so the next download finds it by id.
      set.insert_or_assign("rid", rid);
      // No row holds the server's id (looked up above), so the key cannot collide.
      db.update("relations", set, {{"uid", uid}, {"rid", column(byName.front(), "rid")}});
      continue;
    }
    ValueMap row = fields(member, kRelationFields);
    row.insert_or_assign("rid", rid);
    row.insert_or_assign("uid", uid);
    row.insert_or_assign("name", name);
    row.insert_or_assign("addtime", now());
    row.insert_or_assign("has_local_change", "0");
    if (db.insertInto("relations", row) <= 0) ok = false;
  }
  return transaction.commit() && ok;
}

bool DataTransmitter::downloadTizhiTable() {
  auto held = data();
  const Json& exams = section(*held, "tizhi");
  if (!exams.is_array()) return true;
  // An account holds thousands of exams: one fixed statement each, values bound.
  static const std::string kFind = "SELECT has_local_change FROM exam WHERE uid = ? AND id = ?";
  // Built once, on the first call. kExamFields has 12 columns, so each statement takes 14 values:
  // the 12 in list order, then uid and id. Both end alike, so one value list serves either.
  static const auto [kUpdate, kInsert] = [] {
    std::string set, columns, marks;
    for (const auto& [columnName, key] : kExamFields) {
      set += std::string(set.empty() ? "" : ", ") + "`" + columnName + "` = ?";
      columns += std::string(columns.empty() ? "" : ", ") + "`" + columnName + "`";
      marks += marks.empty() ? "?" : ", ?";
    }
    return std::pair<std::string, std::string>{
        "UPDATE exam SET " + set + " WHERE uid = ? AND id = ?",
        "INSERT INTO exam (" + columns + ", uid, id, has_local_change) VALUES (" + marks + ", ?, ?, '0')"};
  }();
  dao& db = *baseDAO_;
  StepTransaction transaction(db);
  bool ok = true;
  for (const Json& exam : exams) {
    bool complete = exam.is_object();
    // An exam lacking one of these is skipped without a warning, and the rest of the list goes on.
    for (const char* key : {"examid", "uid", "rid", "tizhi", "detail"})
      complete = complete && objectForKeyNotNull(exam, key);
    if (!complete) continue;
    SqlParams values;
    values.reserve(kExamFields.size() + 2);
    // The loop fills places 0 to 11, then uid goes to 12 and the exam's id to 13. The lookup below
    // takes its two values from the end of the list.
    for (const auto& [columnName, key] : kExamFields) values.emplace_back(text(exam, key));
    values.emplace_back(text(exam, "uid"));
    values.emplace_back(text(exam, "examid"));
    auto rows = db.executeQuery(kFind, {values[values.size() - 2], values.back()}).value_or(Rows{});
    if (rows.size() >= 2) {
      ok = false;
    } else if (rows.size() == 1) {
      // An exam with unsent local changes is left as it is.
      if (column(rows.front(), "has_local_change") != "1") db.execute(kUpdate, values);
    } else if (db.insertExecute(kInsert, values) <= 0) {
      ok = false;
    }
  }
  return transaction.commit() && ok;
}

bool DataTransmitter::downloadTodoTable() { return true; }

bool DataTransmitter::downloadDiseaseListTable() {
  auto held = data();
  const Json& diseases = section(*held, "diseaselist");
  // An empty list is treated like a missing one, so the catalogue already stored is not deleted
  // for nothing.
  if (!diseases.is_array() || diseases.empty()) return true;
  dao& db = *baseDAO_;
  // One transaction: the catalogue is never seen (or left) half replaced.
  StepTransaction transaction(db);
  db.deleteFrom("disease_list");
  for (const Json& disease : diseases) {
    if (!disease.is_object()) continue;
    db.insertInto("disease_list", {{"id", text(disease, "disease_id")},
                                   {"pid", text(disease, "disease_parent_id")},
                                   {"name", text(disease, "disease_name")},
                                   {"note", text(disease, "note")}});
  }
  if (!transaction.commit()) return false;
  // Posted only after the commit, so that an observer who reads the table at once finds the new
  // catalogue.
  platform::NotificationCenter::defaultCenter().post(kDiseaseListReplacedNotification);
  return true;
}

// ---- upload ------------------------------------------------------------------------

void DataTransmitter::startUpload() {
  // This is the input's "userid". After a merge the held object is the answer's data instead, so
  // an upload needs a transmitter that has not downloaded yet; DataSyncUpProcessor makes a new one
  // for each run.
  std::string uid = text(*data(), "userid");
  Rows rows = baseDAO_->selectFrom("user", {{"uid", uid}});
  auto target = delegate();
  // The two checks end the call through uploadFailed, and uploadStarted is not sent for them.
  if (rows.empty()) {
    if (target) target->uploadFailed(Json{{"err_msg", "user does not exist"}, {"status", "0"}});
    return;
  }
  if (rows.size() >= 2) {
    if (target) target->uploadFailed(Json{{"err_msg", "multiple users share same user id"}, {"status", "0"}});
    return;
  }
  std::string secret = column(rows.front(), "password");
  if (target) target->uploadStarted(Json{{"uid", uid}, {"usecret", secret}, {"status", "1"}});
  auto operation = std::make_shared<DataUploadAllOperation>(uid, secret, baseDAO_->databasePath());
  // Operations left from an earlier upload are cancelled first, so the wait below is not for their
  // full work.
  queue_.cancelAllOperations();
  queue_.addOperation(operation);
  // Blocks the calling thread until the upload is over. DataSyncUpProcessor calls it from its own
  // operation queue for that reason.
  queue_.waitUntilAllOperationsAreFinished();
  // Asked for again because setDelegate may have changed or cleared it during the wait.
  target = delegate();
  // Says that the attempt is over, not that the server took every row: the operation's outcome is
  // not looked at, and "1" is sent either way.
  if (target) target->uploadFinished(Json{{"status", "1"}});
}

}  // namespace tavemo
