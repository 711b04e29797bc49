#include <winsock2.h>
#include <ws2tcpip.h>

#include "bridge/loopback_address.hpp"

namespace brindlex {

// inet_pton reads only the strict forms, as GLib does on the other side:
// "127.1" or "0x7f.0.0.1" are no addresses here.
bool is_loopback_literal(const std::string& literal) {
  in_addr v4{};
  if (::inet_pton(AF_INET, literal.c_str(), &v4) == 1) return v4.s_net == 127;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, literal.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

}  // namespace brindlex
