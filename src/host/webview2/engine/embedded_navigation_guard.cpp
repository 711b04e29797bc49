#include "host/webview2/engine/embedded_navigation_guard.hpp"

#include <algorithm>
#include <cctype>

#include "bridge/origin.hpp"

namespace brindlex::windows {
namespace {

bool on_embedded_origin(std::string_view address) {
  const auto origin = parse_origin(address);
  // An address the parser cannot read is judged by its scheme alone: the
  // engine may still take it to the program's pages.
  if (!origin) {
    const std::size_t colon = address.find(':');
    std::string scheme(address.substr(0, colon == std::string_view::npos ? 0 : colon));
    std::ranges::transform(scheme, scheme.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == embedded_scheme;
  }
  return origin->scheme == embedded_scheme;
}

// The engine may write the root with or without its final slash.
bool same_address(std::string_view a, std::string_view b) {
  const auto trimmed = [](std::string_view text) {
    return text.ends_with('/') ? text.substr(0, text.size() - 1) : text;
  };
  return !a.empty() && trimmed(a) == trimmed(b);
}

}  // namespace

void EmbeddedNavigationGuard::host_navigates(std::string address) {
  if (on_embedded_origin(address)) m_expected.push_back(std::move(address));
}

bool EmbeddedNavigationGuard::allows(std::string_view address, bool top_document, std::string_view current_top) {
  if (!on_embedded_origin(address)) return true;
  if (!top_document) return false;
  if (same_address(address, current_top)) return true;
  const auto found = std::ranges::find_if(m_expected, [&](const std::string& expected) {
    return same_address(address, expected);
  });
  if (found == m_expected.end()) return false;
  m_expected.erase(found);
  return true;
}

}  // namespace brindlex::windows
