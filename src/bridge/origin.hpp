#pragma once
// Web origins (scheme, host, port) compared structurally, never as text
// prefixes.

#include <optional>
#include <string>
#include <string_view>

namespace brindlex {

struct Origin {
  std::string scheme;  // lower case, without ':'
  std::string host;    // lower case; IPv6 literals keep their brackets
  int port = -1;       // -1 when the scheme has no default and none is given

  bool operator==(const Origin&) const = default;
};

// Parses the origin of an absolute hierarchical address such as
// "https://example.com:8443/app" or a serialised origin such as
// "http://127.0.0.1:8080". Opaque origins ("null"), addresses without
// "//" and malformed ports give nothing.
std::optional<Origin> parse_origin(std::string_view address);

// The embedded origin that serves the built-in pages.
inline constexpr std::string_view embedded_scheme = "brindlex";
inline constexpr std::string_view embedded_host = "localhost";
inline constexpr std::string_view embedded_root = "brindlex://localhost";

bool is_embedded_origin(const Origin& origin);

// "scheme://host" with ":port" when there is one; parse_origin reads it
// back to the same origin.
std::string to_string(const Origin& origin);

// The origin as documents and the Origin header write it: without the
// scheme's default port ("https://example.com", not ":443").
std::string serialized_origin(const Origin& origin);

// 80 for http and ws, 443 for https and wss, otherwise -1.
int default_port(std::string_view scheme);

// Only a secure context may be trusted: https anywhere, or http on a
// loopback host (localhost, 127.0.0.0/8, [::1]).
bool is_secure_server_origin(const Origin& origin);

}  // namespace brindlex
