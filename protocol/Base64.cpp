#include "protocol/Base64.h"

#include <openssl/evp.h>

#include <vector>

namespace tavemo {

namespace {
constexpr std::size_t kBytesPerLine = 48;  // 64 output characters

bool isAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}
}  // namespace

std::string base64Encode(std::string_view bytes, bool lineBreaks) {
  std::string out;
  std::size_t chunk = lineBreaks ? kBytesPerLine : (bytes.empty() ? 1 : bytes.size());
  std::vector<unsigned char> buffer(4 * ((chunk + 2) / 3) + 1);
  for (std::size_t pos = 0; pos < bytes.size(); pos += chunk) {
    std::size_t n = std::min(chunk, bytes.size() - pos);
    int written = EVP_EncodeBlock(buffer.data(), reinterpret_cast<const unsigned char*>(bytes.data() + pos),
                                  static_cast<int>(n));
    if (pos) out += "\r\n";
    out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(written));
  }
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  std::string compact;
  compact.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') compact += c;
  if (compact.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  for (std::size_t i = 0; i < compact.size(); ++i) {
    char c = compact[i];
    if (c == '=') {
      // Padding only in the last two places of the last group.
      if (i + 2 < compact.size()) return std::nullopt;
      ++padding;
    } else if (!isAlphabet(c) || padding) {
      return std::nullopt;
    }
  }
  if (compact.empty()) return std::string();
  std::string out(compact.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(compact.data()), static_cast<int>(compact.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes.
  out.resize(static_cast<std::size_t>(n) - padding);
  return out;
}

}  // namespace tavemo
