#pragma once
// The signed-in user: one shared instance, filled from the account's `user` row, with the
// account's family members and exams cached in memory.
//
// Screens read it on the main thread while the upload may reload it on a background
// thread, so every field is read and written under the object's lock and handed out as a copy.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "account/ExamRow.h"
#include "account/Person.h"
#include "account/Relations.h"
#include "common/InsertOrderedDictionary.h"
#include "store/dao.h"

namespace tavemo {

using RelationDictionary = InsertOrderedDictionary<std::shared_ptr<Relations>>;
using TizhiDictionary = InsertOrderedDictionary<ExamRow>;
// One person advice is asked for: "uid", "rid", "tizhi", "diseases".
using PersonInfo = std::map<std::string, std::string>;

class User : public Person, public std::enable_shared_from_this<User> {
 public:
  User(const User&) = delete;
  User& operator=(const User&) = delete;

  // Login state in the preferences: "userid" present and non-empty means signed in.
  static std::string currentLogInID();
  static bool isAlreadyLoggedIn();
  // Stores the login; a new registration also starts the device's counters and first-time
  // flags. Answers whether the preferences reached the disk.
  static bool setCurrentUserID(const std::string& uid, bool isFirstTime, const std::string& email);
  static bool removeCurrentLogInID();
  static std::string getCurrentEmailAccount();
  // The signed-in account's address, after it changed on the server.
  static bool setCurrentEmailAccount(const std::string& email);
  // Everything of account `uid` on this device: its row, its members, exams and the rows of
  // every upload kind in one transaction, its stored region, and the stored login when it is
  // this account's. False, with everything as it was, when the database fails.
  static bool eraseLocalAccount(dao& db, const std::string& uid);

  // The current environment's shared instance.
  static std::shared_ptr<User> getInstance();

  std::string uid() const override;
  void setUid(const std::string& value) override;
  std::int32_t uid_int() const;
  std::string rid() const override;
  void setRid(const std::string& value) override;
  std::string name() const override;
  void setName(const std::string& value) override;
  std::string password() const;
  void setPassword(const std::string& value);
  std::string lastactive() const;
  void setLastactive(const std::string& value);
  std::string birthday() const override;
  void setBirthday(const std::string& value) override;
  std::string gender() const override;
  void setGender(const std::string& value) override;
  std::string tizhi() const override;
  void setTizhi(const std::string& value) override;
  std::string diseases() const override;
  void setDiseases(const std::string& value) override;
  std::string hasLocalChange() const override;
  void setHasLocalChange(const std::string& value) override;
  std::string mobile() const;
  void setMobile(const std::string& value);
  std::string beloved() const override;
  void setBeloved(const std::string& value) override;
  std::string city() const override;
  void setCity(const std::string& value) override;
  std::string province() const override;
  void setProvince(const std::string& value) override;

  // Members by name ascending, and exams newest first: copies of the cache.
  RelationDictionary relationDictionary() const;
  TizhiDictionary tizhiDictinoary() const;
  bool isLoaded() const;

  // Fills the fields from the account's row once; a stored login without a row posts
  // "flipToLoginViewController" on the main thread.
  void loadBasicUserData();
  // Re-reads the login and the row regardless of what was loaded.
  void reloadBasicUserData();
  // loadBasicUserData, then the live members and the exams, once.
  void loadAllUserData();
  void reloadAllUserData();

  // Writes the profile marked for upload; nothing without a uid.
  void saveBasicUserInfoToDB();
  void updateBelovedToDB() override;
  // The region of the last location fix for this account. False, and nothing stored, for an
  // empty text or the "当前位置" placeholder, or when the preferences cannot be written.
  bool saveCity(const std::string& city, const std::string& province);
  std::string getLatestGPSLocationCity() const;
  std::string getLatestGPSLocationProvince() const;

  bool hasTizhi() const override;
  // Nothing tested and no birthday entered. Reloads everything first.
  bool isNew();
  // Nothing tested but a birthday entered. Reloads everything first.
  bool isNewButNotTested();
  bool isSelfBeLoved() const;
  bool isNeedLocation() const;
  // Completed years since the birthday; 0 without a "yyyyMMdd" birthday.
  int getAge() const;
  bool isUser() const override { return true; }
  bool hasDoneSetup() const override;

  std::vector<std::shared_ptr<Relations>> getBeLovedRelations() const;
  std::vector<std::shared_ptr<Person>> getBelovedList();
  // "甲，乙和丙"; "" when nobody is chosen.
  std::string getBelovedNamesString();
  std::vector<std::shared_ptr<Person>> getAvailableList();
  std::vector<std::shared_ptr<Person>> getNotAvailableList();
  // The people advice is requested for; a placeholder balanced-type person until the
  // user has been tested.
  std::vector<PersonInfo> getUserInfo();

  // The account's row when it is marked changed; the user's birthday travels as "birth".
  static bool detectUserLocalChange(RowMap& userData, dao& db, const std::string& uid);

 private:
  User();
  std::string field(std::string User::*member) const;
  void setField(std::string User::*member, const std::string& value);
  // Reads the account's row into the fields; posts the flip when it is missing.
  void readBasicRow(const std::string& uid);
  void repointAtStoredLogin();

  mutable std::mutex mutex_;
  std::string uid_;
  std::int32_t uidInt_ = 0;
  std::string rid_;
  std::string name_;
  std::string password_;
  std::string lastactive_;
  std::string birthday_;
  std::string gender_;
  std::string tizhi_;
  std::string diseases_;
  std::string hasLocalChange_;
  std::string mobile_;
  std::string beloved_;
  std::string city_;
  std::string province_;
  RelationDictionary relationDictionary_;
  TizhiDictionary tizhiDictinoary_;
  bool isLoaded_ = false;
  std::shared_ptr<dao> baseDAO_;
};

}  // namespace tavemo
