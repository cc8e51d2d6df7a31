#include "account/User.h"

#include <ctime>

#include "account/SyncRefusals.h"
#include "account/UploadKinds.h"
#include "common/TextConventions.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

namespace tavemo {

namespace {

constexpr const char* kLocationPlaceholder = "GPS定位";


std::string column(const RowMap& row, const char* name) {
  auto it = row.find(name);
  return it == row.end() ? "" : it->second;
}

bool birthdayEntered(const std::string& birthday) { return !birthday.empty() && birthday != "0"; }

// Set at an account's first login on this device.
const char* const kFirstTimeKeys[] = {"ridcounter",         "uidcounter",          "isYiJiFirstTime",
                                      "isChaoShiFirstTime", "isJiaRenFirstTime",   "isTizhiExamFirstTime"};

// Upload key → `user` column; the birthday travels as "birth".
const std::pair<const char*, const char*> kUploadColumns[] = {
    {"uid", "uid"},       {"name", "name"},         {"password", "password"}, {"lastactive", "lastactive"},
    {"birth", "birthday"}, {"gender", "gender"},    {"tizhi", "tizhi"},       {"diseases", "diseases"},
    {"has_local_change", "has_local_change"},       {"mobile", "mobile"},     {"city", "city"},
    {"province", "province"},
};

}  // namespace

// Login state

std::string User::currentLogInID() {
  return platform::UserDefaults::standard()->stringForKey("userid").value_or("");
}

bool User::isAlreadyLoggedIn() { return !currentLogInID().empty(); }

bool User::setCurrentUserID(const std::string& uid, bool isFirstTime, const std::string& email) {
  auto defaults = platform::UserDefaults::standard();
  defaults->setString(uid, "userid");
  defaults->setString(email, "email");
  if (isFirstTime)
    for (const char* key : kFirstTimeKeys) defaults->setString("1", key);
  return defaults->synchronize();
}

bool User::removeCurrentLogInID() {
  auto defaults = platform::UserDefaults::standard();
  defaults->removeObjectForKey("userid");
  defaults->removeObjectForKey("email");
  return defaults->synchronize();
}

std::string User::getCurrentEmailAccount() {
  return platform::UserDefaults::standard()->stringForKey("email").value_or("");
}

bool User::setCurrentEmailAccount(const std::string& email) {
  auto defaults = platform::UserDefaults::standard();
  defaults->setString(email, "email");
  return defaults->synchronize();
}

bool User::eraseLocalAccount(dao& db, const std::string& uid) {
  if (uid.empty() || !SyncRefusals::forgetAccount(db, uid) || !db.executeWithResult("BEGIN IMMEDIATE;")) return false;
  bool erased = db.executeWithResult("DELETE FROM user WHERE uid = ?", {uid});
  // Table names come from the kinds' registrations, never from outside.
  for (const UploadKind& kind : UploadKinds::current().all())
    erased = erased && db.executeWithResult("DELETE FROM `" + kind.table + "` WHERE uid = ?", {uid});
  if (!erased || !db.executeWithResult("COMMIT;")) {
    db.executeWithResult("ROLLBACK;");
    return false;
  }
  auto defaults = platform::UserDefaults::standard();
  for (const char* key : {"locationcity", "locationprovince"}) defaults->removeObjectForKey(uid + key);
  if (currentLogInID() == uid) {
    defaults->removeObjectForKey("userid");
    defaults->removeObjectForKey("email");
  }
  // A login that stays on disk without its row is dropped at the next start.
  defaults->synchronize();
  return true;
}

std::shared_ptr<User> User::getInstance() {
  return platform::Environment::current().object<User>([] { return std::shared_ptr<User>(new User()); });
}

User::User() : city_(kLocationPlaceholder), province_(kLocationPlaceholder), baseDAO_(std::make_shared<dao>()) {
  uid_ = currentLogInID();
  uidInt_ = static_cast<std::int32_t>(intValue(uid_));
}

// Fields

std::string User::field(std::string User::*member) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return this->*member;
}

void User::setField(std::string User::*member, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  this->*member = value;
}

