/*
 * Dispatches a page's named operation to the code that carries it out, and routes window messages
 * to the menus and tray icons. run tries links and message boxes first, then the shared event,
 * menu and tray runners in turn, and answers with a failure when none takes the name. Launches and
 * boxes are queued through m_later: open_url answers once the launch has been tried, show_message
 * as soon as its box is queued.
 */
#include "host/webview2/operations/windows_host_operations.hpp"

#include <shellapi.h>

#include <string>

#include "base/io_error.hpp"
#include "base/wide_text.hpp"
#include "bridge/access_policy.hpp"
#include "operations/menu_operations.hpp"
#include "operations/operation_arguments.hpp"
#include "host/webview2/habits/launch.hpp"
#include "host/webview2/habits/menus/tray_operations.hpp"

namespace brindlex::windows {
namespace {

constexpr const wchar_t* program_title = L"Brindlex Vellumory";

}  // namespace

void WindowsHostOperations::run(std::string_view name, const CallArguments& arguments, PageClass,
                                Responder responder) {
  const OperationArguments call{name, arguments};
  if (name == "host:opener|open_url") return open_url(call, std::move(responder));
  if (name == "host:dialog|message") return show_message(call, std::move(responder));
  // The responder is passed without a move, since a runner that returns false leaves it for the
  // next one or for the failure below.
  if (run_event_operation(name, arguments, m_events, responder)) return;
  if (run_menu_operation(name, arguments, m_menus, responder)) return;
  if (run_tray_operation(name, arguments, m_trays, responder)) return;
  responder.answer(command_failure(unavailable_text + std::string(name)));
}

std::optional<LRESULT> WindowsHostOperations::window_message(UINT message, WPARAM wparam, LPARAM lparam) {
  // A menu's command has no notification code and no control.
  if (message == WM_COMMAND && HIWORD(wparam) == 0 && lparam == 0 && m_menus.command(LOWORD(wparam))) return 0;
  // A command id the menus refuse also ends up here, not only the other messages.
  return m_trays.window_message(message, wparam, lparam);
}

void WindowsHostOperations::open_url(const OperationArguments& call, Responder responder) {
  const auto url = call.string("url");
  if (!check(responder, url)) return;
  // Tested before anything is queued, so an address out of scope never reaches launch_address.
  if (!is_in_open_url_scope(*url)) return responder.answer(command_failure("Not allowed to open url " + *url));
  // On a later turn: this runs inside the engine's message handler.
  m_later([window = m_window, address = *url, responder = std::move(responder)]() mutable {
    // Runs after open_url has returned, so it uses its own copy of the address and the moved
    // responder, never `call` or a member.
    const auto launched = launch_address(window, address);
    if (!launched) {
      return responder.answer(command_failure("Ouverture impossible de " + address + " : " + launched.error()));
    }
    responder.answer(nullptr);
  });
}

void WindowsHostOperations::show_message(const OperationArguments& call, Responder responder) {
  const auto text = call.string("message");
  if (!check(responder, text)) return;
  // Two layers of optional: check tests the outer one, and an empty inner one means no title was
  // given, which selects program_title.
  const auto title = call.optional_string("title");
  if (!check(responder, title)) return;
  m_later([window = m_window, message = wide_from_utf8(*text),
           caption = title->has_value() ? wide_from_utf8(**title) : std::wstring(program_title)] {
    // The closure owns both strings, so these pointers stay valid for as long as the box is open.
    MessageBoxW(window, message.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
  });
  // The page is not held up while the box is open, as alert() would hold it.
  responder.answer(nullptr);
}

}  // namespace brindlex::windows
