#include "host/webview2/window/application.hpp"

#include <objbase.h>
#include <shellapi.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/scratch_journal.hpp"
#include "base/wide_text.hpp"
#include "bridge/access_policy.hpp"
#include "bridge/call_pipeline.hpp"
#include "pages/loader_address.hpp"
#include "bridge/origin.hpp"
#include "operations/page_events.hpp"
#include "work_queues/serial_work_queue.hpp"
#include "commands/app_state.hpp"
#include "commands/server_url.hpp"
#include "commands/startup_capture.hpp"
#include "commands/user_locations.hpp"
#include "host/webview2/operations/deferred_dialogs.hpp"
#include "host/webview2/bridge/owner_thread_post.hpp"
#include "host/webview2/operations/windows_host_operations.hpp"
#include "host/webview2/engine/browser_view.hpp"
#include "host/webview2/engine/engine_loader.hpp"
#include "host/webview2/engine/environment_options.hpp"
#include "host/webview2/startup/fatal_report.hpp"
#include "host/webview2/startup/program_folder.hpp"
#include "host/webview2/startup/startup_failure_text.hpp"
#include "host/webview2/window/main_window.hpp"
#include "host/webview2/window/session_end.hpp"
#include "host/webview2/safeguards/window_closing.hpp"
#include "shell/failure_page_book.hpp"

namespace brindlex::windows {
namespace {

// COM on the window's thread, single-threaded as the engine requires.
class ComApartment {
 public:
  ComApartment() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(m_result)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  HRESULT result() const { return m_result; }

 private:
  HRESULT m_result;
};

// The command line as UTF-8, the way the shared code reads arguments.
std::vector<std::string> utf8_arguments() {
  int count = 0;
  LPWSTR* raw = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int index = 0; raw != nullptr && index < count; ++index) arguments.push_back(utf8_from_wide(raw[index]));
  if (raw != nullptr) LocalFree(raw);
  return arguments;
}

std::optional<std::string> startup_file() {
  const std::vector<std::string> arguments = utf8_arguments();
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  return capture_startup_file(pointers);
}

// The engine's profile (cookies, cache) in the program's data folder; the
// engine's default, beside the executable, may not be writable.
std::filesystem::path engine_data_folder() {
  const std::optional<std::string> folder = app_data_folder();
  if (!folder) return {};
  return std::filesystem::path(wide_from_utf8(*folder)) / L"WebView2";
}

// What the window says when the engine ends under it: the work already
// sent to the program is finished before it ends.
constexpr const wchar_t* engine_lost_text =
    L"Le moteur Microsoft Edge WebView2 s'est arrêté. Les enregistrements déjà envoyés seront menés à terme ; "
    L"relancez Brindlex Vellumory pour continuer.";
// As a crash: the program did not end by the user's choice.
constexpr int engine_lost_status = 1;

int engine_start_failure(HRESULT result) {
  return report_fatal_startup(engine_start_failure_description(static_cast<std::uint32_t>(result)));
}

}  // namespace

