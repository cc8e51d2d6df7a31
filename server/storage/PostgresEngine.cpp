#include "server/storage/PostgresEngine.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <regex>
#include <thread>

namespace tavemo::server {

struct PostgresEngine::Connection {
  PGconn* conn = nullptr;
  std::map<std::string, std::string> prepared;  // SQL as written → statement name
  int named = 0;  // statement names are never reused, even for a statement given up
  bool conflict = false;  // the open transaction was refused for a conflict: running it again may succeed
  ~Connection() { PQfinish(conn); }
};

namespace {

// The connections this thread holds for a transaction, per engine.
thread_local std::vector<std::pair<const PostgresEngine*, PostgresEngine::Connection*>> tTransactions;

std::string messageOf(PGconn* conn, PGresult* result) {
  std::string text = result ? PQresultErrorMessage(result) : "";
  if (text.empty()) text = PQerrorMessage(conn);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text.empty() ? std::string("PostgreSQL gave no answer") : text;
}

// serialization_failure, deadlock_detected: the transaction lost a race and may be run again.
bool isConflict(PGresult* result) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  return state && (std::string(state) == "40001" || std::string(state) == "40P01");
}

struct Result {
  PGresult* result;
  explicit Result(PGresult* r) : result(r) {}
  ~Result() { PQclear(result); }
  bool ok() const {
    auto status = PQresultStatus(result);
    return result && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
  }
};

// A statement without values on `c`; false with `error` (and the conflict noted) on failure.
bool simple(PostgresEngine::Connection& c, const char* sql, std::string& error) {
  Result r(PQexec(c.conn, sql));
  if (r.ok()) return true;
  if (isConflict(r.result)) c.conflict = true;
  error = messageOf(c.conn, r.result);
  return false;
}

// An idle connection has nothing to read unless the database has ended it: its last words
// come first and the close may follow a moment later, so anything to read marks it lost
// (the last words alone leave libpq's status at "OK").
bool isAlive(PostgresEngine::Connection& c) {
  pollfd p{PQsocket(c.conn), POLLIN, 0};
  if (p.fd < 0) return false;
  if (::poll(&p, 1, 0) != 0) return false;
  return PQstatus(c.conn) == CONNECTION_OK;
}

}  // namespace

int PostgresEngine::defaultConnections() {
  return static_cast<int>(std::max(4u, 2 * std::thread::hardware_concurrency()));
}

bool PostgresEngine::isConninfo(const std::string& location) {
  return location.starts_with("postgresql://") || location.starts_with("postgres://") ||
         location.find('=') != std::string::npos;
}

std::string PostgresEngine::numberedPlaceholders(const std::string& sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int next = 0;
  char quote = 0;
  bool comment = false;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    if (comment) {
      comment = c != '\n';
    } else if (quote) {
      if (c == quote) quote = 0;  // a doubled quote closes and opens again
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      comment = true;
    } else if (c == '?') {
      out += "$" + std::to_string(++next);
      continue;
    }
    out += c;
  }
  return out;
}

PostgresEngine::PostgresEngine(std::string conninfo, int maxConnections)
    : conninfo_(std::move(conninfo)), pool_(maxConnections) {}

PostgresEngine::~PostgresEngine() {
  for (Connection* c : pool_.idle()) delete c;
}

std::unique_ptr<PostgresEngine> PostgresEngine::connect(const std::string& conninfo, std::string& error,
                                                        int maxConnections) {
  std::unique_ptr<PostgresEngine> engine(new PostgresEngine(conninfo, maxConnections));
  Connection* first = engine->acquire(error);
  if (!first) return nullptr;
  engine->release(first);
  return engine;
}

PostgresEngine::Connection* PostgresEngine::acquire(std::string& error) {
  if (Connection* c = pool_.take()) {
    if (isAlive(*c)) return c;
    delete c;  // lost (the database restarted or ended it): a new one in its place
  }
  auto c = std::make_unique<Connection>();
  c->conn = PQconnectdb(conninfo_.c_str());
  if (PQstatus(c->conn) != CONNECTION_OK) {
    error = "cannot connect to PostgreSQL: " + messageOf(c->conn, nullptr);
  } else {
    // Quiet: notices (such as "already exists, skipping") are not errors.
    PQsetNoticeProcessor(c->conn, [](void*, const char*) {}, nullptr);
    if (simple(*c, "SET client_encoding = 'UTF8'", error)) return c.release();
  }
  pool_.closed();
  return nullptr;
}

