#pragma once
// The engine's view in the window: its controller and settings, the
// bridge's scripts in every document, the built-in pages on the embedded
// origin, the bridge itself, and the view's habits (the title, links that
// ask for a new window, the French failure page when a load fails, the
// crash page when the page's process ends).

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "bridge/call_pipeline.hpp"
#include "bridge/origin.hpp"
#include "pages/page_lookup.hpp"
#include "host/webview2/com/com_ptr.hpp"
#include "host/webview2/com/webview2_sdk.hpp"
#include "shell/failure_page_book.hpp"

namespace brindlex::windows {

struct BrowserSetup {
  HWND window;
  std::span<const EmbeddedFile> pages;
  std::string server_address;
  std::optional<Origin> trusted;
  FailurePageBook& failure_pages;
  CommandContext commands;
  HostOperations& operations;
  // The top document has been left: its waiting reads are dropped.
  std::function<void()> page_left;
  std::function<void(const std::wstring& title)> title_changed;
  // The save dialog for downloads, and where the window tells the user
  // that one broke off.
  FileDialogs& dialogs;
  std::function<void(std::string text)> notice;
  // The page's departure script has ended and what it sent is in the
  // file queue (see safeguards/window_closing.hpp).
  std::function<void()> page_departed;
  // The engine's own process has ended: the window can show nothing more.
  std::function<void()> engine_lost;
  // The window menu's shortcut for a key press, run when there is one.
  std::function<bool(UINT virtual_key, bool ctrl, bool shift, bool alt)> shortcut;
  // The page's element took the whole screen, or left it.
  std::function<void(bool wanted)> full_screen;
  // Runs a function on a later turn of the window's loop, outside the
  // engine's handlers.
  std::function<void(std::move_only_function<void()>)> later;
  // Where the page zoom is kept between runs; none, for this run only.
  std::optional<std::string> zoom_file;
};

class BrowserView {
 public:
  virtual ~BrowserView() = default;
  virtual void fit(RECT client) = 0;
  virtual void navigate(const std::string& address) = 0;
  // The script's result as JSON text, or the engine's failure.
  virtual void run_script(const std::wstring& script,
                          std::move_only_function<void(HRESULT, std::string result_json)> done) = 0;
  // Sends a host event ({event, payload} as JSON) to the top document,
  // when it is one of the program's own pages.
  virtual void post_event(const std::string& /*event_json*/) {}
  // The window's timer `id` went off.
  virtual void timer(UINT_PTR /*id*/) {}
  // The keyboard goes to the page.
  virtual void focus() {}
  // The page's zoom factor, 1 at 100 %.
  virtual double zoom_factor() const { return 1.0; }
  // The window moved: the engine places its own pop-ups and dialogs by it.
  virtual void moved() {}
  // Minimised, the page is told it is hidden and stops drawing.
  virtual void set_visible(bool /*visible*/) {}
  // One of the Édition menu's commands ("copy", "paste", "selectAll", ...),
  // clicked in the menu: done by the engine as the key would be.
  virtual void edit(std::string_view /*command*/) {}
  // Whether the page is sending the content of a save apart from its call.
  virtual bool uploads_arriving() const { return false; }
};

using BrowserViewDone = std::move_only_function<void(HRESULT, std::unique_ptr<BrowserView>)>;

// `setup` must outlive the view.
void create_browser_view(ComPtr<ICoreWebView2Environment> environment, BrowserSetup& setup, BrowserViewDone done);

}  // namespace brindlex::windows
