#pragma once
// Bytes as lower-case hexadecimal text, two digits a byte, and back: how digests, salts and
// hashes are written on the wire and in the server's records.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavemo {

std::string lowerHex(const unsigned char* bytes, std::size_t size);
// Nothing for an odd length or a character outside 0-9 and a-f.
std::optional<std::vector<unsigned char>> fromLowerHex(const std::string& text);

}  // namespace tavemo
