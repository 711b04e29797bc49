#pragma once
// Pictures for tray icons: encoded bytes (PNG, BMP, ICO, JPEG...) decoded
// by the system's imaging component into straight RGBA, and RGBA made an
// HICON.

#include <cstdint>
#include <span>

#include "operations/operation_arguments.hpp"
#include "host/webview2/habits/menus/menu_handles.hpp"
#include "menus/menu_model.hpp"

namespace brindlex::windows {

// On a thread with COM started. Fails with "Image illisible : ...".
Argument<menus::MenuIcon> decode_rgba(std::span<const std::uint8_t> bytes);
// nullptr when the picture is empty or the system refuses it.
OwnedIcon icon_from_rgba(const menus::MenuIcon& picture);

}  // namespace brindlex::windows
