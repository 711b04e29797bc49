#include "shell/permission_policy.hpp"

namespace brindlex {

bool is_permission_granted(Permission permission, PageClass page) {
  switch (permission) {
    // The spreadsheet's "paste" button, and the built-in pages.
    case Permission::clipboard_read: return page == PageClass::embedded || page == PageClass::trusted_server;
    // Shown under the program's own name: only the application may.
    case Permission::notifications: return page == PageClass::trusted_server;
    case Permission::other: return false;
  }
  return false;
}

}  // namespace brindlex
