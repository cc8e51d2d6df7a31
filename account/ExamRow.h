#pragma once
// One stored constitution exam as the account keeps it: the plain columns of a row of
// `exam`, beside the member record. What is done with exams lives with the exam record.

#include <map>
#include <span>
#include <string>

#include "store/dao.h"

namespace tavemo {

struct ExamRow {
  std::string examId;
  std::string uid = "0";
  std::string rid = "0";  // "-1" for the user's own exam
  std::string hasLocalChange = "0";
  std::string age = "0";
  std::string gender = "0";
  std::string tizhi = "N";
  std::string jianyou;
  std::string qingxiang;
  std::string yxzhiliao;
  std::string zuhe;
  std::string total_score = "0";
  std::string detail_score;
  std::string add_time = "0";
  std::string detail;

  // A stored column and the field it fills.
  struct Column {
    const char* name;
    std::string ExamRow::*field;
  };
  static std::span<const Column> columns();

  // Copies the stored columns; an empty row changes nothing.
  void setupFromDB(const RowMap& row);
  // Column → value of every stored column.
  ValueMap values() const;

  // Exams of the account waiting for upload, keyed by id, each with the member's name
  // ("" for the user's own). The upload reads them beside the other records.
  static bool detectUserLocalChange(std::map<std::string, RowMap>& userData, dao& db, const std::string& uid);
};

}  // namespace tavemo
