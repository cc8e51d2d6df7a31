/*
 * Turns a comma-separated id text into an ordered list without repeats, flips single ids in it,
 * and writes the joined text back to a person. The list order is the order of ticking, so it
 * carries through to the stored text.
 */
#include "constitution/DiseaseSelection.h"

#include <algorithm>
#include <memory>

#include "account/Relations.h"
#include "account/User.h"
#include "common/TextConventions.h"

namespace tavemo {

DiseaseSelection::DiseaseSelection(const std::string& diseases) {
  if (diseases.empty() || diseases == "0") return;
  // Blank pieces and repeats are dropped: "3,,12,3" becomes 3, 12.
  for (std::string& piece : split(diseases, ","))
    if (!piece.empty() && !isSelected(piece)) ids_.push_back(std::move(piece));
}

bool DiseaseSelection::isSelected(const std::string& diseaseID) const {
  return std::find(ids_.begin(), ids_.end(), diseaseID) != ids_.end();
}

bool DiseaseSelection::toggle(const std::string& diseaseID) {
  auto it = std::find(ids_.begin(), ids_.end(), diseaseID);
  if (it != ids_.end()) {
    // Unticking and ticking again moves an id to the end: "3,12" becomes "12", then "12,3".
    ids_.erase(it);
    return false;
  }
  ids_.push_back(diseaseID);
  return true;
}

std::string DiseaseSelection::diseasesText() const { return join(ids_, ","); }

bool DiseaseSelection::saveDiseases(const PersonData& personData, const std::string& diseases) {
  // A "relation" entry decides alone: if it is not a member, the call fails without trying "user".
  if (auto entry = personData.find("relation"); entry != personData.end()) {
    auto relation = std::dynamic_pointer_cast<Relations>(entry->second);
    if (!relation) return false;
    relation->setDiseases(diseases);
    relation->updateDB(true);
    return true;
  }
  if (auto entry = personData.find("user"); entry != personData.end()) {
    auto user = std::dynamic_pointer_cast<User>(entry->second);
    if (!user) return false;
    user->setDiseases(diseases);
    user->saveBasicUserInfoToDB();
    return true;
  }
  return false;
}

}  // namespace tavemo
