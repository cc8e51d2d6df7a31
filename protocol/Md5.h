#pragma once
// MD5 through OpenSSL's EVP interface.

#include <string>
#include <string_view>

namespace tavemo {

// 32 lower-case hexadecimal digits of the MD5 of the bytes.
std::string md5(std::string_view bytes);

}  // namespace tavemo
