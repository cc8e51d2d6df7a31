/*
 * Plays a list of operations on two devices of one account, inside one process and against a local
 * server reached through a proxy that can spoil answers. Only one device is current at a time:
 * use() swaps the app's folders and shared objects, and both edits and syncs go through it first.
 * Each edit is made with the app's own classes, read back from the store and written to the model
 * under its position in the list. After the last operation both devices sync until nothing is
 * marked, and the checker compares the server with the devices and with the model. Problems are
 * collected as texts, and an empty list means the run converged.
 */
#include "tests/sync/TwoDeviceRun.h"

#include <algorithm>
#include <cctype>

#include "account/DataSyncUpProcessor.h"
#include "account/DataUploadAllOperation.h"
#include "account/Relations.h"
#include "account/ServerRefusal.h"
#include "account/User.h"
#include "common/Json.h"
#include "constitution/DiseaseSelection.h"
#include "constitution/Tizhi.h"
#include "constitution/TizhiAnalyze.h"
#include "net/HiRequest.h"
#include "net/Settings.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"
#include "shopping/Todo.h"
#include "tests/support/AccountClient.h"
#include "tests/support/ClientServer.h"

namespace tavemo::test {

namespace {

constexpr const char* kDeviceNames[] = {"A", "B"};
// These columns are copied into the model and later compared with the server's members table, so a
// name added here must exist in both. Status is left out because the checker treats it separately.
const std::vector<const char*> kMemberFields{"birthday", "gender", "province", "city", "tizhi", "diseases"};
const std::vector<const char*> kUserFields{"name", "birthday", "tizhi", "diseases", "province", "city"};
const std::vector<const char*> kItemFields{"name", "status"};

// A missing column reads as "", so an absent value and an empty one compare equal.
std::string field(const RowMap& row, const std::string& column) {
  auto it = row.find(column);
  return it == row.end() ? "" : it->second;
}

// The number a shopping item's or an exam's text ends in.
std::string trailingNumber(const std::string& text) {
  // "土豆12" gives "12", and a text without digits at its end gives "". The cast matters because the
  // bytes of Chinese text can be negative as char, which isdigit does not accept.
  std::size_t start = text.size();
  while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
  return text.substr(start);
}

std::string joined(const std::set<std::string>& values) {
  std::string out;
  for (const std::string& v : values) out += (out.empty() ? "" : ", ") + ("\"" + v + "\"");
  return out;
}

// Device and server rows are compared as these texts, for example "exam|5|-1|A|...", so both sides
// must pass the same kind and the same columns in the same order.
std::string line(const RowMap& row, const char* kind, std::initializer_list<const char*> columns) {
  std::string out = kind;
  for (const char* c : columns) out += "|" + field(row, c);
  return out;
}

}  // namespace

TwoDeviceRun::TwoDeviceRun() : files_(std::make_shared<FaultyFileSystem>()) {
  files_->setSyncsReachTheDisk(false);
  vfs_.setSyncsReachTheDisk(false);
  env_ = std::make_unique<TestEnvironment>(TestEnvironment::Options{.fileSystem = files_});
  // The manual clock starts from a fixed moment, so the times in a run do not depend on the day it
  // is run.
  env_->clock().set(*HiRequest::parseRequestTime("2026-01-01 08:00:00"));
  server::LocalServer::Options options;
  options.dataDir = env_->root() / "server";
  options.passwordIterations = 1000;  // the hash's cost is not what this run looks at
  server_ = std::make_unique<server::LocalServer>(options);
  std::string error;
  // A failure here or at sign-in leaves started_ false, and run() then returns the problem without
  // touching a device.
  if (!server_->start(error)) {
    problems_.push_back("the server does not start: " + error);
    return;
  }
  // The proxy needs the port of a started server, and use() needs the proxy's address, which fixes
  // the order of these steps.
  proxy_ = std::make_unique<FaultProxy>(server_->port());
  use(0);
  uid_ = signInWithServer("mei@example.com", "secret-123", true);
  use(1);
  // The empty uid is tested first: two failed sign-ins would otherwise count as the same account.
  if (uid_.empty() || signInWithServer("mei@example.com", "secret-123", false) != uid_) {
    problems_.push_back("the two devices cannot sign in to one account");
    return;
  }
  started_ = true;
}

TwoDeviceRun::~TwoDeviceRun() {
  // Work still queued in the loop runs while proxy and server exist. The environment goes last
  // because the server's data lies in its folder.
  platform::RunLoop::main().runUntilIdle();
  proxy_.reset();
  server_.reset();
  env_.reset();
}

// Makes a device current as if its app had just started: the shared objects of the other one are
// dropped, then folders, settings, upload kinds and schema are set up again. Its files stay on
// disk between turns, so it comes back with the data it had. Nothing happens when the device is
// already current, so consecutive operations on one device share the same running app.
void TwoDeviceRun::use(int device) {
  if (device == current_) return;
  current_ = device;
  auto folders = platform::AppFolders::at(env_->root() / kDeviceNames[device]);
  folders.create();
  env_->restart();
  env_->environment().setFolders(folders);
  // The app is given the proxy's address instead of the server's; without that no fault could
  // reach its posts.
  Settings::setCurrent(clientSettingsFor(*server_, std::string("DEVICE-") + kDeviceNames[device], "Linux x86_64,6.1",
                                         proxy_->baseUrl()));
  ServerRefusal::setAlertPresenter([](const std::string&, const std::string&) {});
  registerTodoUpload();  // as the app does at start
  dao::getInstance()->DBVersionUpdateTo("2");
}

// The position in the list is the index the model orders writes by. Model and problems grow over
// the run, so an object serves for one list only.
std::vector<std::string> TwoDeviceRun::run(const std::vector<Op>& ops) {
  if (!started_) return problems_;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].kind == OpKind::Sync) sync(ops[i], static_cast<int>(i));
    else apply(ops[i], static_cast<int>(i));
  }
  // These last syncs are not reported to the model: no edit follows them, so they cannot make one
  // write supersede another.
  syncUntilQuiet();
  std::vector<std::string> found = check();
  problems_.insert(problems_.end(), found.begin(), found.end());
  return problems_;
}

