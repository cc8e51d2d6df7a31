#pragma once
// The chronic-disease catalogue: `disease_list` loaded once per process, id → name in
// the order the store returns the rows.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/InsertOrderedDictionary.h"

namespace tavemo {

using DiseaseDictionary = InsertOrderedDictionary<std::string>;

class Disease {
 public:
  explicit Disease(std::string diseaseID) : diseaseID_(std::move(diseaseID)) {}
  const std::string& diseaseID() const { return diseaseID_; }
  std::optional<std::string> getDiseaseName() const { return getDiseaseNameByID(diseaseID_); }

  // Loaded on first use; empty (never null) while the table has no rows.
  static std::shared_ptr<const DiseaseDictionary> getDiseaseList();
  // Rebuilds the list from the table; with no rows the current list is kept.
  static void reloadDiseaseList();
  static std::optional<std::string> getDiseaseNameByID(const std::string& diseaseID);
  // Names of the known ids of a disease id list ("3,12"), in list order; nothing when the
  // list means no disease or no id is known.
  static std::optional<std::vector<std::string>> convertDiseaseIDstoNames(const std::optional<std::string>& ids);
  // The known names, each followed by one space; "" when no id is known, nothing when the
  // list means no disease.
  static std::optional<std::string> convertDiseaseIDstoNameString(const std::optional<std::string>& ids);

 private:
  std::string diseaseID_;
};

}  // namespace tavemo
