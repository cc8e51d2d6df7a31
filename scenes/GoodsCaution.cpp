#include "scenes/GoodsCaution.h"

#include <algorithm>
#include <set>

#include "common/TextConventions.h"

namespace tavemo {

std::vector<std::string> goodsCautions(const Json& item, const std::string& diseaseIds) {
  std::vector<std::string> lines;
  const Json* cautions = item.is_object() ? objectForKeyNotNull(item, "cautions") : nullptr;
  if (!cautions || !cautions->is_array()) return lines;
  std::set<std::string> mine;
  for (const std::string& id : split(diseaseIds, ",")) mine.insert(trim(id));
  for (const Json& caution : *cautions) {
    std::string text = stringForKey(caution, "text");
    if (text.empty() || !mine.count(stringForKey(caution, "disease"))) continue;
    if (std::find(lines.begin(), lines.end(), text) == lines.end()) lines.push_back(text);
  }
  return lines;
}

}  // namespace tavemo
