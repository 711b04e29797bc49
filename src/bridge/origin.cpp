/*
 * Splits an address into scheme, host and port, and writes origins back as text. parse_origin
 * lowers the case of scheme and host and fills in the default port, so that equal origins match
 * field by field; the writers and the two predicates build on that form. Path, query and user info
 * are dropped.
 */
#include "bridge/origin.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "bridge/loopback_address.hpp"

namespace brindlex {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters: tolower is undefined for negative char values.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

int default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return -1;
}

namespace {

bool is_scheme(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front()))) return false;
  return std::ranges::all_of(text, [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

}  // namespace

std::optional<Origin> parse_origin(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || !is_scheme(address.substr(0, colon))) return std::nullopt;
  // Refuses "about:blank", which passes the scheme test but has no "//".
  if (address.substr(colon + 1, 2) != "//") return std::nullopt;

  Origin origin;
  origin.scheme = lower(address.substr(0, colon));
  std::string_view authority = address.substr(colon + 3);
  authority = authority.substr(0, std::min(authority.find_first_of("/?#\\"), authority.size()));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

  std::string_view host = authority;
  std::string_view port;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port = rest.substr(1);
    }
  } else if (const std::size_t sep = authority.rfind(':'); sep != std::string_view::npos) {
    host = authority.substr(0, sep);
    port = authority.substr(sep + 1);
  }
  // Only an IPv6 literal, in its brackets, may hold a ':'; otherwise
  // "http://a:b:" would be host "a:b", which reads back as host "a" with
  // a broken port.
  if (host.empty() || (!host.starts_with('[') && host.find(':') != std::string_view::npos)) return std::nullopt;
  origin.host = lower(host);

  origin.port = default_port(origin.scheme);
  if (!port.empty()) {
    // Digits only: the number reader would take "-0" for 0.
    if (!std::ranges::all_of(port, [](unsigned char c) { return std::isdigit(c) != 0; })) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // Digits too many for an int come back as an error; 65536 converts but fails the range.
    if (error != std::errc() || end != port.data() + port.size() || value < 0 || value > 65535) return std::nullopt;
    origin.port = value;
  }
  return origin;
}

bool is_embedded_origin(const Origin& origin) {
  return origin.scheme == embedded_scheme && origin.host == embedded_host;
}

std::string to_string(const Origin& origin) {
  std::string text = origin.scheme + "://" + origin.host;
  if (origin.port >= 0) text += ":" + std::to_string(origin.port);
  return text;
}

std::string serialized_origin(const Origin& origin) {
  // An unknown scheme without a port has -1 on both sides and also ends up here.
  if (origin.port == default_port(origin.scheme)) return origin.scheme + "://" + origin.host;
  return to_string(origin);
}

bool is_secure_server_origin(const Origin& origin) {
  if (origin.scheme == "https") return true;
  if (origin.scheme != "http") return false;
  if (origin.host == "localhost") return true;
  const std::string& host = origin.host;
  const bool bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']';
  // The literal reader takes IPv6 without brackets, so "[::1]" is passed as "::1".
  return is_loopback_literal(bracketed ? host.substr(1, host.size() - 2) : host);
}

}  // namespace brindlex
