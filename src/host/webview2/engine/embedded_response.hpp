#pragma once
// The answer to a request on the embedded origin, before any engine type is
// involved: every address there ends at one of the built-in pages.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pages/page_lookup.hpp"

namespace brindlex::windows {

// Lets the program write into a page's text before it is served (the
// loader page's server address, for one); `address` is the whole request
// address.
using PageFilter = std::function<void(std::string_view address, std::string& text)>;

struct EmbeddedResponse {
  int status = 200;
  std::string content_type;  // "text/html; charset=utf-8"
  std::string body;
};

// Nothing for an address outside the embedded origin: another origin's
// requests are not the program's to answer.
std::optional<EmbeddedResponse> embedded_response_for(std::span<const EmbeddedFile> pages, std::string_view uri,
                                                      const PageFilter& filter);

}  // namespace brindlex::windows
