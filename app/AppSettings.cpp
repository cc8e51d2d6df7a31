/*
 * Chooses the analytics key at run time, environment first, build second.
 */
#include "app/AppSettings.h"

#include <cstdlib>

#ifndef TAVEMO_ANALYTICS_KEY
#define TAVEMO_ANALYTICS_KEY ""
#endif

namespace tavemo {

std::string analyticsApplicationKey() {
  // A variable that is set but empty does not override.
  if (const char* key = std::getenv("TAVEMO_ANALYTICS_KEY"); key && *key) return key;
  return TAVEMO_ANALYTICS_KEY;
}

}  // namespace tavemo
