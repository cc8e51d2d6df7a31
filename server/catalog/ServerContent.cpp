/*
 * Loads the cities, the weather titles, the rule table and the board in turn, stopping at the
 * first failure, and assigns `content` only when all have succeeded.
 */
#include "server/catalog/ServerContent.h"

namespace tavemo::server {

bool ServerContent::load(const std::filesystem::path& contentDir, std::unique_ptr<ServerContent>& content,
                         std::string& error) {
  namespace fs = std::filesystem;
  const fs::path files[] = {contentDir / "geo" / "cities.json", contentDir / "board" / "weather.json",
                            contentDir / "board" / "items.json"};
  std::error_code ec;
  // Cleared first, so a failed call leaves no earlier content behind. True with a null `content`
  // is a valid result callers must handle.
  content.reset();
  // The error_code overload keeps a failed lookup from throwing; it counts as absent.
  if (!fs::exists(files[0], ec) && !fs::exists(files[1], ec) && !fs::exists(files[2], ec)) return true;
  auto cities = CityTable::load(files[0], error);
  if (!cities) return false;
  auto weather = WeatherSimulator::load(files[1], error);
  if (!weather) return false;
  // The board's tags mean what the rule table says, so the board is not served without it.
  auto rules = ContentRules::forContent(contentDir, error);
  if (!rules) return false;
  auto board = BoardContent::load(files[2], rules, error);
  if (!board) return false;
  content = std::make_unique<ServerContent>(ServerContent{std::move(*cities), std::move(*weather), std::move(*board)});
  return true;
}

}  // namespace tavemo::server
