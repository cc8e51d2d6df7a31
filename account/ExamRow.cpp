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

}  // namespace

std::span<const ExamRow::Column> ExamRow::columns() { return kColumns; }

void ExamRow::setupFromDB(const RowMap& row) {
  if (row.empty()) return;
  for (const Column& c : kColumns) {
    auto it = row.find(c.name);
    if (it != row.end()) this->*c.field = it->second;
  }
}

ValueMap ExamRow::values() const {
  ValueMap values;
  for (const Column& c : kColumns) values.emplace(c.name, this->*c.field);
  return values;
}

}  // namespace tavemo
