#pragma once
// The mob service's query values. A name typed by the user must not change
// what the request asks for, so every byte outside the unreserved characters
// of RFC 3986 is percent-encoded ("&", "=", "+" and "?" included).
#include <string>
#include <string_view>

namespace kelvo {

// Letters, digits, "-", ".", "_" and "~" stay; every other byte becomes "%"
// and two upper-case hexadecimal digits (a blank gives "%20", 0xE9 "%E9").
std::string Encode(std::string_view Name);

} // namespace kelvo
