#include "account/LocalIdCounter.h"

#include <random>

#include "common/TextConventions.h"
#include "platform/foundation/UserDefaults.h"

namespace tavemo {

namespace {
constexpr std::int64_t kFirstLocalId = 1000;
}

std::string LocalIdCounter::next(const std::string& key) {
  auto defaults = platform::UserDefaults::standard();
  std::string stored = defaults->stringForKey(key).value_or("");
  std::int64_t last = stored.empty() ? 0 : intValue(stored);
  std::int64_t id = last >= kFirstLocalId ? last + 1 : kFirstLocalId;
  defaults->setString(decimalText(id), key);
  if (!defaults->synchronize()) {
    // Unrecorded, so it must stay out of the range a recorded id can take.
    static thread_local std::mt19937 random{std::random_device{}()};
    return decimalText(-static_cast<std::int64_t>(random() % 1000));
  }
  return decimalText(id);
}

}  // namespace tavemo
