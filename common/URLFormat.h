#pragma once
// Decoding URL text: percent escapes ("%XY", either case) and the form's "+" for a space.
// Escapes decode to bytes; only the form decoder asks that they make UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace tavemo {

// Decodes "%XY" escapes; "+" stays "+". Nothing for a "%" not followed by two hex digits.
std::optional<std::string> percentUnescape(std::string_view text);

// Form encoding (application/x-www-form-urlencoded): "+" is a space, then percent escapes.
std::optional<std::string> formUnescape(std::string_view text);

// formUnescape, and nothing as well when the decoded bytes are not valid UTF-8.
std::optional<std::string> stringByDecodingURLFormat(std::string_view text);

}  // namespace tavemo
