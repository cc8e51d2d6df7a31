/*
 * Decides whether the person form may be saved, and formats the place and birthday it displays.
 * check tests completeness first and calls checkName only for a complete form, so at most one
 * refusal comes back. Nothing here keeps state: callers pass in the form's values and get a
 * verdict, a text or a time.
 */
#include "family/RelationForm.h"

#include <ctime>

#include "account/Relations.h"
#include "common/Limits.h"
#include "platform/foundation/Utf8.h"

namespace tavemo {

bool RelationForm::isComplete(const EditInfo& info, const std::string& name) {
  // An empty place or an unchosen gender ("0") counts as missing: saving it would store a
  // profile that cannot be completed later without the form anyway.
  auto filled = [](const std::optional<std::string>& v) { return v && !v->empty(); };
  return info.birthday && info.gender && (*info.gender == "1" || *info.gender == "2") && filled(info.province) &&
         filled(info.city) && !name.empty();
}

std::optional<FormRefusal> RelationForm::checkName(const std::string& name, bool isRelation, const std::string& rid,
                                                   const std::string& userName) {
  // Length is counted in UTF-16 units, so a character outside the basic plane, such as many emoji,
  // uses up two of them.
  if (platform::utf16Length(name) > kMaxPersonNameUnits) return FormRefusal{kTooLongTitle, ""};
  if (!isStorableText(name)) return FormRefusal{kBadTextTitle, ""};
  // The user's name is not compared with userName, because an unchanged name would then refuse
  // itself.
  const bool taken = isRelation ? Relations::hasDuplicateName(name, rid) || name == userName
                                : Relations::hasDuplicateName(name, "-1");
  if (taken) return FormRefusal{kDuplicateTitle, name + "已存在，是不是已经添加过了？"};
  return std::nullopt;
}

FormCheck RelationForm::check(const EditInfo& info, const std::string& name, bool isRelation, const std::string& rid,
                              const std::string& userName, Alerts alerts) {
  if (!isComplete(info, name)) {
    if (alerts == Alerts::Quiet) return {FormCheck::Next::Stop, std::nullopt};
    return {FormCheck::Next::Stop, FormRefusal{kIncompleteTitle, ""}};
  }
  if (auto refusal = checkName(name, isRelation, rid, userName)) return {FormCheck::Next::Stop, refusal};
  return {FormCheck::Next::Save, std::nullopt};
}

std::string RelationForm::placeText(const std::string& province, const std::string& city) {
  if (city.empty() || city == province) return province;
  return province + " " + city;
}

std::string RelationForm::birthdayText(TimePoint date) { return localTimeText(date, "%Y年%m月%d日"); }

TimePoint RelationForm::yearsBefore(TimePoint now, int years) {
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // Only the year field is changed; resetting tm_isdst makes mktime work out daylight saving for
  // the target year instead of reusing today's.
  local.tm_year -= years;
  // 29 February of a year that has none becomes 1 March.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

}  // namespace tavemo
