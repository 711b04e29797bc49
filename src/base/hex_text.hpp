#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace brindlex {

// `bytes` as lower-case hexadecimal digits, two a byte: how random ids
// travel in addresses.
std::string hex_text(std::span<const std::byte> bytes);

}  // namespace brindlex
