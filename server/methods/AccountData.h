#pragma once
// The "data" object that login, registration and the account download answer: the account's
// own record with its access secret, its family members, its test results and the disease
// catalogue, in the field names the app merges.

#include <optional>
#include <string>

#include "common/Json.h"
#include "server/storage/ServerDatabase.h"

namespace tavemo::server {

// Nothing when the account does not exist or the database fails.
std::optional<Json> accountData(ServerDatabase& database, const std::string& uid);

}  // namespace tavemo::server
