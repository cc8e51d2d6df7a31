/*
 * Ties the columns of `exam` to the fields of ExamRow through one table, kColumns. Loading,
 * writing out and the upload query all walk it, so an added column takes part in all three. The
 * upload itself bypasses the struct and passes raw rows on.
 */
#include "account/ExamRow.h"

namespace tavemo {

namespace {

const ExamRow::Column kColumns[] = {
    {"id", &ExamRow::examId},          {"uid", &ExamRow::uid},
    {"rid", &ExamRow::rid},            {"has_local_change", &ExamRow::hasLocalChange},
    {"age", &ExamRow::age},            {"gender", &ExamRow::gender},
    {"tizhi", &ExamRow::tizhi},        {"jianyou", &ExamRow::jianyou},
    {"qingxiang", &ExamRow::qingxiang}, {"yxzhiliao", &ExamRow::yxzhiliao},
    {"zuhe", &ExamRow::zuhe},          {"total_score", &ExamRow::total_score},
    {"detail_score", &ExamRow::detail_score}, {"add_time", &ExamRow::add_time},
    {"detail", &ExamRow::detail},
};

// The aliases give plain keys such as "id", which detectUserLocalChange() looks up. The outer join
// keeps exams that have no member row, with "" as the name.
std::string uploadQuery() {
  std::string columns;
  for (const ExamRow::Column& c : kColumns) columns += std::string("exam.") + c.name + " AS " + c.name + ", ";
  // Member ids are per account, so the join needs the owner too.
  return "SELECT " + columns +
         "IFNULL(relations.name, '') AS name FROM exam LEFT OUTER JOIN relations"
         " ON relations.rid = exam.rid AND relations.uid = exam.uid"
         " WHERE exam.uid = ? AND exam.has_local_change = '1'";
}

}  // namespace

std::span<const ExamRow::Column> ExamRow::columns() { return kColumns; }

void ExamRow::setupFromDB(const RowMap& row) {
  if (row.empty()) return;
  for (const Column& c : kColumns) {
    auto it = row.find(c.name);
    // A column absent from the row leaves the field at its present value, such as "N" for tizhi.
    if (it != row.end()) this->*c.field = it->second;
  }
}

ValueMap ExamRow::values() const {
  ValueMap values;
  for (const Column& c : kColumns) values.emplace(c.name, this->*c.field);
  return values;
}

bool ExamRow::detectUserLocalChange(std::map<std::string, RowMap>& userData, dao& db, const std::string& uid) {
  static const std::string sql = uploadQuery();
  auto rows = db.executeQuery(sql, {uid});
  if (!rows) return false;
  bool added = false;
  for (RowMap& row : *rows) {
    // Taken before the row is moved into the map, where it serves as the key.
    std::string id = row["id"];
    userData[id] = std::move(row);
    added = true;
  }
  return added;
}

}  // namespace tavemo