std::string User::uid() const { return field(&User::uid_); }
void User::setUid(const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  uid_ = value;
  uidInt_ = static_cast<std::int32_t>(intValue(value));
}
std::int32_t User::uid_int() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return uidInt_;
}
std::string User::rid() const { return field(&User::rid_); }
void User::setRid(const std::string& value) { setField(&User::rid_, value); }
std::string User::name() const { return field(&User::name_); }
void User::setName(const std::string& value) { setField(&User::name_, value); }
std::string User::password() const { return field(&User::password_); }
void User::setPassword(const std::string& value) { setField(&User::password_, value); }
std::string User::lastactive() const { return field(&User::lastactive_); }
void User::setLastactive(const std::string& value) { setField(&User::lastactive_, value); }
std::string User::birthday() const { return field(&User::birthday_); }
void User::setBirthday(const std::string& value) { setField(&User::birthday_, value); }
std::string User::gender() const { return field(&User::gender_); }
void User::setGender(const std::string& value) { setField(&User::gender_, value); }
std::string User::tizhi() const { return field(&User::tizhi_); }
void User::setTizhi(const std::string& value) { setField(&User::tizhi_, value); }
std::string User::diseases() const { return field(&User::diseases_); }
void User::setDiseases(const std::string& value) { setField(&User::diseases_, value); }
std::string User::hasLocalChange() const { return field(&User::hasLocalChange_); }
void User::setHasLocalChange(const std::string& value) { setField(&User::hasLocalChange_, value); }
std::string User::mobile() const { return field(&User::mobile_); }
void User::setMobile(const std::string& value) { setField(&User::mobile_, value); }
std::string User::beloved() const { return field(&User::beloved_); }
void User::setBeloved(const std::string& value) { setField(&User::beloved_, value); }
std::string User::city() const { return field(&User::city_); }
void User::setCity(const std::string& value) { setField(&User::city_, value); }
std::string User::province() const { return field(&User::province_); }
void User::setProvince(const std::string& value) { setField(&User::province_, value); }

RelationDictionary User::relationDictionary() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return relationDictionary_;
}

TizhiDictionary User::tizhiDictinoary() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tizhiDictinoary_;
}

bool User::isLoaded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return isLoaded_;
}

// Loading

void User::readBasicRow(const std::string& uid) {
  Rows rows = baseDAO_->selectFrom("user", {{"uid", uid}});
  if (rows.empty() || rows.front().empty()) {
    // The stored login names an account this device does not hold.
    platform::NotificationCenter::defaultCenter().postOnMainThread("flipToLoginViewController");
    return;
  }
  const RowMap& row = rows.front();
  std::lock_guard<std::mutex> lock(mutex_);
  name_ = column(row, "name");
  password_ = column(row, "password");
  lastactive_ = column(row, "lastactive");
  birthday_ = column(row, "birthday");
  gender_ = column(row, "gender");
  tizhi_ = column(row, "tizhi");
  diseases_ = column(row, "diseases");
  hasLocalChange_ = column(row, "has_local_change");
  mobile_ = column(row, "mobile");
  beloved_ = column(row, "beloved");
  city_ = column(row, "city");
  province_ = column(row, "province");
}

void User::repointAtStoredLogin() { setUid(currentLogInID()); }

void User::loadBasicUserData() {
  if (isLoaded()) return;
  readBasicRow(uid());
}

void User::reloadBasicUserData() {
  repointAtStoredLogin();
  readBasicRow(uid());
}

void User::loadAllUserData() {
  if (isLoaded()) return;
  loadBasicUserData();
  std::string account = uid();

  RelationDictionary members;
  auto memberRows = baseDAO_->executeQuery(
      "SELECT * FROM relations WHERE uid = ? and status = '1' ORDER BY name asc", {account});
  for (const RowMap& row : memberRows.value_or(Rows{})) {
    auto member = std::make_shared<Relations>();
    member->setupFromDB(row);
    members.setObject(member, member->rid());
  }

  TizhiDictionary exams;
  // Numeric order: ids are decimal text of different lengths.
  auto examRows = baseDAO_->executeQuery(
      "SELECT * FROM exam WHERE uid = ? ORDER BY CAST(id AS INTEGER) desc", {account});
  for (const RowMap& row : examRows.value_or(Rows{})) {
    ExamRow exam;
    exam.setupFromDB(row);
    exams.setObject(exam, exam.examId);
  }

  std::lock_guard<std::mutex> lock(mutex_);
  relationDictionary_ = std::move(members);
  tizhiDictinoary_ = std::move(exams);
  isLoaded_ = true;
}

void User::reloadAllUserData() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    isLoaded_ = false;
  }
  repointAtStoredLogin();
  loadAllUserData();
}

// Saving

void User::saveBasicUserInfoToDB() {
  ValueMap set;
  std::string account;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    account = uid_;
    set = {{"name", name_},         {"lastactive", lastactive_}, {"birthday", birthday_},
           {"gender", gender_},     {"tizhi", tizhi_},           {"diseases", diseases_},
           {"mobile", mobile_},     {"beloved", beloved_},       {"city", city_},
           {"province", province_}, {"has_local_change", "1"}};
  }
  if (account.empty()) return;
  baseDAO_->update("user", set, {{"uid", account}});
}

void User::updateBelovedToDB() {
  std::string account = uid();
  if (account.empty()) return;
  // The choice is local: the row is not marked for upload.
  baseDAO_->update("user", {{"beloved", beloved()}}, {{"uid", account}});
}

bool User::saveCity(const std::string& city, const std::string& province) {
  if (city.empty() || province.empty() || city == "当前位置") return false;
  std::string account = uid();
  auto defaults = platform::UserDefaults::standard();
  defaults->setString(city, account + "locationcity");
  defaults->setString(province, account + "locationprovince");
  return defaults->synchronize();
}