int run_application(std::span<const EmbeddedFile> pages) {
  const ComApartment com;
  if (FAILED(com.result())) return engine_start_failure(com.result());

  AppState state(startup_file());
  // Resolved once: the loader page leaves for this address without asking,
  // and its origin is the one trusted.
  const std::string server_address = resolve_server_url();
  const std::optional<Origin> trusted = trusted_server_origin(parse_origin(server_address));
  FailurePageBook failure_pages;

  std::optional<int> exit_status;
  std::unique_ptr<BrowserView> browser;
  std::unique_ptr<WindowClosing> closing;
  // The user closed the window before the engine was up: nothing failed.
  bool abandoned_at_startup = false;
  // Closes in the engine's order: the controller, then its parent window.
  // Always from a turn of the loop of its own, outside the engine's callbacks.
  std::function<void()> close_window;
  MainWindow window(MainWindowEvents{
      .resized =
          [&browser](RECT client) {
            if (browser) browser->fit(client);
          },
      .close_requested =
          [&closing, &close_window, &abandoned_at_startup] {
            if (closing) return closing->requested();
            abandoned_at_startup = true;
            close_window();
          },
      .destroyed = [] { PostQuitMessage(0); },
      .timer =
          [&closing, &browser](UINT_PTR id) {
            if (closing) closing->timer(id);
            if (browser) browser->timer(id);
          },
      .focused =
          [&browser] {
            if (browser) browser->focus();
          },
      .moved =
          [&browser] {
            if (browser) browser->moved();
          },
      .visibility =
          [&browser](bool visible) {
            if (browser) browser->set_visible(visible);
          },
      .session_ending = {},
      .session_ended = {},
  });
  if (window.handle() == nullptr) {
    return report_fatal_startup(L"la fenêtre ne peut pas être créée (erreur système " +
                                std::to_wstring(GetLastError()) + L")");
  }
  close_window = [&closing, &browser, &window] {
    closing.reset();
    browser.reset();
    window.close();
  };

  const OwnerThreadPost later;
  // Where saves note their hidden files, outliving the file queue. What a
  // killed run left is settled on a thread of its own: a share that no
  // longer answers must not hold up this run.
  const std::optional<std::string> data_folder = app_data_folder();
  const ScratchJournal scratch_journal(data_folder ? std::filesystem::path(wide_from_utf8(*data_folder)) / L"scratch"
                                                   : std::filesystem::path());
  if (data_folder) std::thread([journal = scratch_journal] { journal.sweep(); }).detach();
  // Outliving the browser: saves in flight when the window closes still land.
  SerialWorkQueue files(later.poster());
  SerialWorkQueue desktop_work(later.poster());
  DeferredDialogs dialogs(window.handle(), later.poster());
  // Events go out while the window shows one of the program's own pages
  // (the view checks); a new document starts without listeners.
  PageEvents events([&browser](const nlohmann::json& message) {
    if (browser) browser->post_event(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  });
  WindowsHostOperations operations(
      window.handle(), later.poster(), events,
      [&browser](std::string_view command) {
        if (browser) browser->edit(command);
      });
  operations.set_page_zoom([&browser] { return browser ? browser->zoom_factor() : 1.0; });
  const auto menu_messages = window.hook_messages(
      [&operations](UINT message, WPARAM wparam, LPARAM lparam) { return operations.window_message(message, wparam, lparam); });

  BrowserSetup setup{
      .window = window.handle(),
      .pages = pages,
      .server_address = server_address,
      .trusted = trusted,
      .failure_pages = failure_pages,
      .commands = CommandContext{state, dialogs, files, data_folder ? &scratch_journal : nullptr, &desktop_work},
      .operations = operations,
      .page_left =
          [&files, &events] {
            files.drop_waiting_work();
            events.forget_listeners();
          },
      .title_changed = [&window](const std::wstring& title) { window.set_title(title); },
      .dialogs = dialogs,
      .notice =
          [&window, post = later.poster()](std::string text) {
            post([owner = window.handle(), message = wide_from_utf8(text)] {
              MessageBoxW(owner, message.c_str(), L"Brindlex Vellumory", MB_OK | MB_ICONWARNING);
            });
          },
      .page_departed =
          [&closing] {
            if (closing) closing->departed();
          },
      .engine_lost =
          [&window, &exit_status, &close_window, post = later.poster()] {
            post([&window, &exit_status, &close_window] {
              MessageBoxW(window.handle(), engine_lost_text, L"Brindlex Vellumory", MB_OK | MB_ICONERROR);
              exit_status = engine_lost_status;
              close_window();
            });
          },
      .shortcut = [&operations](UINT key, bool ctrl, bool shift, bool alt) {
        return operations.shortcut(key, ctrl, shift, alt);
      },
      .full_screen = [&operations](bool wanted) { operations.full_screen(wanted); },
      .later = later.poster(),
      .zoom_file = data_folder ? std::optional<std::string>(*data_folder + "\\zoom") : std::nullopt,
  };
  const HRESULT requested = create_environment(
      program_folder(), engine_data_folder(), make_environment_options(trusted).get(),
      [&](HRESULT result, ComPtr<ICoreWebView2Environment> environment) {
        if (abandoned_at_startup || window.handle() == nullptr) return;
        // Said on a turn of the loop of its own: no message box's loop
        // runs inside the engine's callback.
        const auto fail = [&](HRESULT failure) {
          later.post([&, failure] {
            exit_status = engine_start_failure(failure);
            close_window();
          });
        };
        if (FAILED(result)) return fail(result);
        create_browser_view(std::move(environment), setup, [&, fail](HRESULT made, std::unique_ptr<BrowserView> view) {
          // Closed meanwhile: the view goes with its controller, quietly.
          if (abandoned_at_startup || window.handle() == nullptr) return;
          if (FAILED(made)) return fail(made);
          browser = std::move(view);
          RECT client{};
          GetClientRect(window.handle(), &client);
          browser->fit(client);
          // The keyboard is the page's from the start, not from its first click.
          if (GetForegroundWindow() == window.handle()) browser->focus();
          closing = std::make_unique<WindowClosing>(
              *browser, window.handle(), later.poster(), close_window, WindowClosing::ask_quit_without_saving,
              WindowClosing::hold_session_end, [&files] { return files.busy(); });
          // The root of the embedded origin itself, which serves the loader page.
          browser->navigate(std::string(embedded_root) + "/");
        });
      });
  if (FAILED(requested)) return engine_start_failure(requested);

  // Log-off and shutdown: the page is asked as for a close, the system is
  // told why the program holds it, and the saves already sent are
  // finished before the session ends.
  window.set_session_events(
      [&closing](LPARAM flags) {
        if (!closing || (flags & ENDSESSION_CRITICAL) != 0) return true;
        closing->session_ending();
        return false;
      },
      [&files](bool ending) {
        if (ending) (void)drain_before_session_end(files, session_end_patience);
      });
  window.show();

  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  closing.reset();
  browser.reset();
  return exit_status.value_or(0);
}

}  // namespace brindlex::windows