void PostgresEngine::release(Connection* connection) {
  if (PQstatus(connection->conn) == CONNECTION_OK && PQtransactionStatus(connection->conn) == PQTRANS_IDLE) {
    pool_.giveBack(connection);
  } else {
    delete connection;
    pool_.closed();
  }
}

PostgresEngine::Connection* PostgresEngine::current() const {
  for (auto it = tTransactions.rbegin(); it != tTransactions.rend(); ++it)
    if (it->first == this) return it->second;
  return nullptr;
}

std::optional<std::string> PostgresEngine::identityColumn(Connection& c, const std::string& table,
                                                          std::string& error) {
  {
    std::lock_guard<std::mutex> lock(identityMutex_);
    if (auto it = identity_.find(table); it != identity_.end()) return it->second;
  }
  const char* values[] = {table.c_str()};
  Result r(PQexecParams(c.conn,
                        "SELECT t.oid IS NOT NULL AS known, a.attname FROM (SELECT to_regclass($1) AS oid) t "
                        "LEFT JOIN pg_attribute a ON a.attrelid = t.oid AND a.attidentity <> '' AND NOT a.attisdropped",
                        1, nullptr, values, nullptr, nullptr, 0));
  if (!r.ok() || PQntuples(r.result) < 1) {
    if (isConflict(r.result)) c.conflict = true;
    error = messageOf(c.conn, r.result);
    return std::nullopt;
  }
  std::string column = PQgetisnull(r.result, 0, 1) ? "" : PQgetvalue(r.result, 0, 1);
  // A table not made yet is asked about again (the insert itself will say it is missing).
  if (std::string(PQgetvalue(r.result, 0, 0)) != "t") return column;
  std::lock_guard<std::mutex> lock(identityMutex_);
  identity_[table] = column;
  return column;
}

bool PostgresEngine::run(const std::string& sql, const Values& values, Rows* rows, std::int64_t* newId,
                         std::string& error) {
  for (const std::string& v : values)
    if (v.find('\0') != std::string::npos) {
      error = "a value holds a NUL byte, which PostgreSQL text cannot store";
      return false;
    }
  Connection* held = current();
  Connection* c = held ? held : acquire(error);
  if (!c) return false;
  struct Release {
    PostgresEngine* engine;
    Connection* c;
    ~Release() {
      if (c) engine->release(c);
    }
  } release{this, held ? nullptr : c};

  // An insert answers its generated id through RETURNING, when its table has one.
  std::string text = sql;
  bool returnsId = false;
  if (newId) {
    *newId = 0;
    static const std::regex kInsert(R"(^\s*INSERT\s+INTO\s+([A-Za-z_][A-Za-z0-9_]*))", std::regex::icase);
    std::smatch match;
    if (std::regex_search(sql, match, kInsert) && sql.find("RETURNING") == std::string::npos) {
      auto column = identityColumn(*c, match[1].str(), error);
      if (!column) return false;
      if (!column->empty()) {
        text += " RETURNING " + *column;
        returnsId = true;
      }
    }
  }

  std::vector<const char*> params;
  params.reserve(values.size());
  for (const std::string& v : values) params.push_back(v.c_str());
  std::unique_ptr<Result> answer;
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto& name = c->prepared[text];
    if (name.empty()) {
      std::string candidate = "s" + std::to_string(++c->named);
      Result prepared(PQprepare(c->conn, candidate.c_str(), numberedPlaceholders(text).c_str(), 0, nullptr));
      if (!prepared.ok()) {
        if (isConflict(prepared.result)) c->conflict = true;
        error = messageOf(c->conn, prepared.result);
        c->prepared.erase(text);
        return false;
      }
      name = candidate;
    }
    answer = std::make_unique<Result>(
        PQexecPrepared(c->conn, name.c_str(), static_cast<int>(params.size()), params.data(), nullptr, nullptr, 0));
    if (answer->ok()) break;
    error = messageOf(c->conn, answer->result);
    if (isConflict(answer->result)) c->conflict = true;
    // Another process upgraded the schema under a prepared "SELECT *": prepared anew, once
    // here, or by running the transaction again.
    const char* state = PQresultErrorField(answer->result, PG_DIAG_SQLSTATE);
    if (!state || std::string(state) != "0A000") return false;
    c->prepared.erase(text);
    if (held) {
      c->conflict = true;
      return false;
    }
  }
  if (!answer->ok()) return false;
  Result& r = *answer;
  const int count = PQntuples(r.result), columns = PQnfields(r.result);
  if (returnsId) {
    if (count > 0) *newId = std::stoll(PQgetvalue(r.result, 0, 0));
  } else if (rows) {
    for (int i = 0; i < count; ++i) {
      Row row;
      for (int col = 0; col < columns; ++col)
        row[PQfname(r.result, col)] =
            PQgetisnull(r.result, i, col) ? std::string()
                                          : std::string(PQgetvalue(r.result, i, col), PQgetlength(r.result, i, col));
      rows->push_back(std::move(row));
    }
  }
  return true;
}

