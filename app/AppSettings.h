#pragma once
// Build-time settings of the application object.

#include <string>

namespace tavemo {

// The usage-analytics application key: the build's setting (TAVEMO_ANALYTICS_KEY), which the
// environment variable of the same name overrides.
std::string analyticsApplicationKey();

}  // namespace tavemo
