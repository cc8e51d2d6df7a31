/*
 * Header lookup scans the list in arrival order, so later repeats of a name are reached by walking
 * headers directly.
 */
#include "platform/http/Response.h"

#include <strings.h>

namespace platform::http {

std::string Response::header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (::strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  return {};
}

}  // namespace platform::http
