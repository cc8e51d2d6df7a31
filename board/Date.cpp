/*
 * Answers lunar-day lookups from a shared in-memory map backed by the calendar table, and
 * downloads solar-term pictures. A lookup turns the time into a "yyyyMMdd" key, tries the map
 * under a reader lock, then reads the table with no lock held and stores the record under a writer
 * lock. Records leave as copies, so dropping the map does not touch what callers hold. Picture
 * downloads run apart from this: each request carries its solar-term id in userInfo, and the
 * completion reads it back to tell the delegate.
 */
#include "board/Date.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "calendar/SolarTermNames.h"
#include "net/Settings.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"
#include "platform/http/HttpClient.h"
#include "store/dao.h"

namespace tavemo {

namespace {

using Cache = std::unordered_map<std::string, LunarDay>;

// The environment's days read so far (its store's). Readers share the lock too: an unlocked
// read could meet a rehash from another thread.
struct SharedDays {
  // Guards the pointer as well as the map behind it, since releaseSharedDictionary resets the
  // pointer.
  std::shared_mutex mutex;
  // Null until the first record is stored, and again after a release, so both lookup steps test
  // it.
  std::unique_ptr<Cache> days;
};
SharedDays& sharedDays() { return *platform::Environment::current().object<SharedDays>(); }

constexpr const char* kPictureFolder = "solarterm";
constexpr const char* kPicturePath = "/m/kx/solarterm/";

// "20130204" → "2月4日".
std::string displayDay(const std::string& key) {
  // For "20130204" the pieces are "02" and "04"; passing them through a number drops the leading
  // zeros. The key must hold at least six characters, or substr throws, which lunarDayFromStore
  // ensures beforehand.
  return std::to_string(intValue(key.substr(4, 2))) + "月" + std::to_string(intValue(key.substr(6, 2))) + "日";
}

}  // namespace

std::string Date::getJieqiNameByJieqiID(int jieqiID) { return std::string(calendar::solarTermName(jieqiID)); }

std::string Date::getJieqiNameByJieqiID(const std::string& jieqiID) {
  std::int64_t id = intValue(jieqiID);
  // The range is checked before the narrowing cast, so a large value cannot wrap round into a
  // valid id.
  if (id < 1 || id > calendar::kSolarTermCount) return {};
  return getJieqiNameByJieqiID(static_cast<int>(id));
}

std::optional<LunarDay> Date::lunarDayFromStore(dao& store, const std::string& dayKey) {
  // Only the shape is checked: "20139999" passes and then depends on the table having no such row.
  if (dayKey.size() != 8 || dayKey.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  // A failed query answers no rows, so a broken store reads as a missing day.
  Rows rows = store.selectFrom("date", {{"date", dayKey}});
  if (rows.empty()) return std::nullopt;
  RowMap& row = rows.front();
  return LunarDay{{"nongli", row["nongli"]},
                  {"jieqiID", row["jieqi"]},
                  {"jieqi", getJieqiNameByJieqiID(row["jieqi"])},
                  {"date", displayDay(dayKey)}};
}

std::optional<LunarDay> Date::getLunarDateByCalendarDate(TimePoint date) {
  std::string key = dayText(date);
  SharedDays& shared = sharedDays();
  {
    // The inner block releases the reader lock before the writer lock is taken below. A
    // shared_mutex cannot be upgraded, so holding both on one thread would deadlock.
    std::shared_lock lock(shared.mutex);
    if (shared.days) {
      auto it = shared.days->find(key);
      if (it != shared.days->end()) return it->second;
    }
  }
  dao store;  // a temporary instance per lookup; it copies the shipped database when missing
  auto record = lunarDayFromStore(store, key);
  if (!record) return std::nullopt;  // nothing cached, so a later lookup asks the store again
  // Two threads that miss the same day may both read the store; the later one overwrites the entry
  // with its own record.
  std::unique_lock lock(shared.mutex);
  if (!shared.days) shared.days = std::make_unique<Cache>();
  (*shared.days)[key] = std::move(*record);
  // The copy is made before the lock is released, so no reference into the map escapes.
  return (*shared.days)[key];
}

void Date::releaseSharedDictionary() {
  SharedDays& shared = sharedDays();
  std::unique_lock lock(shared.mutex);
  shared.days.reset();
}

void Date::loadJieqiPicByJieqiID(const std::string& jieqiID) {
  namespace fs = std::filesystem;
  fs::path folder = platform::AppFolders::current().documents / kPictureFolder;
  std::error_code ec;
  // A folder that cannot be made fails the downloads, which is ignored.
  platform::FileSystem::current().createDirectories(folder, ec);
  std::string base = localTimeText(platform::Clock::currentTime(), "%Y") + jieqiID;
  // Trailing slashes are cut from the host because kPicturePath begins with one.
  std::string host = Settings::current().imageHost;
  while (!host.empty() && host.back() == '/') host.pop_back();
  std::weak_ptr<Date> self = weak_from_this();
  for (const std::string& file : {base + "@2x.jpg", base + ".jpg"}) {
    platform::http::Request request(host + kPicturePath + file, platform::http::BodyKind::Picture);
    request.downloadPath = folder / file;
    request.userInfo["jieqiID"] = jieqiID;
    platform::http::Callbacks callbacks;
    callbacks.owner = self;
    callbacks.finished = [self](const platform::http::Request& r, const platform::http::Response& response) {
      if (auto date = self.lock()) date->requestFinished(r, response);
    };
    callbacks.failed = [self](const platform::http::Request& r, const platform::http::Error& error) {
      if (auto date = self.lock()) date->requestFailed(r, error);
    };
    platform::http::HttpClient::shared().get(std::move(request), std::move(callbacks));
  }
}

void Date::requestFinished(const platform::http::Request& request, const platform::http::Response&) {
  const std::string* jieqiID = platform::userInfoValue<std::string>(request.userInfo, "jieqiID");
  auto target = delegate.lock();
  // A request without the id, or a delegate that is gone, ends here silently.
  if (jieqiID && target) target->didDownloadPicForJieqiID(*jieqiID);
}

void Date::requestFailed(const platform::http::Request&, const platform::http::Error&) {}

}  // namespace tavemo
