#pragma once
// One constitution exam of the signed-in user or of a family member: a row of `exam` with
// what is done with it (storing, the id counter, the exam shown for a person, the upload).

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "account/ExamRow.h"
#include "store/dao.h"

namespace tavemo {

class Person;
struct TizhiAnalyzeResult;

class Tizhi : public ExamRow {
 public:
  Tizhi() = default;
  explicit Tizhi(ExamRow row) : ExamRow(std::move(row)) {}

  // The member's name, only to find the member's row when saving; not stored.
  std::string name;

  // Stores a new exam and stamps its type on the person's row. The insert's row id,
  // or -1 (nothing written) without uid, rid or a tested type.
  std::int32_t addToDB() const;

  // "平和质" … "特禀质", "还未测试" for "N"; nothing for any other code.
  static std::optional<std::string> tizhiNameByTizhi(const std::string& tizhi);
  static std::string getNextExamID();
  // The exam shown for a person: the newest not yet uploaded, else the newest, else a new one.
  static Tizhi getRepresentTizhiByUID(const std::string& uid, const std::string& rid);
  // detectUserLocalChange (the exams waiting for upload) comes with the plain row.

  // Stores a finished questionnaire result as a new exam of `person` for the signed-in
  // account, with a fresh local id. Answers addToDB's result.
  static std::int32_t saveTestResult(const TizhiAnalyzeResult& result, const Person& person);
};

}  // namespace tavemo
