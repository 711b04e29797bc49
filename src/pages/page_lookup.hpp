#pragma once
// The built-in page set and the lookup that serves it: every request on
// the embedded origin ends at a page, the loader page at the latest.

#include <span>
#include <string>
#include <string_view>

namespace brindlex {

// How a page is kept inside the executable: Brotli-compressed where the
// build has a decoder, as it is elsewhere (the Windows build, whose
// toolchain has no Brotli library; its pages are a few kilobytes).
enum class PageStorage { brotli, plain };

struct EmbeddedFile {
  std::string_view name;     // "/index.html"
  std::string_view mime;     // "text/html"
  std::string_view stored;   // the bytes as kept
  std::size_t expanded_size;
  PageStorage storage = PageStorage::brotli;
};

// Provided by the generated page-set source linked into each executable.
std::span<const EmbeddedFile> embedded_page_set();

// The file answering a request path; nullptr only when the set lacks
// "/index.html", which a build never produces.
const EmbeddedFile* lookup_page(std::span<const EmbeddedFile> set, std::string_view request_path);

// The page's text; empty if its stored bytes are corrupt.
std::string expand(const EmbeddedFile& file);

}  // namespace brindlex
