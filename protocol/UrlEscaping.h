#pragma once
// Percent-escaping of URL text the way the phone platform does it, and its inverse.

#include <optional>
#include <string>
#include <string_view>

namespace tavemo {

// Every byte other than ASCII letters, digits and ! $ & ' ( ) * + , - . / : ; = ? @ _ ~
// becomes "%" and two upper-case hex digits (UTF-8 bytes one by one).
std::string percentEscape(std::string_view text);

// Decodes "%XY" escapes (either case); "+" stays "+". Nothing for a "%" not followed by two
// hex digits.
std::optional<std::string> percentUnescape(std::string_view text);

// Form encoding (application/x-www-form-urlencoded): "+" is a space, then percent escapes.
std::optional<std::string> formUnescape(std::string_view text);

bool isValidUtf8(std::string_view text);

}  // namespace tavemo
