#include "pages/page_lookup.hpp"

#include <algorithm>

#include "base/percent_decoding.hpp"
#include "base/utf8.hpp"
#include "pages/brotli_expansion.hpp"

namespace brindlex {
namespace {

const EmbeddedFile* find(std::span<const EmbeddedFile> set, std::string_view name) {
  const std::string key = "/" + std::string(name);
  const auto found = std::ranges::find(set, key, &EmbeddedFile::name);
  return found == set.end() ? nullptr : &*found;
}

}  // namespace

const EmbeddedFile* lookup_page(std::span<const EmbeddedFile> set, std::string_view request_path) {
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  const std::string path = lossy_utf8(percent_decode(request_path));
  const std::string name = path.empty() ? "index.html" : path.substr(1);

  for (const std::string& candidate : {name, name + ".html", name + "/index.html", std::string("index.html")}) {
    if (const EmbeddedFile* file = find(set, candidate)) return file;
  }
  return nullptr;
}

std::string expand(const EmbeddedFile& file) {
  if (file.storage == PageStorage::plain) return std::string(file.stored);
  return expand_brotli(file.stored, file.expanded_size);
}

}  // namespace brindlex
