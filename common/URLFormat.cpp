#include "common/URLFormat.h"

namespace tavemo {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUTF8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;
    if (lead < 0x80) { ++i; continue; }
    if (lead >= 0xC2 && lead <= 0xDF) length = 1;
    else if (lead == 0xE0) { length = 2; low = 0xA0; }
    else if (lead == 0xED) { length = 2; high = 0x9F; }
    else if (lead >= 0xE1 && lead <= 0xEF) length = 2;
    else if (lead == 0xF0) { length = 3; low = 0x90; }
    else if (lead == 0xF4) { length = 3; high = 0x8F; }
    else if (lead >= 0xF1 && lead <= 0xF3) length = 3;
    else return false;
    if (i + length >= bytes.size()) return false;
    for (std::size_t k = 1; k <= length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    i += length + 1;
  }
  return true;
}

}  // namespace

std::optional<std::string> stringByDecodingURLFormat(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      decoded += ' ';
    } else if (c == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      decoded += c;
    }
  }
  if (!isValidUTF8(decoded)) return std::nullopt;
  return decoded;
}

}  // namespace tavemo
