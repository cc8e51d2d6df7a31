/*
 * Decodes URL text in layers: stringByDecodingURLFormat checks the UTF-8 of what formUnescape
 * returns, and formUnescape turns "+" into spaces before percentUnescape resolves the escapes.
 */
#include "common/URLFormat.h"

#include "platform/foundation/Utf8.h"

namespace tavemo {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> percentUnescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%4" fails the whole decode, while "%41" gives "A".
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::optional<std::string> formUnescape(std::string_view text) {
  std::string spaced(text);
  // Pluses are replaced before the escapes are decoded, so "%2B" still yields a real "+".
  for (char& c : spaced)
    if (c == '+') c = ' ';
  return percentUnescape(spaced);
}

std::optional<std::string> stringByDecodingURLFormat(std::string_view text) {
  auto decoded = formUnescape(text);
  if (!decoded || !platform::isValidUtf8(*decoded)) return std::nullopt;
  return decoded;
}

}  // namespace tavemo
