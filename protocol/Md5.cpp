#include "protocol/Md5.h"

#include <openssl/evp.h>

#include "protocol/Hex.h"

namespace tavemo {

std::string md5(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
  return lowerHex(digest, length);
}

}  // namespace tavemo
