#pragma once
// The calendar service: the lunar date (农历) and the solar term (节气) of a day, looked up
// in the calendar table shipped in the application database and kept in memory for the
// rest of the process.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/TextConventions.h"

namespace platform::http {
struct Request;
struct Response;
struct Error;
}  // namespace platform::http

namespace tavemo {

class dao;

// Told when a solar-term picture file has arrived.
class JieqiPicDownloaderDelegate {
 public:
  virtual ~JieqiPicDownloaderDelegate() = default;
  virtual void didDownloadPicForJieqiID(const std::string& jieqiID) = 0;
};

// A lunar-day record: "nongli" (the lunar date to show), "jieqiID" (the solar-term id as
// stored), "jieqi" (its name) and "date" (the day as "M月d日").
using LunarDay = std::map<std::string, std::string>;

// Lookups are class operations; an instance fetches solar-term pictures for its delegate.
// An instance that fetches must be owned by a shared_ptr: the downloads hold it weakly,
// so an instance that is gone is told nothing.
class Date : public std::enable_shared_from_this<Date> {
 public:
  // The record of the device-local calendar day holding `date`; nothing when the calendar
  // table has no row for it or the store cannot be read. Each day is read from the store
  // once; later lookups come from the shared cache.
  static std::optional<LunarDay> getLunarDateByCalendarDate(TimePoint date);

  // The name of a solar term, 1 = 立春 … 24 = 大寒; the text form reads its leading
  // digits. Empty for an id outside 1 to 24.
  static std::string getJieqiNameByJieqiID(const std::string& jieqiID);
  static std::string getJieqiNameByJieqiID(int jieqiID);

  // Drops the shared cache; the next lookup starts a new one.
  static void releaseSharedDictionary();

  // The record of a "yyyyMMdd" day read from `store`, bypassing the cache (tools).
  static std::optional<LunarDay> lunarDayFromStore(dao& store, const std::string& dayKey);

  // Starts the downloads of this year's two pictures of a solar term from the static image
  // host into "solarterm" under the documents folder, "@2x" first, and returns at once.
  // The delegate is told once per download that finishes; a failed one is ignored.
  void loadJieqiPicByJieqiID(const std::string& jieqiID);

  // Completions of the downloads, on the main run loop.
  void requestFinished(const platform::http::Request& request, const platform::http::Response& response);
  void requestFailed(const platform::http::Request& request, const platform::http::Error& error);

  // Not owned.
  std::weak_ptr<JieqiPicDownloaderDelegate> delegate;
};

}  // namespace tavemo
