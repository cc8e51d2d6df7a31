#include "server/rules/EmailAddress.h"

#include <regex>

namespace tavemo::server {

bool isWellFormedEmail(const std::string& email) {
  static const std::regex pattern("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}");
  return email.size() <= 254 && std::regex_match(email, pattern);
}

}  // namespace tavemo::server
