/*
 * Gives each run the same starting rows and turns the user row into text for comparison. The first
 * reset also opens the sandbox, updates the database version and signs the account in; later ones
 * only replace rows.
 */
#include "fuzz/AccountState.h"

#include "account/User.h"
#include "fuzz/FuzzSupport.h"

namespace tavemo::fuzz {

std::shared_ptr<dao> resetAccount() {
  sandbox();
  // Runs once per process, after sandbox() has installed the environment.
  static const bool prepared = [] {
    dao::getInstance()->DBVersionUpdateTo("2");
    return User::setCurrentUserID(kAccountUid, false, "me@example.com");
  }();
  FUZZ_CHECK(prepared);
  auto db = dao::getInstance();
  for (const char* table : {"user", "relations", "exam", "todo", "disease_list"}) db->deleteFrom(table);
  FUZZ_CHECK(db->insertInto("user", {{"uid", kAccountUid}, {"name", "我"}, {"password", kAccountSecret},
                                     {"birthday", "19800101"}, {"tizhi", "B"}, {"has_local_change", "1"}}) > 0);
  FUZZ_CHECK(db->insertInto("relations", {{"uid", kAccountUid}, {"rid", "-3"}, {"name", "妈妈"},
                                          {"birthday", "19550101"}, {"tizhi", "C"}, {"has_local_change", "1"}}) > 0);
  // Its rid of "-3" ties the exam to the member inserted above.
  FUZZ_CHECK(db->insertInto("exam", {{"uid", kAccountUid}, {"id", "-4"}, {"rid", "-3"}, {"tizhi", "C"},
                                     {"total_score", "30"}, {"has_local_change", "1"}}) > 0);
  return db;
}

// Each column gives a line such as "name=我". Without withMark, has_local_change is left out, so a
// changed mark alone makes no difference.
std::string userRowText(dao& db, bool withMark) {
  std::string out;
  for (const auto& row : db.selectFrom("user", ValueMap{{"uid", kAccountUid}}))
    for (const auto& [column, value] : row)
      if (withMark || column != "has_local_change") out += column + "=" + value + "\n";
  return out;
}

}  // namespace tavemo::fuzz
