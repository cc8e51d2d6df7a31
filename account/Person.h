#pragma once
// What the user record and a family-member record have in common, so screens and the
// advice requests can treat "me" and "my mother" alike. Values are texts as stored.

#include <map>
#include <memory>
#include <string>

namespace tavemo {

class Person {
 public:
  virtual ~Person() = default;

  virtual std::string uid() const = 0;
  virtual void setUid(const std::string& value) = 0;
  virtual std::string rid() const = 0;
  virtual void setRid(const std::string& value) = 0;
  virtual std::string name() const = 0;
  virtual void setName(const std::string& value) = 0;
  virtual std::string birthday() const = 0;
  virtual void setBirthday(const std::string& value) = 0;
  virtual std::string gender() const = 0;
  virtual void setGender(const std::string& value) = 0;
  virtual std::string tizhi() const = 0;
  virtual void setTizhi(const std::string& value) = 0;
  virtual std::string diseases() const = 0;
  virtual void setDiseases(const std::string& value) = 0;
  virtual std::string hasLocalChange() const = 0;
  virtual void setHasLocalChange(const std::string& value) = 0;
  virtual std::string beloved() const = 0;
  virtual void setBeloved(const std::string& value) = 0;
  virtual std::string city() const = 0;
  virtual void setCity(const std::string& value) = 0;
  virtual std::string province() const = 0;
  virtual void setProvince(const std::string& value) = 0;

  virtual bool isUser() const = 0;
  // A birthday has been entered.
  virtual bool hasDoneSetup() const = 0;
  // A constitution type other than "N" is known.
  virtual bool hasTizhi() const = 0;
  // Writes only the chosen-for-advice flag; never marks the row changed.
  virtual void updateBelovedToDB() = 0;
};

// Handed between the family screens, the person form and the disease picker:
// {"user": the user record} or {"relation": a member record}.
using PersonData = std::map<std::string, std::shared_ptr<Person>>;

}  // namespace tavemo
