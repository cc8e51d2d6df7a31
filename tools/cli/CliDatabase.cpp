// tavemo-cli migrate DBFILE / dbversion DBFILE: the store's migration on any database file.
// Both exit non-zero when the file is not a database or the migration fails.

#include <cstdio>
#include <filesystem>

#include "store/dao.h"
#include "tools/cli/CliCommand.h"

namespace tavemo::cli {
namespace {

namespace fs = std::filesystem;

int withDatabase(const Args& args, const char* usage, int (*body)(dao&)) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: tavemo-cli %s\n", usage);
    return 2;
  }
  std::error_code ec;
  if (!fs::is_regular_file(args[0], ec)) {
    std::fprintf(stderr, "tavemo-cli: no such file: %s\n", args[0].c_str());
    return 1;
  }
  dao db(args[0]);
  // A file SQLite cannot read fails every statement, which the version lookup alone would
  // answer as "0".
  if (!db.executeWithResult("SELECT count(*) FROM sqlite_master;")) {
    std::fprintf(stderr, "tavemo-cli: not a readable database: %s\n", args[0].c_str());
    return 1;
  }
  return body(db);
}

int migrate(const Args& args) {
  return withDatabase(args, "migrate DBFILE", [](dao& db) {
    int outcome = db.DBVersionUpdateTo("2");
    std::printf("%d\n", outcome);
    if (outcome != 2) return 0;
    std::fprintf(stderr, "tavemo-cli: the migration failed; nothing of it was applied\n");
    return 1;
  });
}

int dbversion(const Args& args) {
  return withDatabase(args, "dbversion DBFILE", [](dao& db) {
    std::printf("%s\n", db.getDBVersion().c_str());
    return 0;
  });
}

CommandRegistrar migrateCommand("migrate", "migrate DBFILE", migrate);
CommandRegistrar versionCommand("dbversion", "dbversion DBFILE", dbversion);

}  // namespace
}  // namespace tavemo::cli
