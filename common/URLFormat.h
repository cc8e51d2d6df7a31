#pragma once
// Text of a URL form ("a+b%20c"): "+" is a space, percent escapes are UTF-8 bytes.

#include <optional>
#include <string>
#include <string_view>

namespace tavemo {

// Nothing when an escape is malformed or the decoded bytes are not valid UTF-8.
std::optional<std::string> stringByDecodingURLFormat(std::string_view text);

}  // namespace tavemo
