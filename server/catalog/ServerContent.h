#pragma once
// The content the methods answer from, read once when the server starts: the city table,
// the weather titles and the daily board's items with the rule table they are picked by. A
// broken file stops the start.

#include <filesystem>
#include <memory>
#include <string>

#include "server/catalog/BoardContent.h"
#include "server/catalog/CityTable.h"
#include "server/catalog/WeatherSimulator.h"

namespace tavemo::server {

struct ServerContent {
  CityTable cities;
  WeatherSimulator weather;
  BoardContent board;

  // From geo/cities.json, board/weather.json, board/items.json and rules/ under `contentDir`. A
  // folder with none of them (a test's picture host) gives no content and no error; one
  // missing or broken file gives an error.
  static bool load(const std::filesystem::path& contentDir, std::unique_ptr<ServerContent>& content,
                   std::string& error);
};

}  // namespace tavemo::server
