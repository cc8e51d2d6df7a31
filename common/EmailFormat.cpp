/*
 * Matches the whole text against one regular expression, which is built on the first call and then
 * reused.
 */
#include "common/EmailFormat.h"

#include <regex>

namespace tavemo {

bool isEmailFormat(std::string_view text) {
  static const std::regex pattern("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}");
  return std::regex_match(text.begin(), text.end(), pattern);
}

}  // namespace tavemo
