#pragma once
// What a page is granted beyond the web's defaults, answered without a
// prompt, by the same rule as on Linux (shell/permission_policy): the
// clipboard to the application and the built-in pages, notifications to
// the application, nothing else to anyone.

#include "bridge/access_policy.hpp"
#include "shell/permission_policy.hpp"
#include "host/webview2/com/webview2_sdk.hpp"

namespace brindlex::windows {

Permission permission_of(COREWEBVIEW2_PERMISSION_KIND kind);

// Allow or deny, never the engine's own prompt.
COREWEBVIEW2_PERMISSION_STATE permission_answer(COREWEBVIEW2_PERMISSION_KIND kind, PageClass page);

}  // namespace brindlex::windows
