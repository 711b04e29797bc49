#pragma once
// A self-signed certificate for 127.0.0.1 (see support/tls_certificate.hpp).

#include "support/tls_certificate.hpp"

namespace brindlex::integration {

using support::make_self_signed_certificate;

}  // namespace brindlex::integration
