#pragma once
// Why the window could not show a page, in plain French, for the
// program's own failure page. The engine reports a failure as an error
// domain and code (GLib's and WebKit's, whose names and numbers are part
// of their stable interfaces), or as certificate flags, or as an HTTP
// status with nothing to show.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brindlex {

struct EngineError {
  std::string_view domain;   // "g-io-error-quark", "WebKitNetworkError", ...
  int code = 0;
  std::string_view message;  // the engine's own words
};

namespace engine {
inline constexpr std::string_view io_domain = "g-io-error-quark";
inline constexpr std::string_view resolver_domain = "g-resolver-error-quark";
inline constexpr std::string_view tls_domain = "g-tls-error-quark";
inline constexpr std::string_view network_domain = "WebKitNetworkError";
inline constexpr std::string_view policy_domain = "WebKitPolicyError";
inline constexpr std::string_view plugin_domain = "WebKitPluginError";

inline constexpr int io_cancelled = 19;
inline constexpr int io_timed_out = 24;
inline constexpr int io_host_not_found = 28;
inline constexpr int io_host_unreachable = 37;
inline constexpr int io_network_unreachable = 38;
inline constexpr int io_connection_refused = 39;
inline constexpr int io_proxy_failed = 40;
inline constexpr int io_connection_closed = 44;
inline constexpr int network_unknown_protocol = 301;
inline constexpr int network_cancelled = 302;
inline constexpr int policy_interrupted_by_policy_change = 102;

inline constexpr unsigned certificate_unknown_ca = 1;
inline constexpr unsigned certificate_bad_identity = 2;
inline constexpr unsigned certificate_not_activated = 4;
inline constexpr unsigned certificate_expired = 8;
inline constexpr unsigned certificate_revoked = 16;
inline constexpr unsigned certificate_insecure = 32;
inline constexpr unsigned certificate_generic_error = 64;
}  // namespace engine

struct LoadFailure {
  std::string title;             // the page's heading
  std::string reason;            // what went wrong, for the user
  std::string detail{};          // the engine's own words, or empty
  bool retry_by_itself = true;   // false where waiting cannot help
};

// Nothing for what is no failure to show: a load cancelled by another,
// a navigation that turned into a download or that a plug-in took over.
std::optional<LoadFailure> load_failure_of(const EngineError& error);

// A certificate the engine refused; it is never accepted anyway.
LoadFailure certificate_failure(unsigned flags);

// An HTTP error status answered with an empty body; nothing when the
// status is no error or the server sent something to show.
std::optional<LoadFailure> empty_http_error(int status, std::string_view reason_phrase, std::size_t body_size);

}  // namespace brindlex
