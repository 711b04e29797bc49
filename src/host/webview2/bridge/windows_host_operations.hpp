#pragma once
// The host operations of the Windows window. Links go to the system's
// handler for their scheme (ShellExecuteW), message boxes are MessageBoxW,
// shown on a later turn of the window's loop so that no engine event
// waits on a modal loop. Operations this host does not offer yet fail
// with a French text that names them; the page goes on.

#include <windows.h>

#include <functional>

#include "bridge/host_operations.hpp"
#include "bridge/operation_arguments.hpp"

namespace brindlex::windows {

// Runs a function on a later turn of the window's message loop.
using LaterOnWindowThread = std::function<void(std::move_only_function<void()>)>;

class WindowsHostOperations final : public HostOperations {
 public:
  WindowsHostOperations(HWND window, LaterOnWindowThread later) : m_window(window), m_later(std::move(later)) {}

  void run(std::string_view name, const CallArguments& arguments, PageClass caller, Responder responder) override;

  static constexpr const char* unavailable_text = "Opération indisponible dans cette version pour Windows : ";

 private:
  void open_url(const OperationArguments& call, Responder responder);
  void show_message(const OperationArguments& call, Responder responder);

  HWND m_window;
  LaterOnWindowThread m_later;
};

}  // namespace brindlex::windows
