// The server applying an upload ("tavemo.userinfo.upload"): the four form fields (user,
// members, exams, shopping list; NUL between them in the input) read and applied to one
// account. A refused upload changes no row; the account is put back before each input.

#include "fuzz/FuzzSupport.h"
#include "server/rules/AccountUpload.h"
#include "server/storage/ServerDatabase.h"

using namespace tavemo;
using server::ServerDatabase;

namespace {

constexpr const char* kTables[] = {"members", "exams", "shopping_items", "accounts"};

ServerDatabase& database() {
  static std::unique_ptr<ServerDatabase> db = [] {
    std::string error;
    auto opened = ServerDatabase::open(fuzz::sandboxRoot() / "server.db", {}, error);
    if (!opened) std::fprintf(stderr, "server database: %s\n", error.c_str());
    FUZZ_CHECK(opened != nullptr);
    return opened;
  }();
  return *db;
}

void resetAccount(ServerDatabase& db) {
  for (const char* table : kTables) FUZZ_CHECK(db.execute(std::string("DELETE FROM ") + table));
  FUZZ_CHECK(db.execute("INSERT INTO accounts (uid, email, usecret, name) VALUES (1, 'me@example.com', 'SECRET1', '我')"));
}

std::string snapshot(ServerDatabase& db) {
  std::string out;
  for (const char* table : kTables) {
    auto rows = db.query(std::string("SELECT * FROM ") + table);
    FUZZ_CHECK(rows.has_value());
    for (const auto& row : *rows)
      for (const auto& [column, value] : row) out += std::string(table) + "." + column + "=" + value + "\n";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::sandbox();
  ServerDatabase& db = database();
  resetAccount(db);
  const std::vector<std::string> pieces = fuzz::fields(fuzz::text(data, size), 4);
  std::map<std::string, std::string> form;
  const char* names[] = {"user", "relations", "tizhi", "todolist"};
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (!pieces[i].empty()) form[names[i]] = pieces[i];
  const std::string before = snapshot(db);
  server::AccountUpload upload(db, "1", "TEST-DEVICE");
  if (!upload.read(form) || !upload.apply()) {
    FUZZ_CHECK(snapshot(db) == before);
    return 0;
  }
  FUZZ_CHECK(upload.acknowledgement().is_object());
  return 0;
}
