/*
 * Checks that address_kind sorts sample addresses by their scheme into those shown in the window,
 * those handed to the desktop and those that cannot be shown.
 */
#include "shell/desktop_schemes.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace brindlex {
namespace {

TEST(AddressKind, MailAndTelephoneGoToTheDesktopAndUnknownSchemesNowhere) {
  // Schemes match in either case, as HTTP and MailTo show. In "localhost:8080" the part before the
  // colon counts as an unknown scheme, not as a host, so the address is unshowable.
  const std::pair<std::string_view, AddressKind> cases[] = {
      {"https://example.invalid/classeur", AddressKind::shown},
      {"HTTP://127.0.0.1:8080/", AddressKind::shown},
      {"brindlex://localhost/", AddressKind::shown},
      {"about:blank", AddressKind::shown},
      {"blob:https://example.invalid/1", AddressKind::shown},
      {"data:text/html,x", AddressKind::shown},
      {"mailto:equipe@example.invalid", AddressKind::desktop},
      {"MailTo:equipe@example.invalid", AddressKind::desktop},
      {"tel:+33100000000", AddressKind::desktop},
      {"foo:bar", AddressKind::unshowable},
      {"ftp://127.0.0.1/x", AddressKind::unshowable},
      {"localhost:8080", AddressKind::unshowable},
      {"", AddressKind::unshowable},
      {":x", AddressKind::unshowable},
  };
  for (const auto& [address, kind] : cases) EXPECT_EQ(address_kind(address), kind) << address;
}

}  // namespace
}  // namespace brindlex
