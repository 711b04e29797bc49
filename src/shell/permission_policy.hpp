#pragma once
// What a page may be granted beyond the web's defaults, asked without a
// prompt: the answer depends only on where the page comes from.

#include "bridge/access_policy.hpp"

namespace brindlex {

enum class Permission {
  clipboard_read,  // navigator.clipboard.read() and readText() of outside text
  notifications,   // Notification.requestPermission()
  other,           // camera, microphone, location, pointer lock, media keys, ...
};

bool is_permission_granted(Permission permission, PageClass page);

}  // namespace brindlex
