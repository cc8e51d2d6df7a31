#pragma once
// The e-mail form the app itself checks before a password reset (common/EmailFormat.h), at
// most 254 characters.

#include <string>

namespace tavemo::server {

bool isWellFormedEmail(const std::string& email);

}  // namespace tavemo::server
