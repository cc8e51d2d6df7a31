#pragma once
// The people picker's rows, apart from its cells: who can be chosen (the user and the members
// with a constitution or a disease, in the family's order) and who cannot, each person row's
// labels and tick, the summary line, which row sits where while the picker is open or closed,
// and the "userinfo" description of the people chosen, which the food requests carry.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/User.h"

namespace tavemo {

class PeoplePickerRows {
 public:
  static constexpr int kSections = 3;

  enum class Kind {
    Summary,     // whom the advice serves; opens the picker
    TestTips,    // the new user's invitation to the test
    CloseGuide,  // the button under it
    Person,      // one tick-box row
    Missing,     // the row naming who cannot be chosen
    Confirm,     // the confirm button
  };
  struct Row {
    Kind kind;
    int person = -1;  // for Kind::Person: the index in available()
  };
  struct PersonRow {
    std::string name;
    std::string detail;
    int tag;
    bool chosen;
  };

  // Reads the user's family as stored now; the people stored as chosen start ticked.
  explicit PeoplePickerRows(std::shared_ptr<User> user);

  // The new user sees the invitation to the test instead of the people.
  bool showsGuide() const { return guide_; }
  bool isOpen() const { return open_; }
  void setOpen(bool open) { open_ = open; }

  int rowCount(int section) const { return static_cast<int>(rowsIn(section).size()); }
  std::optional<Row> rowAt(int section, int row) const;

  const std::vector<std::shared_ptr<Person>>& available() const { return available_; }
  const std::vector<std::shared_ptr<Person>>& notAvailable() const { return notAvailable_; }
  PersonRow personRow(int index) const;
  void setChosen(int index, bool chosen);
  // The text of the row naming who cannot be chosen.
  std::string missingText() const;
  // Somebody is stored as chosen.
  bool hasSavedChoice() const;
  // "为…" and what the advice is for while closed with somebody stored as chosen, else the
  // invitation to choose.
  std::string summary() const;
  void setForWhat(std::string text) { forWhat_ = std::move(text); }
  // Stores every tick as the person's chosen flag and reads the user again.
  void save();
  // The "userinfo" description of the people stored as chosen.
  const std::string& userInfo() const { return userInfo_; }

  // "1,tizhi[,diseases]" per person, joined by ".".
  static std::string requestString(const std::vector<PersonInfo>& people);
  // The names joined by "，", the last joint read as "and", inside the missing-people text.
  static std::string missingPeopleText(const std::vector<std::string>& names);
  // The constitution name, then the diseases' names when there are any.
  static std::string personDetail(const Person& person);

 private:
  std::vector<Row> rowsIn(int section) const;

  std::shared_ptr<User> user_;
  bool guide_ = false;
  bool open_ = false;
  std::vector<std::shared_ptr<Person>> available_;
  std::vector<std::shared_ptr<Person>> notAvailable_;
  std::vector<bool> chosen_;
  std::string forWhat_;
  std::string userInfo_;
};

}  // namespace tavemo
