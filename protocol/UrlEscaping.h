#pragma once
// Percent-escaping of URL text the way the phone platform does it; its inverse is the shared
// one the server reads forms with too.

#include <string>
#include <string_view>

#include "common/URLFormat.h"

namespace tavemo {

// Every byte other than ASCII letters, digits and ! $ & ' ( ) * + , - . / : ; = ? @ _ ~
// becomes "%" and two upper-case hex digits (UTF-8 bytes one by one).
std::string percentEscape(std::string_view text);

}  // namespace tavemo
