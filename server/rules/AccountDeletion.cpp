#include "server/rules/AccountDeletion.h"

#include "server/rules/Digest.h"
#include "server/rules/EmailAddress.h"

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
      // Every device's and address's failures on the address.
      {"login_attempts", "email", Key::Email, Action::Delete},
      {"flood_events", "subject", Key::EmailDigest, Action::Delete, "resetPerEmail"},
      {"flood_events", "subject", Key::UidDigest, Action::Delete, "feedbackPerAccount"},
      // A repeat of any of them would fail the user check once the account is gone.
      {"used_requests", "uid", Key::Uid, Action::Delete},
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
      ServerDatabase::Values values;
      switch (place.key) {
        case Key::Uid: values = {uid}; break;
        case Key::Email: values = {email}; break;
        case Key::UidDigest: values = {sha256Hex(uid)}; break;
        case Key::EmailDigest: values = {sha256Hex(emailKey(email))}; break;
      }
      std::string where = std::string(" WHERE ") + place.column + " = ?";
      if (place.limit) {
        where += " AND name = ?";
        values.push_back(place.limit);
      }
      bool ok = place.action == Action::Delete
                    ? database.execute(std::string("DELETE FROM ") + place.table + where, values)
                    : database.execute(std::string("UPDATE ") + place.table + " SET " + place.column + " = NULL" + where,
                                       values);
      if (!ok) return false;
    }
    // Feedback left with the account's address as its way back would still name the person.
    return database.execute("UPDATE feedback SET contact = '' WHERE contact = ? COLLATE NOCASE", {email});
  });
}

}  // namespace tavemo::server
