#include "server/storage/ServerSchema.h"

#include "platform/foundation/FileSystem.h"

namespace tavemo::server {

namespace fs = std::filesystem;

namespace {

// Statements are written in SQLite's terms and translated by the engine (its integers, its
// generated ids); the few that exist on one engine only say so.
enum class Only { Both, Sqlite, Postgres };
struct SchemaStep {
  Only only;
  const char* sql;
};

// Version 1. Ids the server issues for members and exams start far above the temporary ids
// devices count up from 1000, so a server id never equals a pending local one.
const SchemaStep kVersion1[] = {
    // SQLite's NOCASE: ASCII letters compare without case (ICU, case-insensitive, no accents folded).
    {Only::Postgres,
     "CREATE COLLATION IF NOT EXISTS nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false)"},
    {Only::Both, R"(CREATE TABLE accounts (
      uid INTEGER PRIMARY KEY AUTOINCREMENT,
      email TEXT NOT NULL UNIQUE COLLATE NOCASE,
      password_salt TEXT NOT NULL DEFAULT '',
      password_hash TEXT NOT NULL DEFAULT '',
      usecret TEXT NOT NULL DEFAULT '',
      name TEXT NOT NULL DEFAULT '',
      birth TEXT NOT NULL DEFAULT '',
      gender TEXT NOT NULL DEFAULT '0',
      tizhi TEXT NOT NULL DEFAULT 'N',
      diseases TEXT NOT NULL DEFAULT '',
      mobile TEXT NOT NULL DEFAULT '',
      city TEXT NOT NULL DEFAULT '',
      province TEXT NOT NULL DEFAULT '',
      lastactive TEXT NOT NULL DEFAULT '',
      created TEXT NOT NULL DEFAULT ''))"},
    {Only::Both, R"(CREATE TABLE members (
      rid INTEGER PRIMARY KEY AUTOINCREMENT,
      uid INTEGER NOT NULL REFERENCES accounts(uid),
      name TEXT NOT NULL DEFAULT '',
      birthday TEXT NOT NULL DEFAULT '',
      gender TEXT NOT NULL DEFAULT '0',
      tizhi TEXT NOT NULL DEFAULT 'N',
      diseases TEXT NOT NULL DEFAULT '',
      mobile TEXT NOT NULL DEFAULT '',
      addtime TEXT NOT NULL DEFAULT '',
      status TEXT NOT NULL DEFAULT '1',
      city TEXT NOT NULL DEFAULT '',
      province TEXT NOT NULL DEFAULT ''))"},
    {Only::Both, "CREATE INDEX members_by_account ON members (uid)"},
    {Only::Both, R"(CREATE TABLE exams (
      examid INTEGER PRIMARY KEY AUTOINCREMENT,
      uid INTEGER NOT NULL REFERENCES accounts(uid),
      rid TEXT NOT NULL DEFAULT '-1',
      age TEXT NOT NULL DEFAULT '',
      gender TEXT NOT NULL DEFAULT '',
      tizhi TEXT NOT NULL DEFAULT '',
      jianyou TEXT NOT NULL DEFAULT '',
      qingxiang TEXT NOT NULL DEFAULT '',
      yxzhiliao TEXT NOT NULL DEFAULT '',
      zuhe TEXT NOT NULL DEFAULT '',
      total_score TEXT NOT NULL DEFAULT '',
      detail_score TEXT NOT NULL DEFAULT '',
      detail TEXT NOT NULL DEFAULT '',
      add_time TEXT NOT NULL DEFAULT ''))"},
    {Only::Both, "CREATE INDEX exams_by_account ON exams (uid, rid)"},
    {Only::Sqlite, "INSERT INTO sqlite_sequence (name, seq) VALUES ('members', 100000), ('exams', 100000)"},
    {Only::Postgres, "ALTER TABLE members ALTER COLUMN rid RESTART WITH 100001"},
    {Only::Postgres, "ALTER TABLE exams ALTER COLUMN examid RESTART WITH 100001"},
    {Only::Both, R"(CREATE TABLE shopping_items (
      uid INTEGER NOT NULL REFERENCES accounts(uid),
      id TEXT NOT NULL,
      name TEXT NOT NULL DEFAULT '',
      status TEXT NOT NULL DEFAULT '0',
      removed TEXT NOT NULL DEFAULT '0',
      date TEXT NOT NULL DEFAULT '',
      addtime TEXT NOT NULL DEFAULT '',
      note TEXT NOT NULL DEFAULT '',
      item_order TEXT NOT NULL DEFAULT '',
      category_id TEXT NOT NULL DEFAULT '',
      item_id TEXT NOT NULL DEFAULT '',
      PRIMARY KEY (uid, id)))"},
    {Only::Both, R"(CREATE TABLE disease_list (
      id TEXT NOT NULL PRIMARY KEY,
      pid TEXT NOT NULL DEFAULT '0',
      name TEXT NOT NULL DEFAULT '',
      note TEXT NOT NULL DEFAULT ''))"},
    {Only::Both, R"(CREATE TABLE devices (
      deviceuid TEXT NOT NULL PRIMARY KEY,
      devicetoken TEXT NOT NULL DEFAULT '',
      appname TEXT NOT NULL DEFAULT '',
      appversion TEXT NOT NULL DEFAULT '',
      devicename TEXT NOT NULL DEFAULT '',
      devicemodel TEXT NOT NULL DEFAULT '',
      deviceversion TEXT NOT NULL DEFAULT '',
      pushbadge TEXT NOT NULL DEFAULT 'disabled',
      pushalert TEXT NOT NULL DEFAULT 'disabled',
      pushsound TEXT NOT NULL DEFAULT 'disabled',
      uid TEXT NOT NULL DEFAULT '0',
      client TEXT NOT NULL DEFAULT '',
      registered TEXT NOT NULL DEFAULT '',
      updated TEXT NOT NULL DEFAULT ''))"},
    {Only::Both, R"(CREATE TABLE page_votes (
      scene_id TEXT NOT NULL,
      page_id TEXT NOT NULL,
      uid TEXT NOT NULL,
      added TEXT NOT NULL DEFAULT '',
      PRIMARY KEY (scene_id, page_id, uid)))"},
};

