/*
 * Translates the engine's permission kind into the shared Permission, then lets
 * is_permission_granted decide for the page's class.
 */
#include "host/webview2/habits/permissions.hpp"

namespace brindlex::windows {

Permission permission_of(COREWEBVIEW2_PERMISSION_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ: return Permission::clipboard_read;
    case COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS: return Permission::notifications;
    // Kinds without a case of their own, such as camera or location, share one value and so get
    // one answer per page class.
    default: return Permission::other;
  }
}

COREWEBVIEW2_PERMISSION_STATE permission_answer(COREWEBVIEW2_PERMISSION_KIND kind, PageClass page) {
  return is_permission_granted(permission_of(kind), page) ? COREWEBVIEW2_PERMISSION_STATE_ALLOW
                                                         : COREWEBVIEW2_PERMISSION_STATE_DENY;
}

}  // namespace brindlex::windows
