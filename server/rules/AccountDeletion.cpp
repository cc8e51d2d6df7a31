#include "server/rules/AccountDeletion.h"

namespace tavemo::server {

const std::vector<AccountDeletion::Place>& AccountDeletion::places() {
  static const std::vector<Place> table = {
      {"members", "uid", Key::Uid, Action::Delete},
      {"exams", "uid", Key::Uid, Action::Delete},
      {"shopping_items", "uid", Key::Uid, Action::Delete},
      {"devices", "uid", Key::Uid, Action::Delete},
      {"page_votes", "uid", Key::Uid, Action::Delete},
      {"password_resets", "uid", Key::Uid, Action::Delete},
      {"feedback", "uid", Key::Uid, Action::Unlink},
      {"login_failures", "email", Key::Email, Action::Delete},
      {"accounts", "uid", Key::Uid, Action::Delete},
  };
  return table;
}

bool AccountDeletion::erase(ServerDatabase& database, const std::string& uid) {
  return database.transaction([&] {
    auto rows = database.query("SELECT email FROM accounts WHERE uid = ?", {uid});
    if (!rows || rows->empty()) return false;
    const std::string email = rows->front().at("email");
    // Table and column names come from the table above, never from a request.
    for (const Place& place : places()) {
      const std::string& value = place.key == Key::Uid ? uid : email;
      const std::string where = std::string(" WHERE ") + place.column + " = ?";
      bool ok = place.action == Action::Delete
                    ? database.execute(std::string("DELETE FROM ") + place.table + where, {value})
                    : database.execute(std::string("UPDATE ") + place.table + " SET " + place.column + " = NULL" + where,
                                       {value});
      if (!ok) return false;
    }
    // Feedback left with the account's address as its way back would still name the person.
    return database.execute("UPDATE feedback SET contact = '' WHERE contact = ? COLLATE NOCASE", {email});
  });
}

}  // namespace tavemo::server
