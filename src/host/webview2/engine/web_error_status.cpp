/*
 * Translates a navigation status of WebView2 into the failure shown to the user. Certificate
 * statuses go to certificate_failure, while connection statuses are first turned into an error of
 * the io domain and then read by load_failure_of. A cancelled navigation yields nothing, and a
 * status with no case of its own becomes a generic network failure carrying its number.
 */
#include "host/webview2/engine/web_error_status.hpp"

#include <string>

namespace brindlex::windows {
namespace {

// Gives the connection cases one way into the shared mapping: only the code varies, and the
// message is left empty.
std::optional<LoadFailure> as_io_error(int code) {
  return load_failure_of(EngineError{engine::io_domain, code, {}});
}

}  // namespace

std::optional<LoadFailure> load_failure_of_status(COREWEBVIEW2_WEB_ERROR_STATUS status) {
  switch (status) {
    case COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED:
      return std::nullopt;
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT:
      return certificate_failure(engine::certificate_bad_identity);
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED:
      return certificate_failure(engine::certificate_expired);
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED:
      return certificate_failure(engine::certificate_revoked);
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID:
    // Faults with no closer certificate code share the generic one, including an error in the
    // client's own certificate.
    case COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS:
      return certificate_failure(engine::certificate_generic_error);
    case COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE:
      return as_io_error(engine::io_host_unreachable);
    case COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT:
      return as_io_error(engine::io_timed_out);
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET:
    // A reply that is not valid HTTP is treated like a connection that was cut, as no usable
    // answer arrived in either case.
    case COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE:
      return as_io_error(engine::io_connection_closed);
    case COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED:
      return as_io_error(engine::io_network_unreachable);
    case COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT:
      return as_io_error(engine::io_connection_refused);
    case COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED:
      return as_io_error(engine::io_host_not_found);
    case COREWEBVIEW2_WEB_ERROR_STATUS_VALID_PROXY_AUTHENTICATION_REQUIRED:
      return as_io_error(engine::io_proxy_failed);
    default:
      // Leaves the switch for the generic failure below; status 0, for example, ends as "erreur du
      // moteur WebView2 0".
      break;
  }
  // Anything else still fails visibly, in the engine's generic words.
  return load_failure_of(EngineError{engine::network_domain, 0, "erreur du moteur WebView2 " + std::to_string(status)});
}

}  // namespace brindlex::windows
