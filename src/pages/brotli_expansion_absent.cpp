#include "pages/brotli_expansion.hpp"

namespace brindlex {

// This build stores its pages as they are and never asks for expansion; a
// compressed page reaching here reads as corrupt.
std::string expand_brotli(std::string_view, std::size_t) { return {}; }

}  // namespace brindlex
