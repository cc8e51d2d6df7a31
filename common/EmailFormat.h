#pragma once
// The e-mail form the app accepts before it asks for a password reset: a local part of
// letters, digits and ._%+-, one "@", a domain of letters, digits, dots and hyphens, and a
// two-to-four-letter ending. The whole text must match.

#include <string_view>

namespace tavemo {

bool isEmailFormat(std::string_view text);

}  // namespace tavemo
