#include "scenes/Scene.h"

namespace tavemo {

const std::vector<std::string>& Scene::pageKeysOfGroup(const std::string& groupKey) const {
  static const std::vector<std::string> none;
  const auto found = groups.find(groupKey);
  return found == groups.end() ? none : found->second;
}

}  // namespace tavemo
