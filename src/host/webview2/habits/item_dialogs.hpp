#pragma once
// The pickers' dialogs on Windows: the system's Common Item Dialog, owned
// by the program's window. Needs COM initialised on the calling thread
// (single-threaded apartment, as every window thread has).

#include <windows.h>

#include "desktop/file_dialog.hpp"

namespace brindlex::windows {

class ItemDialogs final : public FileDialogs {
 public:
  explicit ItemDialogs(HWND owner) : m_owner(owner) {}

  // The dialog is modal to the owner and runs its own message loop, so the
  // window keeps painting and answering while it is open; `on_closed`
  // runs when it closes, before show() returns.
  void show(DialogRequest request, std::move_only_function<void(DialogAnswer)> on_closed) override;

 private:
  HWND m_owner;
};

}  // namespace brindlex::windows
