#pragma once
// What the harnesses share: one app environment for the whole run (folders in a temp
// directory, the manual clock), removed at exit, and a check that stops the run with the
// input kept when a harness finds a result that must not happen.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/foundation/Environment.h"

namespace tavemo::fuzz {

// Installed on first use; every later call answers the same one.
platform::Environment& sandbox();
std::filesystem::path sandboxRoot();

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Splits the input at NUL bytes into `count` pieces (missing ones empty), so one input can
// carry several fields.
std::vector<std::string> fields(std::string_view input, std::size_t count);

// Writes `bytes` to a file of the sandbox, replacing what was there.
std::filesystem::path writeSandboxFile(const std::string& name, std::string_view bytes);

[[noreturn]] void fail(const char* check, const char* file, int line);

}  // namespace tavemo::fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::tavemo::fuzz::fail(#condition, __FILE__, __LINE__))
