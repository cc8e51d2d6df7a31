/*
 * Turns the user's stored family into picker rows and writes the ticks back. The constructor reads
 * the lists once; rowsIn then picks the rows from the guide and open flags, and rowCount and rowAt
 * both go through it, so counts and contents agree. Ticks wait in chosen_, parallel to available_,
 * until save stores them and renews the request text.
 */
#include "foods/PeoplePickerRows.h"

#include <cstdlib>

#include "constitution/Disease.h"
#include "constitution/Tizhi.h"
#include "platform/foundation/StringTable.h"

namespace tavemo {

namespace {

// Drops empty pieces: "12,,7" gives "12" and "7". At the last piece end becomes the text's size,
// so start passes it and the loop stops.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(sep, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

PeoplePickerRows::PeoplePickerRows(std::shared_ptr<User> user)
    : user_(std::move(user)), forWhat_(platform::localizedString("PeoplePickerDataSource.beLovedForWhat")) {
  // The reload must come first, since the flags, lists and request text below are read from the
  // user.
  user_->reloadAllUserData();
  guide_ = user_->isNew() || user_->isNewButNotTested();
  available_ = user_->getAvailableList();
  notAvailable_ = user_->getNotAvailableList();
  for (const auto& person : available_) chosen_.push_back(person->beloved() == "1");
  userInfo_ = requestString(user_->getUserInfo());
}

// With two people available and one not, the open picker has 1, 3 and 1 rows. For a new user,
// opening swaps the first row itself, and the third section stays empty.
std::vector<PeoplePickerRows::Row> PeoplePickerRows::rowsIn(int section) const {
  if (guide_) {
    if (section == 0) return {{open_ ? Kind::TestTips : Kind::Summary}};
    if (section == 1 && open_) return {{Kind::CloseGuide}};
    return {};
  }
  if (section == 0) return {{Kind::Summary}};
  if (!open_) return {};
  if (section == 1) {
    std::vector<Row> rows;
    for (int i = 0; i < static_cast<int>(available_.size()); ++i) rows.push_back({Kind::Person, i});
    if (!notAvailable_.empty()) rows.push_back({Kind::Missing});
    return rows;
  }
  if (section == 2) return {{Kind::Confirm}};
  return {};
}

std::optional<PeoplePickerRows::Row> PeoplePickerRows::rowAt(int section, int row) const {
  std::vector<Row> rows = rowsIn(section);
  if (row < 0 || row >= static_cast<int>(rows.size())) return std::nullopt;
  return rows[static_cast<std::size_t>(row)];
}

PeoplePickerRows::PersonRow PeoplePickerRows::personRow(int index) const {
  const Person& person = *available_.at(static_cast<std::size_t>(index));
  // A rid that does not start with a number gives tag 0.
  return {person.name(), personDetail(person), std::atoi(person.rid().c_str()),
          chosen_[static_cast<std::size_t>(index)]};
}

void PeoplePickerRows::setChosen(int index, bool chosen) { chosen_.at(static_cast<std::size_t>(index)) = chosen; }

std::string PeoplePickerRows::missingText() const {
  std::vector<std::string> names;
  for (const auto& person : notAvailable_) names.push_back(person->name());
  return missingPeopleText(names);
}

bool PeoplePickerRows::hasSavedChoice() const { return !user_->getBelovedList().empty(); }

std::string PeoplePickerRows::summary() const {
  // Names come from the stored choice, so ticks changed but not saved do not show here.
  if (!open_ && hasSavedChoice()) return "为" + user_->getBelovedNamesString() + forWhat_;
  return platform::localizedString("PeoplePickerDataSource.msg2");
}

void PeoplePickerRows::save() {
  for (std::size_t i = 0; i < available_.size(); ++i) {
    available_[i]->setBeloved(chosen_[i] ? "1" : "0");
    available_[i]->updateBelovedToDB();
  }
  // The user is read again before the request text is built, so the text follows the flags just
  // stored.
  user_->reloadAllUserData();
  userInfo_ = requestString(user_->getUserInfo());
}

std::string PeoplePickerRows::requestString(const std::vector<PersonInfo>& people) {
  std::string out;
  for (const auto& info : people) {
    if (!out.empty()) out += ".";
    auto value = [&](const char* key) {
      auto it = info.find(key);
      return it == info.end() ? std::string() : it->second;
    };
    // Tizhi "3" with diseases "1,4", then tizhi "5" with none, gives "1,3,1,4.1,5".
    out += "1," + value("tizhi");
    if (!value("diseases").empty()) out += "," + value("diseases");
  }
  return out;
}

std::string PeoplePickerRows::missingPeopleText(const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : "，") + name;
  const std::string comma = "，";
  // A single name has no comma and stays as it is; with more, just the last comma is replaced.
  if (auto at = joined.rfind(comma); at != std::string::npos)
    joined.replace(at, comma.size(), platform::localizedString("and"));
  std::string text = platform::localizedString("PeoplePickerDataSource.noData.msg");
  if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, joined);
  return text;
}

std::string PeoplePickerRows::personDetail(const Person& person) {
  std::string detail = Tizhi::tizhiNameByTizhi(person.tizhi()).value_or("");
  const std::string diseases = person.diseases();
  if (diseases.empty() || diseases == "0") return detail;
  std::string names;
  // Ids without a known name are skipped; if none has one, the constitution stands alone.
  for (const auto& id : split(diseases, ','))
    if (auto name = Disease::getDiseaseNameByID(id)) names += (names.empty() ? "" : "，") + *name;
  return names.empty() ? detail : detail + "，" + names;
}

}  // namespace tavemo
