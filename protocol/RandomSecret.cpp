#include "protocol/RandomSecret.h"

#include <openssl/rand.h>

#include <random>

namespace tavemo {

std::string randomSecret(std::size_t length) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr unsigned kAlphabetSize = sizeof alphabet - 1;
  // Bytes at or above the largest multiple of 36 are dropped, so every character is equally likely.
  constexpr unsigned kLimit = 256 - 256 % kAlphabetSize;
  std::string out;
  out.reserve(length);
  while (out.size() < length) {
    unsigned char bytes[64];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
      // No OpenSSL entropy: the kernel's source through the standard library.
      std::random_device device;
      for (auto& b : bytes) b = static_cast<unsigned char>(device());
    }
    for (unsigned char b : bytes)
      if (b < kLimit && out.size() < length) out += alphabet[b % kAlphabetSize];
  }
  return out;
}

}  // namespace tavemo
