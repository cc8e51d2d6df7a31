/*
 * Keeps the disease catalogue in memory and translates ids into names through it. The lookups go
 * through getDiseaseList, which reads the table when there is no usable list or a notification has
 * marked it stale. The list, its stale flag and the notification callback share one mutex. A
 * reload swaps in a newly built list instead of changing the old one, so a caller holding the
 * earlier pointer keeps a consistent snapshot.
 */
#include "constitution/Disease.h"

#include <mutex>

#include "account/DataTransmitter.h"
#include "common/TextConventions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Environment.h"
#include "store/dao.h"

namespace tavemo {

namespace {

// The environment's loaded list; read again after a download replaced the stored catalogue.
struct LoadedList {
  LoadedList()
      : replaced(platform::NotificationCenter::defaultCenter().addObserver(
            DataTransmitter::kDiseaseListReplacedNotification, [this](const platform::Notification&) {
              std::lock_guard<std::mutex> lock(mutex);
              stale = true;
            })) {}
  std::mutex mutex;
  std::shared_ptr<const DiseaseDictionary> list;
  bool stale = false;
  // Declared last because the callback uses mutex and stale: both are constructed before it is
  // registered.
  std::shared_ptr<platform::Observation> replaced;
};

// Caller holds loaded.mutex. Keeps the old list when the table has no rows.
void loadLocked(LoadedList& loaded) {
  Rows rows = dao::getInstance()->selectFrom("disease_list");
  if (rows.empty()) return;
  auto list = std::make_shared<DiseaseDictionary>();
  for (const RowMap& row : rows) {
    auto id = row.find("id");
    auto name = row.find("name");
    // A row without a name is kept under an empty one; a row without an id is dropped.
    if (id != row.end()) list->setObject(name == row.end() ? "" : name->second, id->second);
  }
  loaded.list = std::move(list);
}

// "0" means no disease only as the whole text; in "0,3" it is looked up like any other id.
bool meansNoDisease(const std::optional<std::string>& ids) { return !ids || ids->empty() || *ids == "0"; }

// Names of the known ids, in list order.
std::vector<std::string> knownNames(const std::string& ids) {
  // Held through the loop so that the name pointers stay valid even if a reload swaps the list
  // meanwhile.
  auto list = Disease::getDiseaseList();
  std::vector<std::string> names;
  for (const std::string& id : split(ids, ",")) {
    const std::string* name = list->objectForKey(id);
    if (name && !name->empty()) names.push_back(*name);
  }
  return names;
}

}  // namespace

std::shared_ptr<const DiseaseDictionary> Disease::getDiseaseList() {
  auto loaded = platform::Environment::current().object<LoadedList>();
  // A brief lock for readers too: the list pointer is replaced by reloads on any thread.
  std::lock_guard<std::mutex> lock(loaded->mutex);
  // While the list is missing or empty, each call reads the table again, so rows stored later are
  // found without a notification.
  if (!loaded->list || loaded->list->empty() || loaded->stale) {
    // Cleared even if the table turns out empty; an existing list with entries then serves until
    // the next notification.
    loaded->stale = false;
    loadLocked(*loaded);
  }
  if (!loaded->list) return std::make_shared<const DiseaseDictionary>();
  return loaded->list;
}

void Disease::reloadDiseaseList() {
  auto loaded = platform::Environment::current().object<LoadedList>();
  std::lock_guard<std::mutex> lock(loaded->mutex);
  loaded->stale = false;
  loadLocked(*loaded);
}

std::optional<std::string> Disease::getDiseaseNameByID(const std::string& diseaseID) {
  const std::string* name = getDiseaseList()->objectForKey(diseaseID);
  if (!name) return std::nullopt;
  return *name;
}

std::optional<std::vector<std::string>> Disease::convertDiseaseIDstoNames(const std::optional<std::string>& ids) {
  if (meansNoDisease(ids)) return std::nullopt;
  std::vector<std::string> names = knownNames(*ids);
  if (names.empty()) return std::nullopt;
  return names;
}

std::optional<std::string> Disease::convertDiseaseIDstoNameString(const std::optional<std::string>& ids) {
  if (meansNoDisease(ids)) return std::nullopt;
  std::string text;
  for (const std::string& name : knownNames(*ids)) text += name + " ";
  return text;
}

}  // namespace tavemo
