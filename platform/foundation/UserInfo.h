#pragma once
// A map of named values of any type, carried by notifications and requests to whoever
// receives them.

#include <any>
#include <map>
#include <string>

namespace platform {

using UserInfo = std::map<std::string, std::any>;

// Typed read of an entry; nothing when absent or of another type.
template <class T>
const T* userInfoValue(const UserInfo& info, const std::string& key) {
  auto it = info.find(key);
  return it == info.end() ? nullptr : std::any_cast<T>(&it->second);
}

}  // namespace platform
