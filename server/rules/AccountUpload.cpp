#include "server/rules/AccountUpload.h"

#include <set>
#include <vector>

#include "common/Limits.h"
#include "common/TextConventions.h"
#include "platform/foundation/Utf8.h"

namespace tavemo::server {

namespace {

constexpr const char* kMalformed = "上传的数据格式不对，请更新应用后再试";
constexpr const char* kNoName = "上传的家人或购物项没有名字";
constexpr const char* kNameTooLong = "名字太长了，取个短一点的吧。";
constexpr const char* kItemTooLong = "购物项太长了，请写短一点";
constexpr const char* kIncompleteExam = "上传的测试结果不完整";
constexpr const char* kOtherAccount = "上传的数据不属于这个账户，请重新登录";
constexpr const char* kBadText = "内容里有无法保存的字符";
constexpr const char* kValueTooLong = "内容太长了，请写短一点";
constexpr const char* kMemberRefused = "这个测试结果所属的家人没能同步";

// The form's fields in the order they are applied: members before the exams that name them.
const char* const kFields[] = {"user", "relations", "tizhi", "todolist"};

constexpr std::size_t kMaxDeviceBytes = 128;

// Wire key → column. Only keys the entry carries are written, so a field the app left out
// keeps what the server had.
struct Column {
  const char* wire;
  const char* column;
};
const Column kUserColumns[] = {{"name", "name"},         {"birth", "birth"},   {"gender", "gender"},
                               {"tizhi", "tizhi"},       {"diseases", "diseases"}, {"mobile", "mobile"},
                               {"city", "city"},         {"province", "province"}};
const Column kMemberColumns[] = {{"name", "name"},       {"birthday", "birthday"}, {"gender", "gender"},
                                 {"tizhi", "tizhi"},     {"diseases", "diseases"}, {"mobile", "mobile"},
                                 {"addtime", "addtime"}, {"status", "status"},     {"city", "city"},
                                 {"province", "province"}};
const Column kExamColumns[] = {{"age", "age"},
                               {"gender", "gender"},
                               {"tizhi", "tizhi"},
                               {"jianyou", "jianyou"},
                               {"qingxiang", "qingxiang"},
                               {"yxzhiliao", "yxzhiliao"},
                               {"zuhe", "zuhe"},
                               {"total_score", "total_score"},
                               {"detail_score", "detail_score"},
                               {"detail", "detail"},
                               {"add_time", "add_time"}};
const Column kItemColumns[] = {{"name", "name"},         {"status", "status"},   {"delete", "removed"},
                               {"date", "date"},         {"addtime", "addtime"}, {"note", "note"},
                               {"order", "item_order"},  {"category_id", "category_id"},
                               {"item_id", "item_id"}};

// Length as the phone counts it, in UTF-16 code units (the text is valid UTF-8 once parsed).
using platform::utf16Length;

bool has(const Json& entry, const char* key) { return entry.contains(key) && !entry[key].is_null(); }
std::string text(const Json& entry, const char* key) { return stringForKey(entry, key); }

// Writes the entry's columns; a column whose key the entry lacks keeps its value. One SQL
// text per table whatever the entry holds (each column takes a "present" flag and a value),
// so no upload can fill the statement cache with variants.
template <std::size_t N>
bool write(ServerDatabase& db, const char* table, const Json& entry, const Column (&columns)[N],
           const std::string& where, const ServerDatabase::Values& whereValues) {
  std::vector<std::string> parts;
  ServerDatabase::Values values;
  for (const Column& c : columns) {
    parts.push_back(std::string(c.column) + " = CASE ? WHEN '1' THEN ? ELSE " + c.column + " END");
    values.push_back(has(entry, c.wire) ? "1" : "0");
    values.push_back(text(entry, c.wire));
  }
  values.insert(values.end(), whereValues.begin(), whereValues.end());
  return db.execute(std::string("UPDATE ") + table + " SET " + join(parts, ", ") + " WHERE " + where, values);
}

// A new row of only its key columns (the others take the table's defaults); its row id.
std::optional<std::int64_t> insertKeys(ServerDatabase& db, const char* table,
                                       const std::vector<std::pair<std::string, std::string>>& keys) {
  std::vector<std::string> names, marks;
  ServerDatabase::Values values;
  for (const auto& [name, value] : keys) {
    names.push_back(name);
    marks.push_back("?");
    values.push_back(value);
  }
  return db.insert(std::string("INSERT INTO ") + table + " (" + join(names, ", ") + ") VALUES (" +
                       join(marks, ", ") + ")",
                   values);
}

// An entry of a field: an object of texts (numbers are taken as their decimal text).
bool isFlatEntry(const Json& entry) {
  if (!entry.is_object()) return false;
  for (const auto& [key, value] : entry.items())
    if (value.is_object() || value.is_array()) return false;
  return true;
}

bool isId(const std::string& key) { return parseInteger(key).has_value() && key.size() <= 18; }

}  // namespace

AccountUpload::AccountUpload(ServerDatabase& database, std::string uid, std::string device)
    : db_(database), uid_(std::move(uid)), device_(std::move(device)) {}

bool AccountUpload::fail(const char* message) {
  error_ = message;
  return false;
}

bool AccountUpload::read(const std::map<std::string, std::string>& form) {
  if (device_.size() > kMaxDeviceBytes) return fail(kMalformed);
  for (const char* name : kFields) {
    auto it = form.find(name);
    if (it == form.end()) continue;
    auto parsed = parseJson(it->second);
    if (!parsed || !parsed->is_object()) return fail(kMalformed);
    if (std::string(name) == "user") {
      if (!isFlatEntry(*parsed)) return fail(kMalformed);
    } else {
      for (const auto& [key, entry] : parsed->items())
        if (!isId(key) || !isFlatEntry(entry)) return fail(kMalformed);
    }
    fields_[name] = std::move(*parsed);
  }
  return true;
}

bool AccountUpload::apply() {
  bool ok = db_.transaction([&] {
    // Run again from the start when the database asks for it (a race with another process).
    ack_ = Json::object();
    rids_.clear();
    refusedMembers_.clear();
    refused_ = Json::array();
    error_.clear();
    for (const char* name : kFields) {
      auto it = fields_.find(name);
      if (it == fields_.end()) continue;
      const std::string field = name;
      Json& answer = ack_[field] = Json::object();
      if (field == "user") {
        if (it->second.empty()) continue;
        if (applyUser(it->second)) answer["has_local_change"] = "0";
        else if (!refuse(field, uid_)) return false;
        continue;
      }
      auto order = applyOrder(field, it->second);
      if (!order) return false;
      for (const std::string& key : *order) {
        const Json& entry = it->second.at(key);
        bool done = field == "relations" ? applyMember(key, entry)
                    : field == "tizhi"   ? applyExam(key, entry)
                                         : applyItem(key, entry);
        if (!done && !refuse(field, key)) return false;
        if (!done && field == "relations") refusedMembers_.insert(key);
      }
    }
    if (!refused_.empty()) ack_["refused"] = refused_;
    return true;
  });
  if (!ok) ack_ = Json::object();
  return ok;
}

bool AccountUpload::refuse(const std::string& field, const std::string& key) {
  // No reason: the database failed, and the whole upload with it.
  if (error_.empty()) return false;
  refused_.push_back(Json{{"field", field}, {"id", key}, {"reason", error_}});
  error_.clear();
  return true;
}

// The order of a field's entries as they are applied. Members the server knows by their id
// come first, then the device's own ids, removals before the others: a member this upload
// removes is never the match by name for a new one, however the ids sort as text.
std::optional<std::vector<std::string>> AccountUpload::applyOrder(const std::string& field, const Json& entries) {
  std::vector<std::string> known, removed, added;
  if (field != "relations") {
    for (const auto& [key, entry] : entries.items()) known.push_back(key);
    return known;
  }
  auto rows = db_.query("SELECT rid FROM members WHERE uid = ?", {uid_});
  if (!rows) return std::nullopt;
  std::set<std::string> rids;
  for (const auto& row : *rows) rids.insert(row.at("rid"));
  for (const auto& [key, entry] : entries.items()) {
    if (rids.contains(key)) known.push_back(key);
    else if (has(entry, "status") && text(entry, "status") == "0") removed.push_back(key);
    else added.push_back(key);
  }
  known.insert(known.end(), removed.begin(), removed.end());
  known.insert(known.end(), added.begin(), added.end());
  return known;
}

bool AccountUpload::admit(const Json& entry) {
  std::string owner = text(entry, "uid");
  if (!owner.empty() && owner != uid_) return fail(kOtherAccount);
  for (const auto& [key, value] : entry.items()) {
    if (!value.is_string()) continue;
    const auto& v = value.get_ref<const std::string&>();
    if (v.size() > kMaxStoredValueBytes) return fail(kValueTooLong);
    if (!isStorableText(v)) return fail(kBadText);
  }
  return true;
}

bool AccountUpload::applyUser(const Json& entry) {
  if (!admit(entry)) return false;
  if (utf16Length(text(entry, "name")) > kMaxPersonNameUnits) return fail(kNameTooLong);
  // "password" in the entry is the access secret the device signs with: never taken from here.
  return write(db_, "accounts", entry, kUserColumns, "uid = ?", {uid_});
}

bool AccountUpload::applyMember(const std::string& key, const Json& entry) {
  if (!admit(entry)) return false;
  const std::string name = text(entry, "name");
  if (name.empty()) return fail(kNoName);
  if (utf16Length(name) > kMaxPersonNameUnits) return fail(kNameTooLong);
  const std::string status = has(entry, "status") ? text(entry, "status") : "1";
  if (status != "0" && status != "1") return fail(kMalformed);

  std::string rid;
  auto byId = db_.query("SELECT uid, status FROM members WHERE rid = ?", {key});
  if (!byId) return false;
  Json kept;  // the entry as stored, when it may not be as sent
  if (!byId->empty()) {
    if (byId->front().at("uid") != uid_) return fail(kOtherAccount);
    rid = key;
    // No screen brings a removed member back: a "1" for one is a device's older state (an edit
    // made elsewhere before it heard of the removal). Its other fields are taken; it stays removed.
    if (byId->front().at("status") == "0" && status == "1") {
      kept = entry;
      kept["status"] = "0";
    }
  } else {
    // A device's own id: the member may have arrived before (an upload whose acknowledgement
    // was lost), from this device under this id, or under its name. A removal may also name a
    // member that is removed already.
    auto byOrigin =
        db_.query("SELECT rid FROM members WHERE uid = ? AND device = ? AND local_id = ?", {uid_, device_, key});
    if (!byOrigin) return false;
    if (!byOrigin->empty()) rid = byOrigin->front().at("rid");
    auto live = db_.query("SELECT rid FROM members WHERE uid = ? AND name = ? AND status = '1' ORDER BY rid",
                          {uid_, name});
    if (!live) return false;
    if (rid.empty() && !live->empty()) rid = live->front().at("rid");
    if (rid.empty() && status == "0") {
      auto removed = db_.query("SELECT rid FROM members WHERE uid = ? AND name = ? ORDER BY rid DESC", {uid_, name});
      if (!removed) return false;
      if (!removed->empty()) rid = removed->front().at("rid");
    }
    if (rid.empty()) {
      auto id = insertKeys(db_, "members", {{"uid", uid_}, {"device", device_}, {"local_id", key}});
      if (!id) return false;
      rid = std::to_string(*id);
    }
  }
  if (!write(db_, "members", kept.is_null() ? entry : kept, kMemberColumns, "uid = ? AND rid = ?", {uid_, rid}))
    return false;
  rids_[key] = rid;
  ack_["relations"][key] = Json{{"rid", rid}, {"name", name}, {"has_local_change", "0"}};
  return true;
}

// The server's member id an exam belongs to: "-1" for the account's own, a member of this
// upload by the device's id, a member already known by the server's id, or by the name the
// exam carries. An id of another account's member is refused.
std::optional<std::string> AccountUpload::memberRid(const Json& entry) {
  std::string rid = has(entry, "rid") ? text(entry, "rid") : "-1";
  if (rid == "-1") return rid;
  if (auto it = rids_.find(rid); it != rids_.end()) return it->second;
  // Only an integer can be a member's id (and only one is compared with the id column).
  if (isId(rid)) {
    auto byId = db_.query("SELECT uid FROM members WHERE rid = ?", {rid});
    if (!byId) return std::nullopt;
    if (!byId->empty()) {
      if (byId->front().at("uid") == uid_) return rid;
      fail(kOtherAccount);
      return std::nullopt;
    }
  }
  std::string name = text(entry, "name");
  if (!name.empty()) {
    auto byName = db_.query("SELECT rid FROM members WHERE uid = ? AND name = ? AND status = '1' ORDER BY rid",
                            {uid_, name});
    if (!byName) return std::nullopt;
    if (!byName->empty()) return byName->front().at("rid");
  }
  return rid;  // kept as the device sent it
}

bool AccountUpload::applyExam(const std::string& key, const Json& entry) {
  if (!admit(entry)) return false;
  // An empty "detail" is a result stored without its answers, which is still a result.
  if (text(entry, "tizhi").empty()) return fail(kIncompleteExam);
  if (has(entry, "rid") && refusedMembers_.contains(text(entry, "rid"))) return fail(kMemberRefused);
  auto rid = memberRid(entry);
  if (!rid) return false;

  std::string id;
  auto byId = db_.query("SELECT uid FROM exams WHERE examid = ?", {key});
  if (!byId) return false;
  if (!byId->empty()) {
    if (byId->front().at("uid") != uid_) return fail(kOtherAccount);
    id = key;
  } else {
    auto byOrigin =
        db_.query("SELECT examid FROM exams WHERE uid = ? AND device = ? AND local_id = ?", {uid_, device_, key});
    if (!byOrigin) return false;
    if (!byOrigin->empty()) id = byOrigin->front().at("examid");
  }
  if (id.empty()) {
    auto inserted = insertKeys(db_, "exams", {{"uid", uid_}, {"device", device_}, {"local_id", key}});
    if (!inserted) return false;
    id = std::to_string(*inserted);
  }
  if (!write(db_, "exams", entry, kExamColumns, "examid = ?", {id}) ||
      !db_.execute("UPDATE exams SET rid = ? WHERE examid = ?", {*rid, id}))
    return false;
  ack_["tizhi"][key] = Json{{"id", id}, {"rid", *rid}, {"has_local_change", "0"}};
  return true;
}

bool AccountUpload::applyItem(const std::string& key, const Json& entry) {
  if (!admit(entry)) return false;
  if (utf16Length(text(entry, "name")) > kMaxShoppingItemUnits) return fail(kItemTooLong);
  auto found = db_.query("SELECT id FROM shopping_items WHERE uid = ? AND device = ? AND id = ?", {uid_, device_, key});
  if (!found) return false;
  if (found->empty() && !insertKeys(db_, "shopping_items", {{"uid", uid_}, {"device", device_}, {"id", key}}))
    return false;
  if (!write(db_, "shopping_items", entry, kItemColumns, "uid = ? AND device = ? AND id = ?", {uid_, device_, key}))
    return false;
  ack_["todolist"][key] = Json{{"has_local_change", "0"}};
  return true;
}

}  // namespace tavemo::server
