// Request paths on the embedded origin: percent decoding, then the page
// that answers, from a small page set of each kind of name the lookup
// tries. The pages' bytes are never expanded here, so they are empty.

#include <algorithm>
#include <array>

#include "base/percent_decoding.hpp"
#include "base/utf8.hpp"
#include "pages/page_lookup.hpp"
#include "fuzz_support.hpp"

namespace {

using namespace brindlex;

constexpr std::array<EmbeddedFile, 5> page_set{{
    {"/index.html", "text/html", "", 0},
    {"/about.html", "text/html", "", 0},
    {"/help/index.html", "text/html", "", 0},
    {"/notes", "text/html", "", 0},
    {"/é.html", "text/html", "", 0},
}};

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

void check_decoding(std::string_view text) {
  const std::string bytes = percent_decode(text);
  const auto escapes = std::ranges::count(text, '%');
  fuzz::require(bytes.size() <= text.size() && bytes.size() + 2 * static_cast<std::size_t>(escapes) >= text.size(),
                "each escape takes three characters down to one byte");
  if (escapes == 0) fuzz::require(bytes == text, "text without escapes stays as it is");

  // Every byte written as an escape comes back as itself.
  std::string encoded;
  constexpr const char* digits = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    encoded += '%';
    encoded += digits[byte >> 4];
    encoded += digits[byte & 0xF];
  }
  fuzz::require(percent_decode(encoded) == text, "escaped bytes decode to themselves");

  // A '%' that starts no escape is kept.
  if (text.size() >= 3 && text.front() == '%' && !(is_hex(text[1]) && is_hex(text[2]))) {
    fuzz::require(!bytes.empty() && bytes.front() == '%', "a lone '%' stays");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path = fuzz::as_text(data, size);
  check_decoding(path);

  const EmbeddedFile* page = lookup_page(page_set, path);
  fuzz::require(page != nullptr, "every path ends at a page");
  fuzz::require(page >= page_set.data() && page < page_set.data() + page_set.size(), "the page is one of the set");

  // A path that names a page exactly gets that page.
  std::string_view named = path;
  if (named.ends_with('/')) named.remove_suffix(1);
  const std::string decoded = lossy_utf8(percent_decode(named));
  const auto exact = std::ranges::find(page_set, decoded, &EmbeddedFile::name);
  if (exact != page_set.end()) fuzz::require(page == &*exact, "a page's own path gets that page");
  return 0;
}