// Version 2: the password's iteration count; the device and local id a member or an exam
// came from and the device of each shopping item, so a repeated upload finds what it created before; failed
// logins per e-mail; password-reset tokens (only their digests).
const SchemaStep kVersion2[] = {
    {Only::Both, "ALTER TABLE accounts ADD COLUMN password_iterations INTEGER NOT NULL DEFAULT 0"},
    {Only::Both, "ALTER TABLE exams ADD COLUMN device TEXT NOT NULL DEFAULT ''"},
    {Only::Both, "ALTER TABLE exams ADD COLUMN local_id TEXT NOT NULL DEFAULT ''"},
    {Only::Both, "CREATE INDEX exams_by_origin ON exams (uid, device, local_id)"},
    {Only::Both, "ALTER TABLE members ADD COLUMN device TEXT NOT NULL DEFAULT ''"},
    {Only::Both, "ALTER TABLE members ADD COLUMN local_id TEXT NOT NULL DEFAULT ''"},
    {Only::Both, "CREATE INDEX members_by_name ON members (uid, name)"},
    {Only::Both, "CREATE INDEX members_by_origin ON members (uid, device, local_id)"},
    {Only::Both, R"(CREATE TABLE shopping_items_v2 (
      uid INTEGER NOT NULL REFERENCES accounts(uid),
      device TEXT NOT NULL DEFAULT '',
      id TEXT NOT NULL,
      name TEXT NOT NULL DEFAULT '',
      status TEXT NOT NULL DEFAULT '0',
      removed TEXT NOT NULL DEFAULT '0',
      date TEXT NOT NULL DEFAULT '',
      addtime TEXT NOT NULL DEFAULT '',
      note TEXT NOT NULL DEFAULT '',
      item_order TEXT NOT NULL DEFAULT '',
      category_id TEXT NOT NULL DEFAULT '',
      item_id TEXT NOT NULL DEFAULT '',
      PRIMARY KEY (uid, device, id)))"},
    {Only::Both, "INSERT INTO shopping_items_v2 (uid, id, name, status, removed, date, addtime, note, item_order, category_id, "
    "item_id) SELECT uid, id, name, status, removed, date, addtime, note, item_order, category_id, item_id "
    "FROM shopping_items"},
    {Only::Both, "DROP TABLE shopping_items"},
    {Only::Both, "ALTER TABLE shopping_items_v2 RENAME TO shopping_items"},
    {Only::Both, R"(CREATE TABLE login_failures (
      email TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
      failures INTEGER NOT NULL DEFAULT 0,
      window_start INTEGER NOT NULL DEFAULT 0,
      locked_until INTEGER NOT NULL DEFAULT 0))"},
    {Only::Both, R"(CREATE TABLE password_resets (
      token_digest TEXT NOT NULL PRIMARY KEY,
      uid INTEGER NOT NULL REFERENCES accounts(uid),
      expires INTEGER NOT NULL))"},
};

// Version 3: feedback from the app's feedback page (a database of an earlier build may have
// made the table already, in this form).
const SchemaStep kVersion3[] = {
    {Only::Both, R"(CREATE TABLE IF NOT EXISTS feedback (
      id INTEGER PRIMARY KEY,
      uid TEXT,
      content TEXT NOT NULL,
      contact TEXT NOT NULL DEFAULT '',
      created TEXT NOT NULL))"},
};

