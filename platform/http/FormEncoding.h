#pragma once
// URL-encoded form bodies (application/x-www-form-urlencoded, UTF-8).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::http {

// In order; a name may repeat.
using FormFields = std::vector<std::pair<std::string, std::string>>;

// Every byte other than ASCII letters, digits and "-._~" as "%" and two upper-case hex digits.
std::string percentEncode(std::string_view text);
// name=value pairs joined with "&", both sides percent-encoded.
std::string encodeForm(const FormFields& fields);

}  // namespace platform::http
