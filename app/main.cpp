// The app's process entry.

#include <cstdio>

#include "platform/foundation/AppFolders.h"
#include "store/dao.h"

int main() {
  auto folders = platform::AppFolders::current();
  folders.create();
  tavemo::dao db;
  int answer = db.DBVersionUpdateTo("2");
  std::printf("database: %s\nschema version: %s (migration answer %d)\n", db.databasePath().c_str(),
              db.getDBVersion().c_str(), answer);
  return db.getDBVersion() == "2" ? 0 : 1;
}
