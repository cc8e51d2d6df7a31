// Builds the shipped database resource: runs SQL files (schema, initial data) into a new
// file written under a temp name and renamed into place only when everything succeeded.
//
//   tavemo-resource-db --out FILE --sql FILE [--sql FILE ...]

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/foundation/FileSystem.h"

namespace fs = std::filesystem;

static bool runFile(sqlite3* db, const std::string& path) {
  // A build tool of its own process: no environment, the real files.
  std::error_code ec;
  auto text = platform::FileSystem::real()->read(path, platform::kResourceFileLimit, ec);
  if (!text) {
    std::fprintf(stderr, "tavemo-resource-db: cannot read %s\n", path.c_str());
    return false;
  }
  char* error = nullptr;
  if (sqlite3_exec(db, text->c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "tavemo-resource-db: %s: %s\n", path.c_str(), error ? error : "error");
    sqlite3_free(error);
    return false;
  }
  return true;
}

int main(int argc, char** argv) {
  std::string out;
  std::vector<std::string> sqlFiles;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--out") out = argv[i + 1];
    else if (flag == "--sql") sqlFiles.push_back(argv[i + 1]);
  }
  if (out.empty() || sqlFiles.empty()) {
    std::fprintf(stderr, "usage: tavemo-resource-db --out FILE --sql FILE [--sql FILE ...]\n");
    return 2;
  }
  fs::path temp = out + ".building";
  std::error_code ec;
  // A temp file left by an interrupted run would still hold its tables and make the schema fail.
  // If there is none, nothing happens.
  fs::remove(temp, ec);
  sqlite3* db = nullptr;
  if (sqlite3_open(temp.c_str(), &db) != SQLITE_OK) {
    std::fprintf(stderr, "tavemo-resource-db: cannot create %s\n", temp.c_str());
    // SQLite usually hands back a handle even when opening fails, and it still needs closing.
    sqlite3_close(db);
    return 1;
  }
  bool ok = sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr) == SQLITE_OK;
  for (const auto& file : sqlFiles) ok = ok && runFile(db, file);
  ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
  // Closing comes before the remove or rename, and rolls back a transaction that was not
  // committed.
  sqlite3_close(db);
  if (!ok) {
    fs::remove(temp, ec);
    return 1;
  }
  // The temp file sits beside the target, so the rename stays within one folder and replaces an
  // older file there.
  fs::rename(temp, out, ec);
  if (ec) {
    std::fprintf(stderr, "tavemo-resource-db: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
