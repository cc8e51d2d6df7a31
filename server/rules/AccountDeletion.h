#pragma once
// An account removed from the server with everything kept of it, in one transaction: its
// record, family members, exams, shopping items, devices, page votes, password-reset tokens
// and failed logins. Feedback stays, without its link to the account (and without the
// account's address as its contact).

#include <string>
#include <vector>

#include "server/storage/ServerDatabase.h"

namespace tavemo::server {

class AccountDeletion {
 public:
  // Where the schema keeps an account: a table, the column that names the account (by its
  // uid or its address), and whether its rows go or only lose that link.
  enum class Key { Uid, Email };
  enum class Action { Delete, Unlink };
  struct Place {
    const char* table;
    const char* column;
    Key key;
    Action action;
  };
  // In the order they are cleared: the account's own record last, since the others refer to it.
  static const std::vector<Place>& places();

  // False, with nothing changed, when the account does not exist or the database fails.
  static bool erase(ServerDatabase& database, const std::string& uid);
};

}  // namespace tavemo::server
