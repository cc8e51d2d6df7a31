/*
 * Hashes through OpenSSL's one-shot EVP digest; a list of texts is first joined into one framed
 * string and then takes the same path.
 */
#include "server/rules/Digest.h"

#include <openssl/evp.h>

#include "protocol/Hex.h"

namespace tavemo::server {

std::string sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
  return lowerHex(digest, length);
}

std::string sha256Hex(std::initializer_list<std::string_view> parts) {
  std::string framed;
  for (std::string_view part : parts) {
    // {"ab", "c"} is framed as "2:ab1:c" but {"a", "bc"} as "1:a2:bc".
    framed += std::to_string(part.size());
    framed += ':';
    framed += part;
  }
  return sha256Hex(framed);
}

}  // namespace tavemo::server
