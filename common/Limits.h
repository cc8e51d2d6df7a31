#pragma once
// Limits the device's forms refuse beyond and the server's upload check refuses beyond alike.

#include <cstddef>
#include <string_view>

namespace tavemo {

// A person's name (the user's or a family member's), in UTF-16 code units.
inline constexpr std::size_t kMaxPersonNameUnits = 18;
// A shopping item's text, in UTF-16 code units.
inline constexpr std::size_t kMaxShoppingItemUnits = 100;
// Any one value of an uploaded entry, in bytes.
inline constexpr std::size_t kMaxStoredValueBytes = 4096;

// Whether UTF-8 text may be stored: no control character but tab and line breaks (C0, DEL,
// C1), and no bidirectional control, which could turn a name's text around where it is shown.
inline bool isStorableText(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return false;
    const auto next = [&](std::size_t k) { return i + k < utf8.size() ? static_cast<unsigned char>(utf8[i + k]) : 0; };
    if (c == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) return false;  // U+0080–U+009F
    if (c == 0xD8 && next(1) == 0x9C) return false;                       // U+061C
    if (c == 0xE2 && next(1) == 0x80 && (next(2) == 0x8E || next(2) == 0x8F || (next(2) >= 0xAA && next(2) <= 0xAE)))
      return false;  // U+200E, U+200F, U+202A–U+202E
    if (c == 0xE2 && next(1) == 0x81 && next(2) >= 0xA6 && next(2) <= 0xA9) return false;  // U+2066–U+2069
  }
  return true;
}

}  // namespace tavemo
