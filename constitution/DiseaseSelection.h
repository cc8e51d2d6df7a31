#pragma once
// The disease picker's choice for one person: the ticked disease ids in the order they were
// ticked, read from and written back to the person's `diseases` text.

#include <string>
#include <vector>

#include "account/Person.h"

namespace tavemo {

class DiseaseSelection {
 public:
  // The pieces of a disease id list; none for "", "0" or ",".
  explicit DiseaseSelection(const std::string& diseases);

  const std::vector<std::string>& selectedDiseaseList() const { return ids_; }
  bool isSelected(const std::string& diseaseID) const;
  // Removes a ticked id, appends any other; answers whether the id is ticked now.
  bool toggle(const std::string& diseaseID);
  // The ids joined with ","; the empty text (never "0") when none is ticked.
  std::string diseasesText() const;

  // Stores `diseases` on the person and writes the row, marked for upload: a member's row
  // found by name, or the user's row. False, and nothing written, when the person data
  // holds neither a member nor the user.
  static bool saveDiseases(const PersonData& personData, const std::string& diseases);

 private:
  std::vector<std::string> ids_;
};

}  // namespace tavemo
