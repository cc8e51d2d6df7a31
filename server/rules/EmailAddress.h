#pragma once
// The e-mail form the app itself checks before a password reset: local part, "@", a domain
// with a dot and a two-to-four-letter ending; at most 254 characters.

#include <string>

namespace tavemo::server {

bool isWellFormedEmail(const std::string& email);

}  // namespace tavemo::server
