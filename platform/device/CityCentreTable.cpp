/*
 * Reads the city table from its JSON resource, keeps it for reuse, and finds the city centre
 * closest to a coordinate. load builds a table and accepts it only as a whole, shared keeps the
 * last good table together with the path it came from, and nearest scans the entries. Tables are
 * handed out as shared pointers to const, so a caller can go on using one after the cache has
 * moved to another.
 */
#include "platform/device/CityCentreTable.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/BoundedJson.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"

namespace platform::device {

namespace {

// The table of the resources it was read from.
struct LoadedTable {
  std::mutex mutex;
  std::filesystem::path loadedFrom;
  std::shared_ptr<const CityCentreTable> table;
};

// A value of the wrong type counts as missing and gives the fallback too.
std::string text(const nlohmann::json& object, const char* key, const std::string& fallback) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}
}  // namespace

std::filesystem::path CityCentreTable::resourceFile() { return AppFolders::current().resources / "geo" / "city-centres.json"; }

std::shared_ptr<const CityCentreTable> CityCentreTable::load(const std::filesystem::path& file, std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return std::shared_ptr<const CityCentreTable>();
  };
  std::error_code ec;
  auto bytes = FileSystem::current().read(file, kResourceFileLimit, ec);
  if (!bytes) return fail("cannot read " + file.string());
  auto parsed = parseBoundedJson(*bytes);
  if (!parsed || !parsed->is_object()) return fail(file.string() + " is not a JSON object");
  const nlohmann::json& doc = *parsed;
  auto cities = doc.find("cities");
  if (cities == doc.end() || !cities->is_array()) return fail(file.string() + " has no \"cities\" list");
  std::string country = text(doc, "country", "");
  std::string code = text(doc, "countryCode", "");
  auto table = std::make_shared<CityCentreTable>();
  for (const auto& entry : *cities) {
    // Each accepted entry has been appended, so the size is also the zero-based index of the
    // current entry in error messages.
    std::size_t n = table->centres_.size();
    if (!entry.is_object()) return fail("entry " + std::to_string(n) + " is not an object");
    auto lat = entry.find("lat"), lon = entry.find("lon");
    Centre c{text(entry, "country", country), text(entry, "countryCode", code), text(entry, "province", ""),
             text(entry, "city", ""), {}};
    if (lat == entry.end() || lon == entry.end() || !lat->is_number() || !lon->is_number())
      return fail("entry " + std::to_string(n) + " has no coordinate");
    c.coordinate = {lat->get<double>(), lon->get<double>()};
    // The country code is not checked here, so it may be empty in a loaded table.
    if (!c.coordinate.isValid() || c.city.empty() || c.province.empty() || c.country.empty())
      return fail("entry " + std::to_string(n) + " (" + c.city + ") is incomplete");
    table->centres_.push_back(std::move(c));
  }
  return table;
}

std::shared_ptr<const CityCentreTable> CityCentreTable::shared(std::string* error) {
  auto cache = Environment::current().object<LoadedTable>();
  // The lock is held during the load as well, so threads asking at the same time wait for one read
  // instead of each doing their own.
  std::lock_guard<std::mutex> lock(cache->mutex);
  auto file = resourceFile();
  if (cache->table && cache->loadedFrom == file) return cache->table;
  // A failed load is tried again next time (the resource may be put right).
  auto loaded = load(file, error);
  if (loaded) {
    cache->table = loaded;
    cache->loadedFrom = file;
  }
  return loaded;
}

std::optional<CityCentreTable::Match> CityCentreTable::nearest(const LocationCoordinate& at, double maximumKm) const {
  if (!at.isValid()) return std::nullopt;
  std::optional<Match> best;
  for (const auto& c : centres_) {
    double d = LocationCoordinate::distanceKm(at, c.coordinate);
    // The limit is inclusive, and of two equally distant centres the earlier one wins. The match
    // points into this table, so the table must outlive it.
    if (d <= maximumKm && (!best || d < best->distanceKm)) best = Match{&c, d};
  }
  return best;
}

}  // namespace platform::device
