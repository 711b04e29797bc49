#pragma once
// Whether an address literal (IPv4 dotted quad or IPv6 without brackets)
// names this machine. Read the way the system reads addresses, so that
// text such as "127.-1.0.1" is no loopback address.

#include <string>

namespace brindlex {

bool is_loopback_literal(const std::string& literal);

}  // namespace brindlex
