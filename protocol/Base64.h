#pragma once
// Base64 (RFC 4648 alphabet, "=" padding) over OpenSSL's EVP coder.

#include <optional>
#include <string>
#include <string_view>

namespace tavemo {

// With lineBreaks, CR LF follows every 64 output characters except the last line's.
std::string base64Encode(std::string_view bytes, bool lineBreaks);

// Accepts CR LF line breaks anywhere; nothing for any other stray character, a wrong
// length or misplaced padding.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace tavemo
