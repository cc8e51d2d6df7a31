#include "board/TavemoUtils.h"

#include <regex>

namespace tavemo {

bool TavemoUtils::validateEmailFormat(const std::string& text) {
  static const std::regex pattern("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}");
  return std::regex_match(text, pattern);
}

}  // namespace tavemo
