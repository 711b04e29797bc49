#pragma once
// The pickers' dialogs opened on a later turn of the window's loop: a
// Common Item Dialog runs a modal loop of its own, which must not run
// inside the engine's message event that asked for it.

#include <windows.h>

#include <functional>

#include "desktop/file_dialog.hpp"
#include "host/webview2/habits/item_dialogs.hpp"

namespace brindlex::windows {

class DeferredDialogs final : public FileDialogs {
 public:
  using Later = std::function<void(std::move_only_function<void()>)>;
  DeferredDialogs(HWND owner, Later later) : m_dialogs(owner), m_later(std::move(later)) {}

  void show(DialogRequest request, std::move_only_function<void(DialogAnswer)> on_closed) override {
    m_later([this, request = std::move(request), on_closed = std::move(on_closed)]() mutable {
      m_dialogs.show(std::move(request), std::move(on_closed));
    });
  }

 private:
  ItemDialogs m_dialogs;
  Later m_later;
};

}  // namespace brindlex::windows
