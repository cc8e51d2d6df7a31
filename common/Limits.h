#pragma once
// Limits the device's forms refuse beyond and the server's upload check refuses beyond alike.

#include <cstddef>

namespace tavemo {

// A person's name (the user's or a family member's), in UTF-16 code units.
inline constexpr std::size_t kMaxPersonNameUnits = 18;

}  // namespace tavemo
