#pragma once
// Owners of the user-interface handles the menus and tray icons make:
// each is destroyed by the one that made it, once.

#include <windows.h>

#include <memory>
#include <type_traits>

namespace brindlex::windows {

struct MenuDestroyer {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};
// A menu, and with it the submenus attached to it.
using OwnedMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroyer>;

struct IconDestroyer {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
using OwnedIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDestroyer>;

struct BitmapDestroyer {
  void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using OwnedBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDestroyer>;

}  // namespace brindlex::windows
