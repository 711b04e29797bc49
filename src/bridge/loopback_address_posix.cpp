/*
 * Lets GLib parse the literal; text it cannot parse gives null and counts as not loopback.
 */
#include <gio/gio.h>

#include "bridge/loopback_address.hpp"

namespace brindlex {

bool is_loopback_literal(const std::string& literal) {
  g_autoptr(GInetAddress) address = g_inet_address_new_from_string(literal.c_str());
  return address != nullptr && g_inet_address_get_is_loopback(address);
}

}  // namespace brindlex
