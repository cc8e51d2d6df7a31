#pragma once
// The person form's rules, apart from its screens: what the form holds, the checks a save
// runs (completeness, name length, duplicate names) with the alerts they give, the place
// text of the city row and the birthday range.

#include <optional>
#include <string>

#include "common/TextConventions.h"

namespace tavemo {

// What the form has gathered ("gender", "birthday", "province", "city"); the name lives in
// the name field.
struct EditInfo {
  std::optional<std::string> gender;     // "1" or "2"
  std::optional<TimePoint> birthday;
  std::optional<std::string> province;
  std::optional<std::string> city;
};

// A refused save: the alert to show.
struct FormRefusal {
  std::string title;
  std::string message;
};

// What a save's checks end in: whether the save goes on, and the alert to show, if any.
struct FormCheck {
  enum class Next { Save, Stop };
  Next next = Next::Stop;
  std::optional<FormRefusal> refusal;
};

class RelationForm {
 public:
  static constexpr const char* kIncompleteTitle = "信息填写不完整，请完善后继续。";
  static constexpr const char* kTooLongTitle = "名字太长了，取个短一点的吧。";
  static constexpr const char* kBadTextTitle = "名字里有无法保存的字符";
  static constexpr const char* kDuplicateTitle = "错误";
  // Whether an incomplete form is told with an alert.
  enum class Alerts { Shown, Quiet };

  static bool isComplete(const EditInfo& info, const std::string& name);
  // The length (at most kMaxPersonNameUnits) and duplicate checks. A member's name must be free
  // among the other members (its own rid excluded) and differ from the user's; the user's must
  // be free among all members.
  static std::optional<FormRefusal> checkName(const std::string& name, bool isRelation, const std::string& rid,
                                              const std::string& userName);
  // Completeness, then checkName; a quiet save gives no alert for an incomplete form.
  static FormCheck check(const EditInfo& info, const std::string& name, bool isRelation, const std::string& rid,
                         const std::string& userName, Alerts alerts);

  // The province alone when the city equals it or is empty, else "province city".
  static std::string placeText(const std::string& province, const std::string& city);
  // "yyyy年MM月dd日" of a local day.
  static std::string birthdayText(TimePoint date);
  // The picker's range: 100 years before today to 16 years before today; it starts at 30.
  static TimePoint yearsBefore(TimePoint now, int years);
};

}  // namespace tavemo
