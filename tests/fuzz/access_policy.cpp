// Origins as the engine and the configuration hand them over, and the
// access decisions made from them.
//
// Input lines: an address or serialised origin; the server address whose
// origin may be trusted; a call name; a window label (default "main");
// then the origins of the frames above the caller, nearest first, the
// last of them standing also for the window's committed top document
// unless it is prefixed with '!' (a top the window has since left).

#include <algorithm>
#include <string>
#include <vector>

#include "bridge/access_policy.hpp"
#include "bridge/origin.hpp"
#include "fuzz_support.hpp"

namespace {

using namespace brindlex;

void check_origin(std::string_view address) {
  const auto origin = parse_origin(address);
  if (!origin) return;
  fuzz::require(!origin->scheme.empty() && !origin->host.empty(), "an origin has a scheme and a host");
  fuzz::require(origin->port >= -1 && origin->port <= 65535, "a port is in range or absent");
  fuzz::require(std::ranges::none_of(origin->scheme + origin->host, [](char c) { return c >= 'A' && c <= 'Z'; }),
                "scheme and host are lower case");
  // The serialised origin is what ticket and caller checks compare.
  const auto again = parse_origin(to_string(*origin));
  fuzz::require(again && *again == *origin, "a serialised origin reads back to itself");
  // Trust goes only to https, or http on a loopback host.
  if (is_secure_server_origin(*origin)) {
    fuzz::require(origin->scheme == "https" || origin->scheme == "http", "a secure origin is http or https");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto lines = fuzz::lines_of(fuzz::as_text(data, size));
  const std::string_view address = lines[0];
  const std::string_view server = lines.size() > 1 ? lines[1] : "";
  const std::string_view call_name = lines.size() > 2 ? lines[2] : "";
  const std::string_view window = lines.size() > 3 ? lines[3] : main_window_label;

  check_origin(address);
  check_origin(server);

  const auto trusted = trusted_server_origin(parse_origin(server));
  fuzz::require(!trusted || is_secure_server_origin(*trusted), "only a secure server origin is trusted");
  const PageClass page = classify_page(address, trusted);
  const auto origin = parse_origin(address);
  fuzz::require((page == PageClass::embedded) == (origin && is_embedded_origin(*origin)),
                "only the embedded origin is embedded");
  if (page == PageClass::trusted_server) {
    fuzz::require(origin && trusted && *origin == *trusted, "only the trusted origin is trusted");
  }

  const Decision decision = decide(call_name, window, page);
  if (page == PageClass::other || window != main_window_label) {
    fuzz::require(decision == Decision::refuse, "a stranger or another window is refused");
  }
  if (decision == Decision::host_operation) {
    const auto granted = granted_host_operations(page);
    fuzz::require(std::ranges::find(granted, call_name) != granted.end(), "a host operation is one granted");
  }
  if (decision == Decision::command_table) {
    fuzz::require(!call_name.starts_with(host_operation_prefix), "a host operation never reaches the table");
  }

  // A caller in its frames: trusted no more than any of them, and only
  // within the document the window has committed.
  std::vector<std::string> ancestors;
  for (std::size_t i = 4; i < lines.size(); ++i) ancestors.emplace_back(lines[i]);
  const bool left_behind = !ancestors.empty() && ancestors.back().starts_with('!');
  if (left_behind) ancestors.back().erase(0, 1);
  const std::string_view top = ancestors.empty() ? address : std::string_view(ancestors.back());
  const auto committed = left_behind ? parse_origin("https://ailleurs.example") : parse_origin(top);
  const PageClass caller = classify_caller(CallerFrame{address, ancestors}, committed, trusted);
  fuzz::require(caller == PageClass::other || caller == page, "a caller is never trusted more than its document");
  for (const std::string& above : ancestors) {
    if (classify_page(above, trusted) != page) {
      fuzz::require(caller == PageClass::other, "a frame of another kind above the caller takes its trust");
    }
  }
  if (!committed || !parse_origin(top) || *parse_origin(top) != *committed) {
    fuzz::require(caller == PageClass::other, "a caller outside the committed top document is refused");
  }

  // The link hand-off: exactly these four kinds of address.
  const bool in_scope = is_in_open_url_scope(address);
  const bool expected = address.starts_with("mailto:") || address.starts_with("tel:") ||
                        address.starts_with("http://") || address.starts_with("https://");
  fuzz::require(in_scope == expected, "the link hand-off opens mailto:, tel:, http:// and https:// only");
  return 0;
}
