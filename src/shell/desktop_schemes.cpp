#include "shell/desktop_schemes.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "bridge/origin.hpp"
#include "bridge/transfer_tickets.hpp"

namespace brindlex {
namespace {

// The scheme, lowered; empty when the address has none.
std::string scheme_of(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme(address.substr(0, colon));
  const bool valid = std::isalpha(static_cast<unsigned char>(scheme[0])) != 0 &&
                     std::ranges::all_of(scheme, [](unsigned char c) {
                       return std::isalnum(c) != 0 || c == '+' || c == '-' || c == '.';
                     });
  if (!valid) return {};
  std::ranges::transform(scheme, scheme.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

}  // namespace

AddressKind address_kind(std::string_view address) {
  const std::string scheme = scheme_of(address);
  if (scheme == "mailto" || scheme == "tel") return AddressKind::desktop;
  constexpr std::array<std::string_view, 7> shown{"http", "https", "about", "data", "blob", "file", "javascript"};
  if (std::ranges::find(shown, scheme) != shown.end() || scheme == embedded_scheme || scheme == transfer_scheme) {
    return AddressKind::shown;
  }
  return AddressKind::unshowable;
}

}  // namespace brindlex
