#pragma once
// Random secrets for settings that must never be a literal in code.

#include <cstddef>
#include <string>

namespace tavemo {

// `length` characters of capital letters and digits from the system's random source.
std::string randomSecret(std::size_t length = 32);

}  // namespace tavemo