// ---- edits, as the screens make them -------------------------------------------------

std::optional<SyncModel::Row> TwoDeviceRun::liveMember(const std::string& name) {
  Rows rows = dao::getInstance()->selectFrom("relations", {{"uid", uid_}, {"name", name}, {"status", "1"}});
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

Rows TwoDeviceRun::liveItems() {
  Rows rows = dao::getInstance()->selectFrom("todo", {{"uid", uid_}, {"delete", "0"}});
  // The order is by number, so item 9 comes before item 12, and a drawn position picks the same
  // item however the store returns its rows. The leading "0" lets stoll accept a name without a
  // number, which counts as 0.
  std::sort(rows.begin(), rows.end(), [](const RowMap& x, const RowMap& y) {
    return std::stoll("0" + trailingNumber(field(x, "name"))) < std::stoll("0" + trailingNumber(field(y, "name")));
  });
  return rows;
}

SyncModel::Row TwoDeviceRun::userRow() {
  Rows rows = dao::getInstance()->selectFrom("user", {{"uid", uid_}});
  SyncModel::Row out;
  for (const char* f : kUserFields) out[f] = rows.empty() ? "" : field(rows.front(), f);
  return out;
}

// Takes the values from the store after the edit, not from the operation, so the model holds what
// the device would upload. A member that is no longer live at this point is a problem in itself.
void TwoDeviceRun::recordMember(const std::string& name, int index) {
  auto row = liveMember(name);
  if (!row) {
    problems_.push_back("member " + name + " is not stored after an edit at operation " + std::to_string(index));
    return;
  }
  SyncModel::Row fields{{"status", "1"}};
  for (const char* f : kMemberFields) fields[f] = field(*row, f);
  model_.write("member:" + name, index, current_, fields);
}

void TwoDeviceRun::apply(const Op& op, int index) {
  use(op.device);
  std::string name = pools::memberNames[op.a % pools::memberNames.size()];
  if (op.kind != OpKind::AddMember) {
    // Edits of a member pick one of those the list shows.
    Rows members = dao::getInstance()->selectFrom("relations", {{"uid", uid_}, {"status", "1"}});
    // With three live members, a = 5 picks the one at position 2. With none, the name from the
    // pool stays, liveMember() finds nothing and the edit is skipped.
    if (!members.empty()) name = field(members[op.a % members.size()], "name");
  }
  const auto& place = pools::places[op.c % pools::places.size()];
  auto member = [&](const RowMap& row) {
    auto m = std::make_shared<Relations>();
    m->setupFromDB(row);
    return m;
  };
  // Takes back the count made below, so that operations holds only the edits that were applied. A
  // skipped edit leaves no trace in the model.
  auto skip = [&] {
    ++figures_.skipped;
    --figures_.operations;
  };
  ++figures_.operations;
  switch (op.kind) {
    case OpKind::AddMember: {
      if (liveMember(name)) return skip();  // the form refuses a second member of one name
      Relations m;
      m.setUid(uid_);
      m.setRid(Relations::getNextRidCounter());
      m.setName(name);
      m.setBirthday(pools::birthdays[op.b % pools::birthdays.size()]);
      m.setGender(op.b % 2 ? "1" : "2");
      m.setProvince(place.first);
      m.setCity(place.second);
      if (m.addToDB() <= 0) problems_.push_back("adding member " + name + " stored nothing");
      return recordMember(name, index);
    }
    case OpKind::RenameMember: {
      const std::string& to = pools::memberNames[op.b % pools::memberNames.size()];
      auto row = liveMember(name);
      // A name is the key of a member in the model, so a rename onto itself or onto another live
      // member is not made.
      if (to == name || !row || liveMember(to)) return skip();
      auto m = member(*row);
      m->setName(to);
      m->updateDB(false);
      auto renamed = liveMember(to);
      if (!renamed) return problems_.push_back("renaming " + name + " to " + to + " stored nothing");
      SyncModel::Row fields;
      for (const char* f : kMemberFields) fields[f] = field(*renamed, f);
      // The model gets both halves of the rename under one index: the old name removed, the new
      // one live with the row as stored.
      return model_.rename(name, to, index, current_, fields);
    }
    case OpKind::ReplaceMember: {
      auto row = liveMember(name);
      if (!row) return skip();
      auto m = member(*row);
      // Only province and city change, yet the whole row is recorded, because the upload sends the
      // whole row.
      m->setProvince(place.first);
      m->setCity(place.second);
      m->updateDB(false);
      return recordMember(name, index);
    }
    case OpKind::DeleteMember: {
      auto row = liveMember(name);
      if (!row) return skip();
      member(*row)->removeCurrentRelation();
      // Only the status is written. The other fields keep their earlier candidates, which the
      // checker uses only if the member turns out to be live.
      return model_.write("member:" + name, index, current_, {{"status", "0"}});
    }
    case OpKind::TakeTest: {
      // a runs from 0 to 7, so 0 and 5 mean the user's own test and the other six draws a
      // member's.
      const bool self = op.a % 5 == 0;
      const std::string who = name;
      std::optional<RowMap> row = self ? std::nullopt : liveMember(who);
      if (!self && !row) return skip();
      TizhiAnalyzeResult result;
      result.tizhi = result.youxian = std::string(1, pools::tizhiCodes[op.b % pools::tizhiCodes.size()]);
      result.scores.setScore(result.tizhi, 60);
      result.gender = "1";
      // The answers end in the exam's own number, so the checker can find it anywhere.
      result.detail = "1:2,2:3,60:" + std::to_string(op.c);
      std::int32_t stored = -1;
      if (self) {
        auto user = User::getInstance();
        // The user object is filled from the store first, so that what it saves is based on the
        // stored row and not on values left in memory.
        user->reloadBasicUserData();
        stored = Tizhi::saveTestResult(result, *user);
      } else {
        stored = Tizhi::saveTestResult(result, *member(*row));
      }
      if (stored <= 0) return problems_.push_back("a test result was not stored at operation " + std::to_string(index));
      // The exam is noted only once it is stored. Its person's row is recorded as well, since
      // tizhi is among the compared fields.
      model_.exams.push_back({op.c, index, current_, self ? "" : who});
      if (self) return model_.write("user", index, current_, userRow());
      return recordMember(who, index);
    }
    case OpKind::SetDiseases: {
      const std::string& diseases = pools::diseases[op.b % pools::diseases.size()];
      // The same split as for a test: a = 0 or 5 concerns the user, other values a member.
      if (op.a % 5 == 0) {
        auto user = User::getInstance();
        user->reloadBasicUserData();
        DiseaseSelection::saveDiseases({{"user", user}}, diseases);
        return model_.write("user", index, current_, userRow());
      }
      const std::string who = name;
      auto row = liveMember(who);
      if (!row) return skip();
      DiseaseSelection::saveDiseases({{"relation", member(*row)}}, diseases);
      return recordMember(who, index);
    }
    case OpKind::AddItem: {
      const std::string item = pools::itemWords[op.a % pools::itemWords.size()] + std::to_string(op.c);
      if (Todo::getInstance()->addNew(item) <= 0) problems_.push_back("adding item " + item + " stored nothing");
      // Leaves the switch for the lookup at the end, the only case that does so; the others record
      // their write and return.
      break;
    }
    case OpKind::TickItem:
    case OpKind::RenameItem:
    case OpKind::DeleteItem: {
      Rows items = liveItems();
      if (items.empty()) return skip();
      const RowMap& item = items[op.a % items.size()];
      const std::string id = field(item, "id");
      if (op.kind == OpKind::TickItem) {
        // A tick toggles: an item with status "1" is unchecked, any other is checked.
        field(item, "status") == "1" ? Todo::getInstance()->unCheck(id) : Todo::getInstance()->check(id);
      } else if (op.kind == OpKind::RenameItem) {
        // The number at the end is kept because it identifies the item in the model: "白菜7" may
        // become "苹果7", which is still item 7.
        Todo::getInstance()->editTodoByID(
            id, {{"name", pools::itemWords[op.b % pools::itemWords.size()] + trailingNumber(field(item, "name"))}});
      } else {
        Todo::getInstance()->deleteTodoByID(id);
      }
      // Read by id alone, so a deleted item is found too. Deleting is expected to set its flag and
      // leave the row, and a missing row is reported.
      Rows after = dao::getInstance()->selectFrom("todo", {{"id", id}});
      if (after.empty()) return problems_.push_back("item " + id + " vanished at operation " + std::to_string(index));
      return model_.write("item:" + trailingNumber(field(after.front(), "name")), index, current_,
                          {{"name", field(after.front(), "name")},
                           {"status", field(after.front(), "status")},
                           {"delete", field(after.front(), "delete")}});
    }
    case OpKind::EditProfile: {
      auto user = User::getInstance();
      user->reloadBasicUserData();
      user->setName(pools::userNames[op.a % pools::userNames.size()]);
      user->setBirthday(pools::birthdays[op.b % pools::birthdays.size()]);
      user->saveBasicUserInfoToDB();
      return model_.write("user", index, current_, userRow());
    }
    case OpKind::Sync:
      return;
  }
  // An added item: its first write.
  Rows rows = dao::getInstance()->selectFrom("todo", {{"uid", uid_}});
  // The new row is found by its number, which no other item of the run has. Had adding stored
  // nothing, no write would reach the model.
  for (const RowMap& row : rows)
    if (trailingNumber(field(row, "name")) == std::to_string(op.c))
      model_.write("item:" + std::to_string(op.c), index, current_,
                   {{"name", field(row, "name")}, {"status", field(row, "status")}, {"delete", field(row, "delete")}});
}

// ---- syncs and their faults ----------------------------------------------------------

int TwoDeviceRun::marked() {
  // Counts the rows of the current device that still wait for an acknowledged upload, over the
  // four tables that are synced.
  int count = 0;
  for (const char* table : {"user", "relations", "exam", "todo"})
    count += static_cast<int>(
        dao::getInstance()->executeQuery(std::string("SELECT 1 FROM ") + table + " WHERE has_local_change = '1'")
            .value_or(Rows{})
            .size());
  return count;
}

// Runs one whole sync of the current device and returns when it has ended. With an edit to make
// meanwhile, the proxy holds the answer back until the edit is stored, so the edit falls after the
// upload was sent and before it is acknowledged.
void TwoDeviceRun::runSync(const std::function<void()>& during) {
  auto processor = std::make_shared<DataSyncUpProcessor>();
  const int posts = proxy_->forwarded("POST");
  // Without marked rows no upload is to be expected, and waiting for one would only run into the
  // 30 s limit.
  const bool hold = during && marked() > 0;
  // Holding has to begin before the start, or the answer could pass before the edit is made.
  if (hold) proxy_->holdAnswers();
  processor->start();
  if (hold) {
    if (!platform::RunLoop::main().runUntil([&] { return proxy_->forwarded("POST") > posts; }, 30))
      problems_.push_back("an upload of marked rows never reached the server");
    during();
    proxy_->releaseAnswers();
  }
  processor->operationQueue().waitUntilAllOperationsAreFinished();
  // Asked for only after the queue is finished. A missing transmitter counts as a sync that did
  // not end, like one not idle within 60 s.
  auto transmitter = processor->transmitter();
  if (!transmitter ||
      !platform::RunLoop::main().runUntil([&] { return transmitter->state() == DataTransmitter::State::Idle; }, 60))
    problems_.push_back("a sync run did not end");
  platform::RunLoop::main().runUntilIdle();
  // With nothing to upload the edit is still made, just after the sync, so the operation is not
  // lost.
  if (during && !hold) during();
}

void TwoDeviceRun::sync(const Op& op, int index) {
  use(op.device);
  ++figures_.syncs;
  ++figures_.faults[faultName(op.fault)];
  using Fault = FaultProxy::Fault;
  // The fault applies to posts alone and is cleared once the sync has ended, so it cannot spoil
  // the next one.
  auto faulty = [&](Fault fault, std::string body = {}) {
    proxy_->setFault("POST", fault, std::move(body));
    runSync();
    proxy_->clearFault();
  };
  switch (op.fault) {
    case SyncFault::None:
      runSync();
      // Only a sync without a fault passes on knowledge in the model. After the other kinds
      // earlier writes stay candidates, even where the upload did reach the server.
      model_.cleanSync(index, op.device);
      return;
    case SyncFault::CutBeforePost: return faulty(Fault::CutBeforeForward);
    case SyncFault::AnswerLost: return faulty(Fault::DropAnswer);
    case SyncFault::TruncatedAnswer: return faulty(Fault::TruncateAnswer);
    case SyncFault::MalformedAnswer:
      // The text begins like a success but breaks off inside an object, so it cannot be parsed.
      return faulty(Fault::ReplaceAnswer, R"({"status":"success","data":{"relations":{"1000":{"rid":)");
    case SyncFault::ServerFailure:
      return faulty(Fault::ReplaceAnswer, R"({"status":"failure","status_msg":"服务器正在维护"})");
    case SyncFault::StopBetweenAcks: return stopBetweenAcks(op.b);
    case SyncFault::EditInFlight:
      runSync([&] {
        // The edit carries the index of the sync it falls into.
        for (const Op& edit : op.during) apply(edit, index);
      });
      return;
  }
}

// The answer is kept from the app and applied by hand up to `steps` of the kinds after the
// user's row, as if the process had stopped there; then the app starts again on its files.
void TwoDeviceRun::stopBetweenAcks(int steps) {
  auto secret = server_->database().query("SELECT usecret FROM accounts WHERE uid = ?", {uid_});
  const std::string path = dao::getInstance()->databasePath();
  DataUploadAllOperation pending(uid_, secret && !secret->empty() ? secret->front()["usecret"] : "", path);
  // Collected before the sync, while the rows are still as the sync will find them, so that sent()
  // and sentRows() describe the upload whose answer is applied below.
  const platform::http::FormFields fields = pending.collectFields();
  const int posts = proxy_->forwarded("POST");
  proxy_->setFault("POST", FaultProxy::Fault::DropAnswer);
  runSync();
  proxy_->clearFault();
  auto answer = parseJson(proxy_->withheldAnswer());
  // Without an upload or a readable answer there is nothing to apply, and the operation ends as a
  // plain lost answer, without a restart.
  if (fields.empty() || proxy_->forwarded("POST") == posts || !answer) return;
  const Json* data = objectForKeyNotNull(*answer, "data");
  if (!data || !data->is_object()) return;
  // What went up, as the operation kept it when it collected the fields.
  const DataUploadAllOperation::Sent& sent = pending.sent();
  // Like the empty Json below, this lives as long as the function, because the lambda returns a
  // reference to it when a kind was not sent.
  const KindRows noRows;
  auto sentOf = [&](const std::string& field) -> const KindRows& {
    auto it = pending.sentRows().find(field);
    return it == pending.sentRows().end() ? noRows : it->second;
  };
  const Json none;
  auto part = [&](const std::string& key) -> const Json& {
    const Json* value = objectForKeyNotNull(*data, key);
    return value ? *value : none;
  };
  {
    // The store is opened separately by its path, and the block closes it before the app starts
    // again on the same file.
    dao db(path);
    if (sent.user) {
      const KindRows& user = sentOf("user");
      DataUploadAllOperation::acknowledgeUser(part("user"), user.count(uid_) ? user.at(uid_) : RowMap(), db, uid_);
    }
    auto kinds = UploadKinds::current().all();
    // With steps = 0 only the user's row is acknowledged, with 2 the first two kinds as well. The
    // rest stay marked, as after a stop halfway.
    for (int i = 0; i < steps && i < static_cast<int>(kinds.size()); ++i)
      kinds[i].acknowledge(part(kinds[i].field), sentOf(kinds[i].field), db, uid_);
  }
  const int device = current_;
  // Without this use() would see the device as current already and return, and the app would go on
  // with its old objects.
  current_ = -1;
  use(device);
}

// Syncs both devices in turn until a round begins with no marked row on either, at most six times.
// Rows still marked after that are reported by the checker.
void TwoDeviceRun::syncUntilQuiet() {
  for (int round = 0; round < 6; ++round) {
    int waiting = 0;
    for (int device : {0, 1}) {
      use(device);
      waiting += marked();
      runSync();
    }
    if (waiting == 0) break;
  }
  // Device A synced before B in the last round, so it fetches once more what B may have brought to
  // the server.
  use(0);
  runSync();
}

// ---- the checker ---------------------------------------------------------------------

Rows TwoDeviceRun::remote(const std::string& sql) {
  // The statement must have exactly one placeholder, for the uid. A failed query is noted as a
  // problem and then reads as no rows.
  auto rows = server_->database().query(sql, {uid_});
  if (!rows) problems_.push_back("the server's database: " + server_->database().lastError());
  return rows.value_or(Rows{});
}

std::vector<std::string> TwoDeviceRun::snapshot() {
  dao& db = *dao::getInstance();
  std::vector<std::string> out;
  for (const RowMap& r : db.selectFrom("user", {{"uid", uid_}}))
    out.push_back(line(r, "user", {"name", "birthday", "tizhi", "diseases", "province", "city"}));
  for (const RowMap& r : db.selectFrom("relations", {{"uid", uid_}, {"status", "1"}}))
    out.push_back(line(r, "member", {"rid", "name", "birthday", "gender", "tizhi", "diseases", "province", "city"}));
  for (const RowMap& r : db.selectFrom("exam", {{"uid", uid_}})) out.push_back(line(r, "exam", {"id", "rid", "tizhi", "detail"}));
  // Sorted because the checker looks the lines up by binary search; the same holds for the
  // server's lines.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> TwoDeviceRun::serverSnapshot() {
  std::vector<std::string> out;
  for (RowMap r : remote("SELECT * FROM accounts WHERE uid = ?")) {
    // The server calls this column birth, and the exam's id examid. Both are copied to the
    // device's names so that equal rows give equal lines.
    r["birthday"] = r["birth"];
    out.push_back(line(r, "user", {"name", "birthday", "tizhi", "diseases", "province", "city"}));
  }
  for (const RowMap& r : remote("SELECT * FROM members WHERE uid = ? AND status = '1'"))
    out.push_back(line(r, "member", {"rid", "name", "birthday", "gender", "tizhi", "diseases", "province", "city"}));
  for (RowMap r : remote("SELECT * FROM exams WHERE uid = ?")) {
    r["id"] = r["examid"];
    out.push_back(line(r, "exam", {"id", "rid", "tizhi", "detail"}));
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> TwoDeviceRun::check() {
  std::vector<std::string> found;
  auto expect = [&](bool ok, const std::string& problem) {
    if (!ok) found.push_back(problem);
  };
  const std::vector<std::string> onServer = serverSnapshot();
  for (int device : {0, 1}) {
    use(device);
    const std::string who = std::string("device ") + kDeviceNames[device];
    const int marks = marked();
    expect(marks == 0, who + " keeps " + std::to_string(marks) + " marked rows");
    const std::vector<std::string> here = snapshot();
    // Compared in both directions: the first loop finds what only the device has, the second what
    // only the server has.
    for (const std::string& l : here)
      expect(std::binary_search(onServer.begin(), onServer.end(), l), who + " has what the server has not: " + l);
    for (const std::string& l : onServer)
      expect(std::binary_search(here.begin(), here.end(), l), who + " lacks the server's " + l);
    // The shopping list is not downloaded: each device's own list is on the server.
    for (const RowMap& item : liveItems()) {
      auto rows = server_->database().query(
          "SELECT * FROM shopping_items WHERE uid = ? AND name = ? AND status = ? AND removed = '0'",
          {uid_, field(item, "name"), field(item, "status")});
      expect(rows && rows->size() == 1, who + "'s item " + field(item, "name") + " is on the server " +
                                            std::to_string(rows ? rows->size() : 0) + " times as it is here");
    }
  }

  // Members: one live member per name, as the edits left it.
  std::map<std::string, std::vector<RowMap>> live;
  std::map<std::string, RowMap> byRid;
  for (const RowMap& r : remote("SELECT * FROM members WHERE uid = ?")) {
    // Removed members are kept here too, since an exam may still point to one, while the live list
    // holds status "1" only.
    byRid[field(r, "rid")] = r;
    if (field(r, "status") == "1") live[field(r, "name")].push_back(r);
  }
  for (const auto& [name, rows] : live) {
    expect(rows.size() == 1, "the server has " + std::to_string(rows.size()) + " live members named " + name);
    expect(model_.records().count("member:" + name) == 1, "the server has a member " + name + " nobody added");
  }
  auto checkFields = [&](const std::string& record, const RowMap& row, const std::vector<const char*>& columns) {
    for (const char* f : columns) {
      auto allowed = model_.candidates(record, f);
      // An empty set means that the model saw no write to the field, so there is nothing to hold
      // the server's value against.
      expect(allowed.empty() || allowed.count(field(row, f)),
             record + " has " + f + " \"" + field(row, f) + "\" on the server; the edits leave " + joined(allowed));
    }
  };
  for (const std::string& record : model_.records()) {
    if (record.rfind("member:", 0) != 0) continue;
    const std::string name = record.substr(7);
    auto status = model_.candidates(record, "status");
    const bool isLive = live.count(name) > 0;
    // If one device deleted a member while the other, not knowing, edited it, the candidates are
    // "0" and "1" and either outcome passes. With "1" alone the member must be live, with "0"
    // alone it must be gone.
    const bool mayBeLive = status.count("1") || status.count(SyncModel::kEither);
    const bool mayBeGone = status.count("0") || status.count(SyncModel::kEither);
    expect(isLive || mayBeGone, "member " + name + " is lost: the edits leave it live");
    expect(!isLive || mayBeLive, "member " + name + " is live on the server: the edits removed it");
    // A status of "?" means an edit may have landed on this name through a rename, so the fields
    // are not compared.
    if (isLive && !status.count(SyncModel::kEither)) checkFields(record, live[name].front(), kMemberFields);
  }

  // The user's own row.
  auto account = remote("SELECT * FROM accounts WHERE uid = ?");
  if (!account.empty()) {
    account.front()["birthday"] = account.front()["birth"];
    checkFields("user", account.front(), kUserFields);
  }

  // Shopping items: each once, as the edits left it.
  std::map<std::string, std::vector<RowMap>> items;
  for (const RowMap& r : remote("SELECT * FROM shopping_items WHERE uid = ?"))
    items[trailingNumber(field(r, "name"))].push_back(r);
  for (const auto& [token, rows] : items) {
    // Removed items count as well, so an item uploaded twice is found even if one of its rows is
    // removed.
    expect(rows.size() == 1, "the server has item " + token + " " + std::to_string(rows.size()) + " times");
    expect(model_.records().count("item:" + token) == 1, "the server has an item " + token + " nobody added");
  }
  for (const std::string& record : model_.records()) {
    if (record.rfind("item:", 0) != 0) continue;
    const std::string token = record.substr(5);
    auto deleted = model_.candidates(record, "delete");
    auto it = items.find(token);
    // The device's "delete" is called "removed" on the server. An item with no row there counts as
    // not live, which passes only if it may have been deleted.
    const bool isLive = it != items.end() && field(it->second.front(), "removed") == "0";
    expect(isLive || deleted.count("1"), "item " + token + " is lost: the edits leave it on the list");
    expect(!isLive || deleted.count("0"), "item " + token + " is live on the server: the edits deleted it");
    if (isLive && deleted == std::set<std::string>{"0"}) checkFields(record, it->second.front(), kItemFields);
  }

  // Exams: each once, on its person; none lands on a removed member unless a removal explains it.
  std::map<std::string, std::vector<RowMap>> exams;
  // Exams are matched by the number at the end of their answers: "1:2,2:3,60:17" is exam 17.
  for (const RowMap& r : remote("SELECT * FROM exams WHERE uid = ?")) exams[trailingNumber(field(r, "detail"))].push_back(r);
  std::set<std::string> taken;
  for (const SyncModel::Exam& exam : model_.exams) {
    const std::string token = std::to_string(exam.token);
    taken.insert(token);
    auto it = exams.find(token);
    const std::size_t count = it == exams.end() ? 0 : it->second.size();
    expect(count == 1, "exam " + token + " is on the server " + std::to_string(count) + " times");
    if (count == 0) continue;
    const std::string rid = field(it->second.front(), "rid");
    if (exam.member.empty()) {
      // The user's own exams carry the rid -1, members' exams the rid of a row in the members
      // table.
      expect(rid == "-1", "the user's exam " + token + " is on member " + rid);
      continue;
    }
    auto owner = byRid.find(rid);
    expect(owner != byRid.end(), "exam " + token + " of " + exam.member + " is on no member (rid " + rid + ")");
    if (owner != byRid.end() && field(owner->second, "status") != "1")
      expect(model_.removalMayCover(exam), "exam " + token + " of " + exam.member + " is on the removed member " +
                                               field(owner->second, "name") + " (rid " + rid + ")");
  }
  for (const auto& [token, rows] : exams) expect(taken.count(token) == 1, "the server has an exam " + token + " nobody took");
  return found;
}

// Shortens a failing list by leaving out pieces, large ones first: 200 operations are tried
// without 100 at a time, then 50, down to single ones. A shorter list is kept if it still fails in
// whatever way, not necessarily with the same problem. Each try is a full run on a fresh object,
// which is why maxRuns limits them.
std::vector<Op> TwoDeviceRun::shrink(std::vector<Op> ops, int maxRuns, int& runs) {
  runs = 0;
  for (std::size_t chunk = std::max<std::size_t>(ops.size() / 2, 1); chunk >= 1 && runs < maxRuns;) {
    bool dropped = false;
    for (std::size_t start = 0; start < ops.size() && runs < maxRuns;) {
      std::vector<Op> fewer(ops.begin(), ops.begin() + start);
      fewer.insert(fewer.end(), ops.begin() + std::min(ops.size(), start + chunk), ops.end());
      ++runs;
      if (!fewer.empty() && !TwoDeviceRun().run(fewer).empty()) {
        // The start stays where it is, because the operations after the dropped piece have moved
        // up to it.
        ops = std::move(fewer);
        dropped = true;
      } else {
        start += chunk;
      }
    }
    // A size is repeated as long as it drops something, since one removal can make another
    // possible. A pass of single operations that drops none ends the search.
    if (!dropped) {
      if (chunk == 1) break;
      chunk /= 2;
    }
  }
  return ops;
}

}  // namespace tavemo::test
