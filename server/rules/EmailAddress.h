#pragma once
// The e-mail form the app itself checks before a password reset (common/EmailFormat.h), at
// most 254 characters.

#include <string>

namespace tavemo::server {

bool isWellFormedEmail(const std::string& email);

// The address with its ASCII letters in lower case: one key for an address whatever its
// letters' case, as the accounts' column compares them.
std::string emailKey(std::string email);

}  // namespace tavemo::server
