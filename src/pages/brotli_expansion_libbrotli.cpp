#include <brotli/decode.h>

#include <cstdint>

#include "pages/brotli_expansion.hpp"

namespace brindlex {

std::string expand_brotli(std::string_view compressed, std::size_t expanded_size) {
  std::string bytes(expanded_size, '\0');
  std::size_t size = bytes.size();
  const auto* input = reinterpret_cast<const std::uint8_t*>(compressed.data());
  auto* output = reinterpret_cast<std::uint8_t*>(bytes.data());
  if (BrotliDecoderDecompress(compressed.size(), input, &size, output) != BROTLI_DECODER_RESULT_SUCCESS) return {};
  bytes.resize(size);
  return bytes;
}

}  // namespace brindlex
