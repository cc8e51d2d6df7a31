/*
 * Builds form bodies byte by byte, so a multi-byte UTF-8 character becomes several escapes and a
 * space becomes %20 rather than a plus sign.
 */
#include "platform/http/FormEncoding.h"

namespace platform::http {

std::string percentEncode(std::string_view text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Unsigned, so that bytes from 0x80 up still give indexes of 0 to 15 below: 0xC3 becomes "C"
  // then "3".
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0f];
    }
  }
  return out;
}

std::string encodeForm(const FormFields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    // An earlier pair leaves at least its equals sign in the body, so even a pair of empty strings
    // is followed by a separator.
    if (!body.empty()) body += '&';
    body += percentEncode(name);
    body += '=';
    body += percentEncode(value);
  }
  return body;
}

}  // namespace platform::http
