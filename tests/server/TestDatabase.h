#pragma once
// The engines the server's tests run on. SQLite always; PostgreSQL when the test script has
// started a throw-away cluster and named it in $TAVEMO_TEST_POSTGRES. Each PostgreSQL test
// gets a schema of its own, dropped when it ends.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>

namespace tavemo::test {

enum class TestEngine { Sqlite, Postgres };

inline std::string engineName(const ::testing::TestParamInfo<TestEngine>& info) {
  return info.param == TestEngine::Sqlite ? "Sqlite" : "Postgres";
}
inline void PrintTo(TestEngine engine, std::ostream* out) {
  *out << (engine == TestEngine::Sqlite ? "SQLite" : "PostgreSQL");
}
inline auto allEngines() { return ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres); }

constexpr const char* kPostgresVariable = "TAVEMO_TEST_POSTGRES";
constexpr const char* kPostgresSkipped =
    "PostgreSQL run skipped: TAVEMO_TEST_POSTGRES is not set (./test.sh starts a throw-away cluster)";

class PostgresSchema {
 public:
  static bool available() {
    const char* base = std::getenv(kPostgresVariable);
    return base && *base;
  }

  PostgresSchema() {
    static std::atomic<int> counter{0};
    std::random_device random;
    name_ = "t" + std::to_string(::getpid()) + "_" + std::to_string(++counter) + "_" + std::to_string(random() % 100000);
    const std::string base = std::getenv(kPostgresVariable);
    if (!run(base, "CREATE SCHEMA " + name_)) return;
    conninfo_ = withSearchPath(base, name_);
    ok_ = !conninfo_.empty();
    if (!ok_) error_ = "cannot read " + std::string(kPostgresVariable);
  }
  ~PostgresSchema() {
    if (ok_) run(std::getenv(kPostgresVariable), "DROP SCHEMA " + name_ + " CASCADE");
  }
  PostgresSchema(const PostgresSchema&) = delete;
  PostgresSchema& operator=(const PostgresSchema&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  const std::string& name() const { return name_; }
  // The cluster's connection string, with this schema as the only one searched.
  const std::string& conninfo() const { return conninfo_; }

  // One statement of the test's own on the cluster.
  bool run(const std::string& conninfo, const std::string& sql) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
      PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
      PGresult* result = PQexec(conn, sql.c_str());
      ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
      PQclear(result);
    }
    if (!ok) error_ = sql + ": " + PQerrorMessage(conn);
    PQfinish(conn);
    return ok;
  }

 private:
  // Keyword form of `base` (either form) with the schema set through "options".
  static std::string withSearchPath(const std::string& base, const std::string& schema) {
    char* failure = nullptr;
    PQconninfoOption* options = PQconninfoParse(base.c_str(), &failure);
    PQfreemem(failure);
    if (!options) return {};
    std::string text, extra = "-csearch_path=" + schema;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
      if (!o->val || std::string(o->keyword) == "application_name") continue;
      std::string value = o->val;
      if (std::string(o->keyword) == "options") {
        value += " " + extra;
        extra.clear();
      }
      text += std::string(o->keyword) + "='" + quoted(value) + "' ";
    }
    PQconninfoFree(options);
    if (!extra.empty()) text += "options='" + extra + "' ";
    text += "application_name='" + schema + "'";  // so a test can find its server's connections
    return text;
  }
  static std::string quoted(const std::string& value) {
    std::string out;
    for (char c : value) {
      if (c == '\'' || c == '\\') out += '\\';
      out += c;
    }
    return out;
  }

  std::string name_, conninfo_, error_;
  bool ok_ = false;
};

}  // namespace tavemo::test