// Version 4: the requests the flood limits count (one row each, with its time); the one-time
// requests already used, with the first answer where a repeat gets it; and failed logins per
// e-mail and device, e-mail and client address, and e-mail alone, in place of per e-mail only.
// Each step may meet its result already there (a database put back to an earlier version).
const SchemaStep kVersion4[] = {
    {Only::Both, R"(CREATE TABLE IF NOT EXISTS flood_events (
      name TEXT NOT NULL,
      subject TEXT NOT NULL,
      at INTEGER NOT NULL,
      expires INTEGER NOT NULL))"},
    {Only::Both, "CREATE INDEX IF NOT EXISTS flood_events_by_subject ON flood_events (name, subject, at)"},
    {Only::Both, "CREATE INDEX IF NOT EXISTS flood_events_by_expiry ON flood_events (expires)"},
    {Only::Both, R"(CREATE TABLE IF NOT EXISTS used_requests (
      request_key TEXT NOT NULL PRIMARY KEY,
      expires INTEGER NOT NULL,
      answer TEXT NOT NULL DEFAULT ''))"},
    {Only::Both, "CREATE INDEX IF NOT EXISTS used_requests_by_expiry ON used_requests (expires)"},
    {Only::Both, R"(CREATE TABLE IF NOT EXISTS login_attempts (
      email TEXT NOT NULL COLLATE NOCASE,
      scope TEXT NOT NULL,
      subject TEXT NOT NULL,
      failures INTEGER NOT NULL DEFAULT 0,
      window_start INTEGER NOT NULL DEFAULT 0,
      locked_until INTEGER NOT NULL DEFAULT 0,
      PRIMARY KEY (email, scope, subject)))"},
    {Only::Both, "DROP TABLE IF EXISTS login_failures"},
};

// Version 5: the account each used request was signed as, so the account's deletion takes
// the answers kept for it (an upload's names its members). SQLite adds no column "if not
// exists", so there the table is built anew around its rows; again, each step may meet its
// result already there.
const SchemaStep kVersion5[] = {
    {Only::Postgres, "ALTER TABLE used_requests ADD COLUMN IF NOT EXISTS uid TEXT NOT NULL DEFAULT ''"},
    {Only::Sqlite, R"(CREATE TABLE used_requests_v5 (
      request_key TEXT NOT NULL PRIMARY KEY,
      expires INTEGER NOT NULL,
      answer TEXT NOT NULL DEFAULT '',
      uid TEXT NOT NULL DEFAULT ''))"},
    {Only::Sqlite, "INSERT INTO used_requests_v5 (request_key, expires, answer) "
                   "SELECT request_key, expires, answer FROM used_requests"},
    {Only::Sqlite, "DROP TABLE used_requests"},
    {Only::Sqlite, "ALTER TABLE used_requests_v5 RENAME TO used_requests"},
    {Only::Both, "CREATE INDEX IF NOT EXISTS used_requests_by_expiry ON used_requests (expires)"},
};

struct Version {
  const SchemaStep* steps;
  std::size_t count;
};
const Version kVersions[] = {{kVersion1, std::size(kVersion1)}, {kVersion2, std::size(kVersion2)},
                             {kVersion3, std::size(kVersion3)}, {kVersion4, std::size(kVersion4)},
                             {kVersion5, std::size(kVersion5)}};
static_assert(std::size(kVersions) == ServerSchema::kVersion);

// The disease seed is a few kilobytes of SQL.
constexpr std::size_t kSeedFileLimit = 16 << 20;

// The seed's text; empty when it cannot be read.
std::string readText(const fs::path& file) {
  std::error_code ec;
  return platform::FileSystem::current().read(file, kSeedFileLimit, ec).value_or(std::string());
}

bool applies(Only only, DatabaseEngine::Kind kind) {
  return only == Only::Both || (only == Only::Sqlite) == (kind == DatabaseEngine::Kind::Sqlite);
}

}  // namespace

bool ServerSchema::upgrade(DatabaseEngine& engine, const fs::path& diseaseSeed, std::string& error) {
  // One transaction per version, each reading the version again under the engine's upgrade
  // lock: another process upgrading the same database at the same time is waited for, not repeated.
  for (int target = 1; target <= kVersion; ++target) {
    bool ok = engine.schemaTransaction([&] {
      auto current = engine.schemaVersion(error);
      if (!current) return false;
      if (*current > kVersion) {
        error = "schema version " + std::to_string(*current) + " is newer than this server's";
        return false;
      }
      if (*current >= target) return true;
      const Version& version = kVersions[target - 1];
      for (std::size_t i = 0; i < version.count; ++i) {
        const SchemaStep& step = version.steps[i];
        if (!applies(step.only, engine.kind())) continue;
        if (!engine.run(engine.schemaText(step.sql), {}, nullptr, nullptr, error)) return false;
      }
      return engine.setSchemaVersion(target, error);
    }, error);
    if (!ok) return false;
  }
  std::error_code ec;
  if (!fs::is_regular_file(diseaseSeed, ec)) return true;
  const std::string seed = readText(diseaseSeed);
  return engine.schemaTransaction([&] {
    DatabaseEngine::Rows rows;
    if (!engine.run("SELECT COUNT(*) AS n FROM disease_list", {}, &rows, nullptr, error)) return false;
    if (rows.empty() || rows.front().at("n") != "0") return true;
    if (engine.runScript(seed, error)) return true;
    error = "disease catalogue: " + error;
    return false;
  }, error);
}

}  // namespace tavemo::server
