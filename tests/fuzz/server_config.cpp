// The per-user configuration file that may name the server, as the
// program reads it: UTF-8 text, then its `server_url` member, trimmed.

#include "base/utf8.hpp"
#include "commands/server_url.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brindlex;
  const std::string_view text = fuzz::as_text(data, size);
  // The file reader refuses anything else before the text gets here.
  if (!is_valid_utf8(text)) return 0;

  const std::string_view trimmed = trim_unicode_whitespace(text);
  fuzz::require(trimmed.data() >= text.data() && trimmed.data() + trimmed.size() <= text.data() + text.size(),
                "trimming keeps a part of the text");
  fuzz::require(trim_unicode_whitespace(trimmed) == trimmed, "trimmed text has nothing left to trim");
  fuzz::require(is_valid_utf8(trimmed), "trimming cuts between characters");

  const auto url = server_url_from_config(text);
  if (!url) return 0;
  fuzz::require(!url->empty(), "a blank address is none");
  fuzz::require(trim_unicode_whitespace(*url) == *url, "the address comes without spaces around it");
  fuzz::require(is_valid_utf8(*url), "the address is UTF-8");
  return 0;
}
