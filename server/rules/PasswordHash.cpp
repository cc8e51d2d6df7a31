#include "server/rules/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

namespace tavemo::server {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// Far above any sensible setting; a record beyond it is treated as damaged, not run for hours.
constexpr int kMaxIterations = 10000000;

std::string hex(const unsigned char* bytes, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0xf];
  }
  return out;
}

std::optional<std::vector<unsigned char>> unhex(const std::string& text) {
  if (text.size() % 2 != 0) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::vector<unsigned char> out;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<unsigned char>(hi * 16 + lo));
  }
  return out;
}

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
  return PasswordHash{hex(salt.data(), salt.size()), hex(out, kHashBytes), iterations};
}

bool PasswordHash::matches(const std::string& password) const {
  if (iterations < 1 || iterations > kMaxIterations) return false;
  auto saltBytes = unhex(salt);
  auto expected = unhex(hash);
  if (!saltBytes || saltBytes->empty() || !expected || expected->size() != kHashBytes) return false;
  unsigned char out[kHashBytes];
  if (!derive(password, *saltBytes, iterations, out)) return false;
  return CRYPTO_memcmp(out, expected->data(), kHashBytes) == 0;
}

}  // namespace tavemo::server
