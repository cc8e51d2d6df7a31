#include "server/rules/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

#include "protocol/Hex.h"

namespace tavemo::server {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// Far above any sensible setting; a record beyond it is treated as damaged, not run for hours.
constexpr int kMaxIterations = 10000000;

bool derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations,
            unsigned char (&out)[kHashBytes]) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                           static_cast<int>(salt.size()), iterations, EVP_sha256(), kHashBytes, out) == 1;
}

}  // namespace

std::optional<PasswordHash> PasswordHash::make(const std::string& password, int iterations) {
  if (iterations < 1 || iterations > kMaxIterations) return std::nullopt;
  std::vector<unsigned char> salt(kSaltBytes);
  if (RAND_bytes(salt.data(), kSaltBytes) != 1) return std::nullopt;
  unsigned char out[kHashBytes];
  if (!derive(password, salt, iterations, out)) return std::nullopt;
  return PasswordHash{lowerHex(salt.data(), salt.size()), lowerHex(out, kHashBytes), iterations};
}

bool PasswordHash::matches(const std::string& password) const {
  if (iterations < 1 || iterations > kMaxIterations) return false;
  auto saltBytes = fromLowerHex(salt);
  auto expected = fromLowerHex(hash);
  if (!saltBytes || saltBytes->empty() || !expected || expected->size() != kHashBytes) return false;
  unsigned char out[kHashBytes];
  if (!derive(password, *saltBytes, iterations, out)) return false;
  return CRYPTO_memcmp(out, expected->data(), kHashBytes) == 0;
}

}  // namespace tavemo::server