bool PostgresEngine::inTransaction(const char* begin, const std::function<bool()>& body, bool retry,
                                   std::string& error) {
  if (current()) {
    try {
      return body();
    } catch (...) {
      return false;
    }
  }
  Connection* c = acquire(error);
  if (!c) return false;
  thread_local std::minstd_rand random(std::random_device{}());
  bool ok = false;
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    c->conflict = false;
    std::string failure;
    ok = simple(*c, begin, failure);
    if (ok) {
      tTransactions.emplace_back(this, c);
      try {
        ok = body();
      } catch (...) {
        ok = false;
      }
      tTransactions.pop_back();
      if (ok) ok = simple(*c, "COMMIT", failure);
    }
    if (ok) break;
    std::string ignored;
    if (PQtransactionStatus(c->conn) != PQTRANS_IDLE) simple(*c, "ROLLBACK", ignored);
    if (!failure.empty()) error = failure;
    if (!retry || !c->conflict || PQstatus(c->conn) != CONNECTION_OK) break;
    // The other transaction usually finishes within a few milliseconds.
    std::uniform_int_distribution<int> pause(1, 2 * attempt);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
  }
  release(c);
  return ok;
}

bool PostgresEngine::transaction(const std::function<bool()>& body, std::string& error) {
  return inTransaction("BEGIN ISOLATION LEVEL SERIALIZABLE", body, true, error);
}

bool PostgresEngine::schemaTransaction(const std::function<bool()>& body, std::string& error) {
  // Read committed, so each statement after the lock sees what an earlier upgrade committed.
  return inTransaction("BEGIN ISOLATION LEVEL READ COMMITTED", [&] {
    std::string failure;
    if (!run("SELECT pg_advisory_xact_lock(hashtext(current_schema()))", {}, nullptr, nullptr, failure) ||
        !run("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)", {}, nullptr, nullptr, failure)) {
      error = failure;
      return false;
    }
    return body();
  }, false, error);
}

std::optional<int> PostgresEngine::schemaVersion(std::string& error) {
  Rows rows;
  if (!run("SELECT version FROM schema_version", {}, &rows, nullptr, error)) return std::nullopt;
  return rows.empty() ? 0 : std::stoi(rows.front().at("version"));
}

bool PostgresEngine::setSchemaVersion(int version, std::string& error) {
  return run("DELETE FROM schema_version", {}, nullptr, nullptr, error) &&
         run("INSERT INTO schema_version (version) VALUES (?)", {std::to_string(version)}, nullptr, nullptr, error);
}

std::string PostgresEngine::schemaText(const std::string& sql) const {
  // SQLite's integers are 64 bits; its INTEGER PRIMARY KEY (AUTOINCREMENT or not) is an id it
  // assigns itself, an identity column here.
  static const std::regex kAutoId(R"(\bINTEGER PRIMARY KEY( AUTOINCREMENT)?)");
  static const std::regex kInteger(R"(\bINTEGER\b)");
  std::string text = std::regex_replace(sql, kAutoId, "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
  return std::regex_replace(text, kInteger, "BIGINT");
}

bool PostgresEngine::runScript(const std::string& sql, std::string& error) {
  Connection* held = current();
  Connection* c = held ? held : acquire(error);
  if (!c) return false;
  bool ok = simple(*c, sql.c_str(), error);
  if (!held) release(c);
  return ok;
}

}  // namespace tavemo::server
