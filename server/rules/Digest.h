#pragma once
// SHA-256 in lower-case hex, for what the server keeps only as a digest: reset tokens, the
// keys of used requests, and who the flood limits and the login lockout count.

#include <initializer_list>
#include <string>
#include <string_view>

namespace tavemo::server {

std::string sha256Hex(std::string_view text);
// The digest of several texts taken together; each is framed by its length, so no two
// different lists share one.
std::string sha256Hex(std::initializer_list<std::string_view> parts);

}  // namespace tavemo::server
