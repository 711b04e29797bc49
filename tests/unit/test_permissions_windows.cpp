/*
 * Checks how WebView2's permission kinds turn into an allow or deny state for a class of page.
 * Clipboard reading and notifications depend on the page; the camera, microphone, location, file
 * access and unknown kinds listed are denied, even where the page is the trusted server.
 */
#include "host/webview2/habits/permissions.hpp"

#include <gtest/gtest.h>

namespace brindlex::windows {
namespace {

struct PermissionCase {
  COREWEBVIEW2_PERMISSION_KIND kind;
  PageClass page;
  COREWEBVIEW2_PERMISSION_STATE state;
};

TEST(Permissions, AnsweredWithoutAPromptAsOnLinux) {
  constexpr auto allow = COREWEBVIEW2_PERMISSION_STATE_ALLOW;
  constexpr auto deny = COREWEBVIEW2_PERMISSION_STATE_DENY;
  // No row expects COREWEBVIEW2_PERMISSION_STATE_DEFAULT, the state that would leave the question
  // to WebView2 and could show the user a prompt.
  const PermissionCase cases[] = {
      {COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ, PageClass::trusted_server, allow},
      {COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ, PageClass::embedded, allow},
      {COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ, PageClass::other, deny},
      {COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS, PageClass::trusted_server, allow},
      {COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS, PageClass::embedded, deny},
      {COREWEBVIEW2_PERMISSION_KIND_CAMERA, PageClass::trusted_server, deny},
      {COREWEBVIEW2_PERMISSION_KIND_MICROPHONE, PageClass::trusted_server, deny},
      {COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION, PageClass::embedded, deny},
      {COREWEBVIEW2_PERMISSION_KIND_FILE_READ_WRITE, PageClass::trusted_server, deny},
      {COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION, PageClass::trusted_server, deny},
  };
  for (const PermissionCase& c : cases) {
    // Both enums are cast to int so that a failure prints the numbers of the row at fault.
    EXPECT_EQ(permission_answer(c.kind, c.page), c.state)
        << "sorte " << static_cast<int>(c.kind) << ", page " << static_cast<int>(c.page);
  }
}

}  // namespace
}  // namespace brindlex::windows
