/*
 * Stores constitution exams in the local database and picks the one that represents a person. A
 * finished result is copied into an exam row by saveTestResult, which gives it a local id and
 * passes it to addToDB; that inserts the exam first and then stamps its type on the user's or
 * member's row. Both rows are marked as locally changed. A rid of "-1" stands for the user
 * throughout.
 */
#include "constitution/Tizhi.h"

#include "account/LocalIdCounter.h"
#include "account/Person.h"
#include "account/User.h"
#include "common/TextConventions.h"
#include "constitution/TizhiAnalyze.h"

namespace tavemo {

namespace {

// Ids are decimal text of different lengths (server ids, local ids from 1000, negative
// fallbacks), so newest-first must compare them as numbers.
constexpr const char* kNewestFirst = " ORDER BY CAST(id AS INTEGER) DESC";


}  // namespace

std::int32_t Tizhi::addToDB() const {
  if (uid.empty() || rid.empty() || tizhi.empty() || tizhi == "N") return -1;
  auto db = dao::getInstance();
  ValueMap values = this->values();
  values.insert_or_assign("has_local_change", "1");
  std::int32_t inserted = db->insertInto("exam", values);
  // The person shows the new type only once the exam behind it is stored.
  if (inserted <= 0) return inserted;
  ValueMap stamp{{"tizhi", tizhi}, {"has_local_change", "1"}};
  if (rid == "-1") {
    db->update("user", stamp, {{"uid", uid}});
  } else {
    // A member is matched among rows with status "1", by name when there is one and by rid
    // otherwise; the two are not combined.
    ValueMap where{{"uid", uid}, {"status", "1"}};
    if (!name.empty()) where.emplace("name", name);
    else where.emplace("rid", rid);
    db->update("relations", stamp, where);
  }
  // The answer reports the insert alone, not whether a person's row matched the stamp.
  return inserted;
}

std::optional<std::string> Tizhi::tizhiNameByTizhi(const std::string& tizhi) {
  static const std::map<std::string, std::string> names{
      {"N", "还未测试"}, {"A", "平和质"}, {"B", "气虚质"}, {"C", "阳虚质"}, {"D", "阴虚质"},
      {"E", "痰湿质"},   {"F", "湿热质"}, {"G", "血瘀质"}, {"H", "气郁质"}, {"I", "特禀质"},
  };
  auto it = names.find(tizhi);
  if (it == names.end()) return std::nullopt;
  return it->second;
}

std::string Tizhi::getNextExamID() { return LocalIdCounter::next("examidcounter"); }

Tizhi Tizhi::getRepresentTizhiByUID(const std::string& uid, const std::string& rid) {
  auto rows = dao::getInstance()->executeQuery(std::string("SELECT * FROM exam WHERE uid = ? AND rid = ?") + kNewestFirst,
                                               {uid, rid});
  Tizhi exam;
  if (!rows || rows->empty()) return exam;
  // Rows come newest first, so the front is the fallback and the first changed row is the newest
  // changed one. With 1002 unchanged and 1001 changed, 1001 is chosen.
  const RowMap* chosen = &rows->front();
  for (const RowMap& row : *rows) {
    auto it = row.find("has_local_change");
    if (it != row.end() && it->second == "1") {
      chosen = &row;
      break;
    }
  }
  exam.setupFromDB(*chosen);
  return exam;
}


std::int32_t Tizhi::saveTestResult(const TizhiAnalyzeResult& result, const Person& person) {
  Tizhi exam;
  // With nobody signed in this is empty if the id is, and addToDB then refuses the exam.
  exam.uid = User::currentLogInID();
  exam.examId = getNextExamID();
  if (person.isUser()) {
    exam.rid = "-1";
  } else {
    exam.rid = person.rid();
    exam.name = person.name();
  }
  exam.hasLocalChange = "1";
  exam.gender = result.gender;
  exam.tizhi = result.tizhi;
  exam.jianyou = join(result.jianyou, ",");
  exam.qingxiang = join(result.qingxiang, ",");
  exam.yxzhiliao = result.youxian;
  // This text form can be read back by TizhiAnalyze::analyzeScoreString to rebuild the result.
  exam.detail_score = result.scores.scoreString();
  exam.detail = result.detail.value_or("");
  return exam.addToDB();
}

}  // namespace tavemo
