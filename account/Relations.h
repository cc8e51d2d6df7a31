#pragma once
// One family member: a row of `relations`, read and written through the shared dao.

#include <cstdint>
#include <map>
#include <string>

#include "account/Person.h"
#include "store/dao.h"

namespace tavemo {

class Relations : public Person {
 public:
  // Posted when the family list closes, as members may have been added, changed or removed
  // there: whatever shows the people's days asks for them again.
  static constexpr const char* kPeopleChangedNotification = "peopleChanged";

  Relations() = default;

  std::string uid() const override { return uid_; }
  void setUid(const std::string& value) override { uid_ = value; }
  std::string rid() const override { return rid_; }
  void setRid(const std::string& value) override { rid_ = value; }
  std::string name() const override { return name_; }
  void setName(const std::string& value) override { name_ = value; }
  std::string birthday() const override { return birthday_; }
  void setBirthday(const std::string& value) override { birthday_ = value; }
  std::string gender() const override { return gender_; }
  void setGender(const std::string& value) override { gender_ = value; }
  std::string tizhi() const override { return tizhi_; }
  void setTizhi(const std::string& value) override { tizhi_ = value; }
  std::string diseases() const override { return diseases_; }
  void setDiseases(const std::string& value) override { diseases_ = value; }
  std::string hasLocalChange() const override { return hasLocalChange_; }
  void setHasLocalChange(const std::string& value) override { hasLocalChange_ = value; }
  // Only a member with a test result or diseases can be chosen; anyone else reads "0".
  std::string beloved() const override;
  void setBeloved(const std::string& value) override;
  std::string city() const override { return city_; }
  void setCity(const std::string& value) override { city_ = value; }
  std::string province() const override { return province_; }
  void setProvince(const std::string& value) override { province_ = value; }

  std::string addtime() const { return addtime_; }
  void setAddtime(const std::string& value) { addtime_ = value; }
  std::string mobile() const { return mobile_; }
  void setMobile(const std::string& value) { mobile_ = value; }
  std::string status() const { return status_; }
  void setStatus(const std::string& value) { status_ = value; }

  bool isUser() const override { return false; }
  bool hasDoneSetup() const override;
  bool hasTizhi() const override;
  bool hasDiseases() const;

  // Copies the row's columns; an empty row changes nothing.
  void setupFromDB(const RowMap& row);
  // Inserts this member marked for upload; the row id, or -1 without uid or rid.
  std::int32_t addToDB();
  // Rewrites the live row found by name (matchByName) or by rid, marked for upload.
  void updateDB(bool matchByName);
  // updateDB when the live row exists, addToDB otherwise.
  void saveToDB(bool matchByName);
  void updateBelovedToDB() override;
  // Marks the live row removed; the row itself stays for the upload.
  void removeCurrentRelation();

  static std::string getNextRidCounter();
  // Another live member of the signed-in account already has this name.
  static bool hasDuplicateName(const std::string& name, const std::string& rid);
  // Every changed member row of the account, removed ones included, keyed by rid.
  static bool detectUserLocalChange(std::map<std::string, RowMap>& userData, dao& db, const std::string& uid);

 private:
  std::string uid_ = "0";
  std::string rid_;
  std::string name_;
  std::string birthday_;
  std::string addtime_;
  std::string mobile_;
  std::string diseases_;
  std::string city_;
  std::string province_;
  std::string gender_ = "0";
  std::string status_ = "1";
  std::string tizhi_ = "N";
  std::string hasLocalChange_ = "0";
  // Mutable: reading re-applies the choosing rule and keeps the corrected value.
  mutable std::string beloved_ = "0";
};

}  // namespace tavemo
