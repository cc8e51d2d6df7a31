#pragma once
// The server's tables, for every engine from this one list of versions: creating a database
// and bringing an older one up to date are the same steps. An empty disease catalogue is
// filled from `diseaseSeed` (SQL of our own content) when that file exists.

#include <filesystem>
#include <string>

#include "server/storage/DatabaseEngine.h"

namespace tavemo::server {

struct ServerSchema {
  static constexpr int kVersion = 5;

  // False, with `error`, when a step fails (nothing of that version stays) or the database
  // belongs to a newer server.
  static bool upgrade(DatabaseEngine& engine, const std::filesystem::path& diseaseSeed, std::string& error);
};

}  // namespace tavemo::server