std::string User::getLatestGPSLocationCity() const {
  return platform::UserDefaults::standard()->stringForKey(uid() + "locationcity").value_or("");
}

std::string User::getLatestGPSLocationProvince() const {
  return platform::UserDefaults::standard()->stringForKey(uid() + "locationprovince").value_or("");
}

// Queries

bool User::hasTizhi() const {
  std::string type = tizhi();
  return !type.empty() && type != "N";
}

bool User::isNew() {
  reloadAllUserData();
  std::lock_guard<std::mutex> lock(mutex_);
  return tizhi_ == "N" && !birthdayEntered(birthday_);
}

bool User::isNewButNotTested() {
  reloadAllUserData();
  std::lock_guard<std::mutex> lock(mutex_);
  return tizhi_ == "N" && birthdayEntered(birthday_);
}

bool User::isSelfBeLoved() const { return beloved() == "1" && hasTizhi(); }

bool User::isNeedLocation() const {
  std::string place = city();
  return place.empty() || place == kLocationPlaceholder;
}

int User::getAge() const {
  std::string day = birthday();
  if (day.size() != 8) return 0;
  auto born = parseDay(day);
  if (!born) return 0;
  std::time_t bornTime = std::chrono::system_clock::to_time_t(*born);
  std::time_t nowTime = std::chrono::system_clock::to_time_t(platform::Clock::currentTime());
  std::tm b{};
  std::tm n{};
  localtime_r(&bornTime, &b);
  localtime_r(&nowTime, &n);
  int years = n.tm_year - b.tm_year;
  if (n.tm_mon < b.tm_mon || (n.tm_mon == b.tm_mon && n.tm_mday < b.tm_mday)) --years;
  return years;
}

bool User::hasDoneSetup() const { return birthdayEntered(birthday()); }

// Family lists

std::vector<std::shared_ptr<Relations>> User::getBeLovedRelations() const {
  std::vector<std::shared_ptr<Relations>> chosen;
  for (const auto& [rid, member] : relationDictionary())
    if (member->beloved() == "1") chosen.push_back(member);
  return chosen;
}

std::vector<std::shared_ptr<Person>> User::getBelovedList() {
  std::vector<std::shared_ptr<Person>> people;
  if (beloved() == "1") people.push_back(shared_from_this());
  for (const auto& member : getBeLovedRelations()) people.push_back(member);
  return people;
}

std::string User::getBelovedNamesString() {
  std::vector<std::string> names;
  for (const auto& person : getBelovedList()) names.push_back(person->name());
  // The last "，" of the joined text becomes "和", wherever it came from (a name may hold one).
  std::string text = join(names, "，");
  static const std::string kComma = "，";
  if (auto last = text.rfind(kComma); last != std::string::npos) text.replace(last, kComma.size(), "和");
  return text;
}

std::vector<std::shared_ptr<Person>> User::getAvailableList() {
  std::vector<std::shared_ptr<Person>> people;
  if (hasTizhi()) people.push_back(shared_from_this());
  for (const auto& [rid, member] : relationDictionary())
    if (member->hasTizhi() || member->hasDiseases()) people.push_back(member);
  return people;
}

std::vector<std::shared_ptr<Person>> User::getNotAvailableList() {
  std::vector<std::shared_ptr<Person>> people;
  if (!hasTizhi()) people.push_back(shared_from_this());
  for (const auto& [rid, member] : relationDictionary())
    if (!member->hasTizhi() && !member->hasDiseases()) people.push_back(member);
  return people;
}

std::vector<PersonInfo> User::getUserInfo() {
  if (isNewButNotTested() || isNew()) return {{{"uid", "0"}, {"rid", "-1"}, {"tizhi", "A"}, {"diseases", "11"}}};
  std::vector<PersonInfo> people;
  if (isSelfBeLoved()) people.push_back({{"uid", uid()}, {"rid", "-1"}, {"tizhi", tizhi()}, {"diseases", diseases()}});
  for (const auto& member : getBeLovedRelations())
    people.push_back({{"uid", member->uid()}, {"rid", member->rid()}, {"tizhi", member->tizhi()},
                      {"diseases", member->diseases()}});
  return people;
}

// Upload

bool User::detectUserLocalChange(RowMap& userData, dao& db, const std::string& uid) {
  Rows rows = db.selectFrom("user", {{"uid", uid}});
  if (rows.size() != 1 || column(rows.front(), "has_local_change") != "1") return false;
  const RowMap& row = rows.front();
  for (const auto& [key, name] : kUploadColumns) userData[key] = column(row, name);
  // The placeholder means "not known yet": the server gets no region.
  if (userData["city"] == kLocationPlaceholder) {
    userData["city"] = "";
    userData["province"] = "";
  }
  return true;
}

}  // namespace tavemo
