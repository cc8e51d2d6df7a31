#include "server/rules/EmailAddress.h"

#include "common/EmailFormat.h"

namespace tavemo::server {

// The app's own form, so an address the app accepts is one the server takes.
bool isWellFormedEmail(const std::string& email) { return email.size() <= 254 && isEmailFormat(email); }

std::string emailKey(std::string email) {
  for (char& c : email)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return email;
}

}  // namespace tavemo::server
