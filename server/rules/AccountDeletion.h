#pragma once
// An account removed from the server with everything kept of it, in one transaction: its
// record, family members, exams, shopping items, devices, page votes, password-reset tokens,
// its address's failed logins, the flood counts of its address's reset mails and of its
// feedback, and its used one-time requests with the answers kept for them. Feedback stays,
// without its link to the account (and without the account's address as its contact).
//
// The flood counts of devices, client addresses and page links stay: they are not the
// account's, and others may share them; clearing them would let a deletion reset a limit.

#include <string>
#include <vector>

#include "server/storage/ServerDatabase.h"

namespace tavemo::server {

class AccountDeletion {
 public:
  // Where the schema keeps an account: a table, the column that names the account (by its
  // uid or its address, or by the SHA-256 digest of either where the limits keep only that),
  // and whether its rows go or only lose that link.
  enum class Key { Uid, Email, UidDigest, EmailDigest };
  enum class Action { Delete, Unlink };
  struct Place {
    const char* table;
    const char* column;
    Key key;
    Action action;
    const char* limit = nullptr;  // flood_events: only the counts of this limit
  };
  // In the order they are cleared: the account's own record last, since the others refer to it.
  static const std::vector<Place>& places();

  // False, with nothing changed, when the account does not exist or the database fails.
  static bool erase(ServerDatabase& database, const std::string& uid);
};

}  // namespace tavemo::server
