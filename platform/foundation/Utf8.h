#pragma once
// Counting and checking UTF-8 text. Lengths are counted as the phone's text does (UTF-16
// code units), by the toolkit, the app's forms and the server that checks what they send.

#include <cstddef>
#include <string_view>

namespace platform {

inline bool isUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Code points of UTF-8 text: every byte that is not a continuation byte starts one.
inline std::size_t codePointCount(std::string_view utf8) {
  std::size_t count = 0;
  for (unsigned char c : utf8)
    if (!isUtf8Continuation(c)) ++count;
  return count;
}

// Length in UTF-16 code units: a code point beyond the basic plane (a four-byte sequence)
// needs a surrogate pair.
inline std::size_t utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char c : utf8) {
    if (isUtf8Continuation(c)) continue;
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

// Length of the well-formed UTF-8 sequence at text[at], 0 when there is none (a stray or
// missing continuation byte, an overlong form, a surrogate, a value beyond U+10FFFF).
inline std::size_t validUtf8SequenceLength(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(at);
  if (c < 0x80) return 1;
  const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (n == 0 || c > 0xF4 || at + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if (!isUtf8Continuation(byte(at + k))) return 0;
  const unsigned char d = byte(at + 1);
  if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F))
    return 0;
  return n;
}

inline bool isValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = validUtf8SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace platform
