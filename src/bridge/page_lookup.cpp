/*
 * Finds the built-in file for a request path by trying a few names in turn, and expands its
 * compressed bytes.
 */
#include "bridge/page_lookup.hpp"

#include <brotli/decode.h>

#include <algorithm>

#include "base/percent_decoding.hpp"
#include "base/utf8.hpp"

namespace brindlex {
namespace {

const EmbeddedFile* find(std::span<const EmbeddedFile> set, std::string_view name) {
  const std::string key = "/" + std::string(name);
  const auto found = std::ranges::find(set, key, &EmbeddedFile::name);
  return found == set.end() ? nullptr : &*found;
}

}  // namespace

const EmbeddedFile* lookup_page(std::span<const EmbeddedFile> set, std::string_view request_path) {
  // One trailing slash is dropped, so "/" becomes empty and means index.html, while "/docs/" is
  // looked up as "docs".
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  const std::string path = lossy_utf8(percent_decode(request_path));
  const std::string name = path.empty() ? "index.html" : path.substr(1);

  // The order decides: "/docs" tries "docs", "docs.html", "docs/index.html" and last the loader
  // page.
  for (const std::string& candidate : {name, name + ".html", name + "/index.html", std::string("index.html")}) {
    if (const EmbeddedFile* file = find(set, candidate)) return file;
  }
  return nullptr;
}

std::string expand(const EmbeddedFile& file) {
  std::string bytes(file.expanded_size, '\0');
  std::size_t size = bytes.size();
  const auto* input = reinterpret_cast<const std::uint8_t*>(file.brotli.data());
  auto* output = reinterpret_cast<std::uint8_t*>(bytes.data());
  // `size` goes in as the room available and comes back as the bytes written. An expanded_size
  // that is too small makes decoding fail, which also gives empty text.
  if (BrotliDecoderDecompress(file.brotli.size(), input, &size, output) != BROTLI_DECODER_RESULT_SUCCESS) return {};
  bytes.resize(size);
  return bytes;
}

}  // namespace brindlex
