/*
 * Builds the account answer by reading four tables and renaming their columns to wire names.
 * Static field tables drive the copying: a query yields rows, and each row becomes an object
 * holding just the listed fields. The result is all or nothing, so a failed query never looks like
 * an account without members or results.
 */
#include "server/methods/AccountData.h"

namespace tavemo::server {

namespace {

// Wire name → column, in the order the answer lists them.
struct Field {
  const char* wire;
  const char* column;
};

// The query selects every column of the account, password salt and hash included; this list
// decides what leaves the server. The e-mail column goes out as "branch_uname".
const Field kUserFields[] = {
    {"uid", "uid"},           {"usecret", "usecret"}, {"name", "name"},   {"tizhi", "tizhi"},
    {"diseases", "diseases"}, {"gender", "gender"},   {"birth", "birth"}, {"city", "city"},
    {"province", "province"}, {"branch_uname", "email"},
};
const Field kMemberFields[] = {
    {"uid", "uid"},       {"rid", "rid"},         {"name", "name"},     {"birth", "birthday"},
    {"tizhi", "tizhi"},   {"gender", "gender"},   {"mobile", "mobile"}, {"diseases", "diseases"},
    {"status", "status"}, {"city", "city"},       {"province", "province"},
};
const Field kExamFields[] = {
    {"examid", "examid"},           {"uid", "uid"},
    {"rid", "rid"},                 {"age", "age"},
    {"gender", "gender"},           {"tizhi", "tizhi"},
    {"jianyou", "jianyou"},         {"qingxiang", "qingxiang"},
    {"yxzhiliao", "yxzhiliao"},     {"zuhe", "zuhe"},
    {"total_score", "total_score"}, {"detail_score", "detail_score"},
    {"detail", "detail"},           {"add_time", "add_time"},
};
const Field kDiseaseFields[] = {
    {"disease_id", "id"}, {"disease_parent_id", "pid"}, {"disease_name", "name"}, {"note", "note"}};

template <std::size_t N>
Json objectOf(const ServerDatabase::Row& row, const Field (&fields)[N]) {
  Json object = Json::object();
  for (const Field& f : fields) object[f.wire] = row.at(f.column);
  return object;
}

template <std::size_t N>
std::optional<Json> arrayOf(ServerDatabase& database, const std::string& sql, const ServerDatabase::Values& values,
                            const Field (&fields)[N]) {
  auto rows = database.query(sql, values);
  // A failed query gives nothing, while a query without rows gives an empty array; the caller
  // relies on the difference.
  if (!rows) return std::nullopt;
  Json array = Json::array();
  for (const auto& row : *rows) array.push_back(objectOf(row, fields));
  return array;
}

}  // namespace

std::optional<Json> accountData(ServerDatabase& database, const std::string& uid) {
  auto users = database.query("SELECT * FROM accounts WHERE uid = ?", {uid});
  if (!users || users->size() != 1) return std::nullopt;
  auto relations = arrayOf(database, "SELECT * FROM members WHERE uid = ? ORDER BY rid", {uid}, kMemberFields);
  auto exams = arrayOf(database, "SELECT * FROM exams WHERE uid = ? ORDER BY examid", {uid}, kExamFields);
  // Sorts ids by number, so "9" comes before "10", which text order would reverse. The second key
  // settles ids with equal numbers, such as "7" and "07".
  auto diseases = arrayOf(database, "SELECT * FROM disease_list ORDER BY CAST(id AS INTEGER), id", {}, kDiseaseFields);
  if (!relations || !exams || !diseases) return std::nullopt;
  Json data = Json::object();
  data["user"] = objectOf(users->front(), kUserFields);
  data["relation"] = std::move(*relations);
  // At this level "tizhi" is the list of test results; inside the user, member and result objects
  // the same name is a single column.
  data["tizhi"] = std::move(*exams);
  data["diseaselist"] = std::move(*diseases);
  return data;
}

}  // namespace tavemo::server
