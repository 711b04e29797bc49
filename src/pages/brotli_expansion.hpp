#pragma once
// Brotli expansion of the built-in pages, chosen by the build: libbrotli's
// decoder where the pages are stored compressed, none where they are not.

#include <cstddef>
#include <string>
#include <string_view>

namespace brindlex {

// The bytes expanded, at most `expanded_size` of them; empty text if they
// are corrupt or this build has no decoder.
std::string expand_brotli(std::string_view compressed, std::size_t expanded_size);

}  // namespace brindlex
