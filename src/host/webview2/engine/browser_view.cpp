/*
 * Hosts a WebView2 view in a window and ties its events to the rest of the program. Creation is
 * asynchronous and ordered: controller, view, start(), then the page scripts one by one, and the
 * caller gets the view after the last. Messages from frames go through m_messages to m_pipeline;
 * large results wait as tickets in m_tickets, which m_transfers serves and a new document drops. A
 * failed load or a crashed renderer files a page in the setup's failure_pages and navigates to it.
 * The event handlers hold a plain pointer to the view object, so its destructor takes them off
 * first.
 */
#include "host/webview2/engine/browser_view.hpp"

#include <shellapi.h>

#include <chrono>
#include <utility>
#include <vector>

#include "base/wide_text.hpp"
#include "pages/loader_address.hpp"
#include "host/webview2/bridge/frame_messages.hpp"
#include "host/webview2/bridge/page_scripts.hpp"
#include "host/webview2/engine/embedded_navigation_guard.hpp"
#include "host/webview2/engine/embedded_pages.hpp"
#include "host/webview2/com/event_subscription.hpp"
#include "host/webview2/com/interface_id.hpp"
#include "host/webview2/com/task_memory.hpp"
#include "host/webview2/engine/transfer_requests.hpp"
#include "host/webview2/engine/web_error_status.hpp"
#include "host/webview2/engine/navigation_outcome.hpp"
#include "host/webview2/habits/downloads.hpp"
#include "host/webview2/habits/editing_keys.hpp"
#include "host/webview2/habits/launch.hpp"
#include "host/webview2/habits/view_keys.hpp"
#include "host/webview2/habits/menus/menu_mnemonics.hpp"
#include "host/webview2/habits/menus/shortcut_keys.hpp"
#include "host/webview2/habits/new_windows.hpp"
#include "host/webview2/habits/page_zoom.hpp"
#include "host/webview2/habits/permissions.hpp"
#include "shell/crash_rule.hpp"
#include "shell/failure_page.hpp"

namespace brindlex::windows {
namespace {

// The address of the document the view holds, as UTF-8. Nothing comes back when the engine refuses
// or writes no string; the callers here then fall back to the server address.
std::optional<std::string> view_source(ICoreWebView2* view) {
  return engine_text([&](LPWSTR* out) { return view->get_Source(out); });
}

// Built by create_browser_view, which calls start() and place_scripts() once each before handing
// it over. It keeps a reference to the setup, not a copy, so the setup must outlive it.
class EngineBrowserView final : public BrowserView {
 public:
  // The callbacks given to m_messages use m_pipeline, which is constructed after it, so they may
  // run only once construction is over. The pipeline and the permission check both ask m_messages
  // for the committed top document at the time of the question, so a navigation changes their
  // answers without their being told.
  EngineBrowserView(ComPtr<ICoreWebView2Environment> environment, ComPtr<ICoreWebView2Controller> controller,
                    ComPtr<ICoreWebView2> view, BrowserSetup& setup)
      : m_environment(std::move(environment)),
        m_controller(std::move(controller)),
        m_view(std::move(view)),
        m_setup(setup),
        m_messages(
            m_view.get(),
            [this](std::string_view message, ReplySink reply) { m_pipeline.handle(message, std::move(reply)); },
            [this](std::string_view address, bool top) {
              // Before a first document has committed there is no current address, and the guard
              // gets an empty one.
              const std::string current = m_messages.calls().frames().committed_address(FrameTree::top).value_or("");
              return m_guard.allows(address, top, current);
            },
            [this](std::string_view address, const std::vector<std::string>& ancestors,
                   COREWEBVIEW2_PERMISSION_KIND kind) {
              // The asking frame is classified together with its ancestors and the committed top
              // document, so the same address can get another answer when it is embedded
              // elsewhere.
              const std::string origin = document_origin(address);
              const PageClass page = classify_caller(CallerFrame{origin, ancestors},
                                                     m_messages.calls().committed_top(), m_setup.trusted);
              return permission_answer(kind, page);
            }),
        // Large results are fetched from the transfer address, top
        // document included: no push (see transfer_requests.hpp).
        m_pipeline(CallerContext{setup.trusted, [this] { return m_messages.calls().committed_top(); }}, setup.commands,
                   setup.operations, &m_tickets),
        m_downloads(setup.dialogs, setup.notice),
        m_zoom(setup.zoom_file) {
    // page_departed is optional, so it is tested at each call.
    m_messages.on_departed([this] {
      if (m_setup.page_departed) m_setup.page_departed();
    });
  }

  // Handlers use members such as m_downloads, m_zoom, m_keys and m_navigations, which are declared
  // after m_subscriptions and so would be destroyed before it. Clearing the list by hand removes
  // the handlers while those members still exist. The controller is closed last, because removing
  // handlers and registrations still needs a working view.
  ~EngineBrowserView() override {
    m_subscriptions.clear();
    m_transfers.reset();
    m_pages.reset();
    if (m_controller) m_controller->Close();
  }

  // Runs before the first navigation, which matters because the engine applies settings changes
  // from the next navigation on. The first step that reports a failure ends it with that HRESULT,
  // and create_browser_view then drops the view, whose destructor undoes what was already set up.
  HRESULT start() {
    apply_settings();
    auto pages = serve_embedded_pages(
        m_view.get(), m_environment.get(), m_setup.pages,
        [this](std::string_view address, std::string& page) {
          // Fills in a page before it goes out. The server address is written first; an address
          // filed by show_load_failure or show_crash is then found in failure_pages and gets that
          // failure's details.
          write_server_address(page, m_setup.server_address);
          if (const auto failure = m_setup.failure_pages.find(address)) write_failure_page(page, *failure);
        });
    if (!pages) return pages.error();
    m_pages.emplace(std::move(*pages));
    // Works on the same m_tickets the pipeline issues from, so a ticket named in a reply can be
    // redeemed at the transfer address.
    m_transfers.emplace(m_view.get(), m_environment.get(), m_tickets, m_setup.window);
    if (const HRESULT served = m_transfers->start(); FAILED(served)) return served;
    watch_habits();
    m_downloads.watch(m_view.get());
    m_zoom.attach(m_controller.get());
    return S_OK;
  }

  // Places the scripts one after the other and calls `ready` once the
  // last is in: a document loaded before that would go without a bridge.
  void place_scripts(std::move_only_function<void(HRESULT)> ready) {
    const std::vector<std::string_view> scripts{embedded::webview2_relay_js, embedded::bridge_js,
                                                embedded::link_interceptor_js, embedded::dialog_hooks_js};
    place_script(scripts, 0, std::move(ready));
  }

  void fit(RECT client) override { m_controller->put_Bounds(client); }

  void focus() override {
    // A key press seen before the focus moves must not be paired with a release seen after it.
    m_keys.reset();
    m_controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }
  // The engine cannot see the parent window move by itself; without this call its own popups, such
  // as drop-down lists, would open at the old place.
  void moved() override { m_controller->NotifyParentWindowPositionChanged(); }
  double zoom_factor() const override {
    double factor = 1.0;
    // Falls back to 1.0, no zoom, when the engine does not answer.
    return SUCCEEDED(m_controller->get_ZoomFactor(&factor)) ? factor : 1.0;
  }
  void set_visible(bool visible) override {
    m_controller->put_IsVisible(visible ? TRUE : FALSE);
    // As in focus(): a key held while the view is shown or hidden may be released elsewhere.
    m_keys.reset();
  }

  // The key's press and release through the engine's input, with the
  // view holding the keyboard (see habits/editing_keys.hpp).
  void edit(std::string_view command) override {
    const auto events = editing_key_events(command);
    // A command without key events is ignored, and the focus stays where it is.
    if (!events) return;
    focus();
    // Press before release; the outcome of either is not waited for, so the completion handler
    // does nothing.
    for (const std::string* parameters : {&events->down, &events->up}) {
      const std::wstring wide = wide_from_utf8(*parameters);
      const auto done = make_handler<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler>(
          [](HRESULT, LPCWSTR) { return S_OK; });
      m_view->CallDevToolsProtocolMethod(dispatch_key_method, wide.c_str(), done.get());
    }
  }

  void timer(UINT_PTR id) override {
    // m_transfers is empty until start() has set it up.
    if (m_transfers) m_transfers->timer(id);
  }
  bool uploads_arriving() const override { return m_tickets.uploads_arriving(); }

  // Events are for the program's own pages only, judged by the document
  // the view holds, not the one it may be loading.
  void post_event(const std::string& event_json) override {
    // Without a committed document, or with one of a foreign origin, the event is dropped, not
    // kept for later.
    const std::optional<Origin> top = m_messages.calls().committed_top();
    if (top && is_embedded_origin(*top)) m_messages.post_event(event_json);
  }

  void navigate(const std::string& address) override {
    // The guard learns the address before the engine does, so it already knows of the host's own
    // navigation when it is asked about it.
    m_guard.host_navigates(address);
    const std::wstring wide = wide_from_utf8(address);
    m_view->Navigate(wide.c_str());
  }

  void run_script(const std::wstring& script,
                  std::move_only_function<void(HRESULT, std::string)> done) override {
    // Two places may need the callback: the completion handler, or the line below when the engine
    // refuses the script at once. Sharing it lets the handler outlive this call.
    auto shared = std::make_shared<std::move_only_function<void(HRESULT, std::string)>>(std::move(done));
    const auto handler = make_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
        [shared](HRESULT result, LPCWSTR json) {
          (*shared)(result, json != nullptr ? utf8_from_wide(json) : std::string());
          return S_OK;
        });
    if (FAILED(m_view->ExecuteScript(script.c_str(), handler.get()))) (*shared)(E_FAIL, {});
  }

 private:
  void apply_settings() {
    ICoreWebView2Settings* raw = nullptr;
    if (FAILED(m_view->get_Settings(&raw))) return;
    // get_Settings hands over a reference, which this owner releases at the end of the function.
    const ComPtr<ICoreWebView2Settings> settings(raw);
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_IsZoomControlEnabled(TRUE);
    // A failed load shows the program's French page, never the engine's.
    settings->put_IsBuiltInErrorPageEnabled(FALSE);
    // Pages reach the desktop through the bridge alone.
    settings->put_AreHostObjectsAllowed(FALSE);
    // A file dropped on the view would replace the application with the
    // file itself, and the page's work with it; as on Linux, pages are
    // not drop targets.
    if (const auto dropping = com_query<ICoreWebView2Controller4>(m_controller.get())) {
      dropping->put_AllowExternalDrop(FALSE);
    }
  }

  // Adds one script and continues from the engine's completion handler, so the next is requested
  // only after the previous is confirmed. With the four scripts of place_scripts, index runs from
  // 0 to 3, and the call with index 4 finds none left and reports S_OK. The handler outlives this
  // call, so it holds its own copy of the list.
  void place_script(std::vector<std::string_view> scripts, std::size_t index,
                    std::move_only_function<void(HRESULT)> ready) {
    if (index == scripts.size()) return ready(S_OK);
    const std::wstring script = wide_from_utf8(scripts[index]);
    auto shared = std::make_shared<std::move_only_function<void(HRESULT)>>(std::move(ready));
    const auto handler = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        [this, scripts, index, shared](HRESULT result, LPCWSTR) mutable {
          // One refused script ends the chain: the remaining ones are not tried and the caller
          // gets the error.
          if (FAILED(result)) {
            (*shared)(result);
            return S_OK;
          }
          // The callback moves on to the next step. During creation it also owns this object, so
          // the view stays alive between steps, and nothing here touches a member after this call.
          place_script(std::move(scripts), index + 1, std::move(*shared));
          return S_OK;
        });
    const HRESULT added = m_view->AddScriptToExecuteOnDocumentCreated(script.c_str(), handler.get());
    // Refused at once, the request is not expected to reach the handler, so the failure is
    // reported from here.
    if (FAILED(added)) (*shared)(added);
  }

  // Each handler captures this and stays on until the destructor clears m_subscriptions. An event
  // the engine refuses leaves an empty subscription, and start() goes on without it.
  void watch_habits() {
    ICoreWebView2* view = m_view.get();
    m_subscriptions.push_back(subscribe<ICoreWebView2DocumentTitleChangedEventHandler>(
        view, &ICoreWebView2::add_DocumentTitleChanged, &ICoreWebView2::remove_DocumentTitleChanged,
        [this](ICoreWebView2* sender, IUnknown*) {
          const auto title = engine_text([&](LPWSTR* out) { return sender->get_DocumentTitle(out); });
          // An empty title is skipped, so the window keeps the one it has.
          if (title && !title->empty()) m_setup.title_changed(wide_from_utf8(*title));
          return S_OK;
        }));
    m_subscriptions.push_back(subscribe<ICoreWebView2ContentLoadingEventHandler>(
        view, &ICoreWebView2::add_ContentLoading, &ICoreWebView2::remove_ContentLoading,
        [this](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs* args) {
          // A new document is replacing the old one, whose tickets must not be redeemed from the
          // new page. This comes before the arguments are read, so it happens even when the engine
          // gives no navigation id.
          m_tickets.drop_all();
          m_setup.page_left();
          UINT64 id = 0;
          BOOL error_page = FALSE;
          if (args != nullptr && SUCCEEDED(args->get_NavigationId(&id)) &&
              SUCCEEDED(args->get_IsErrorPage(&error_page))) {
            m_navigations.content_loading(id, error_page != FALSE);
          }
          return S_OK;
        }));
    m_subscriptions.push_back(subscribe<ICoreWebView2NavigationStartingEventHandler>(
        view, &ICoreWebView2::add_NavigationStarting, &ICoreWebView2::remove_NavigationStarting,
        [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
          UINT64 id = 0;
          if (args != nullptr && SUCCEEDED(args->get_NavigationId(&id))) {
            // The downloads' state is noted at the start and passed again on completion, so
            // m_navigations can tell whether a download began in between. A navigation that turns
            // into a download also ends without success, yet is no failed load.
            m_navigations.started(id, m_downloads.started());
          }
          return S_OK;
        }));
    m_subscriptions.push_back(subscribe<ICoreWebView2NavigationCompletedEventHandler>(
        view, &ICoreWebView2::add_NavigationCompleted, &ICoreWebView2::remove_NavigationCompleted,
        [this](ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) {
          BOOL success = TRUE;
          UINT64 id = 0;
          if (args == nullptr || FAILED(args->get_IsSuccess(&success))) return S_OK;
          NavigationEnd end;
          end.success = success != FALSE;
          args->get_WebErrorStatus(&end.status);
          // The HTTP status is on a later version of the arguments; where the engine lacks it,
          // http_status keeps its initial value.
          if (const auto with_status = com_query<ICoreWebView2NavigationCompletedEventArgs2>(args)) {
            with_status->get_HttpStatusCode(&end.http_status);
          }
          if (FAILED(args->get_NavigationId(&id))) return S_OK;
          // The id ties this end to what started() and content_loading() recorded. A page is shown
          // only when m_navigations reports a failure.
          if (const auto failure = m_navigations.completed(id, end, m_downloads.started())) {
            show_load_failure(*failure, view_source(sender).value_or(m_setup.server_address));
          }
          return S_OK;
        }));
    m_subscriptions.push_back(subscribe<ICoreWebView2NewWindowRequestedEventHandler>(
        view, &ICoreWebView2::add_NewWindowRequested, &ICoreWebView2::remove_NewWindowRequested,
        [this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
          return handle_new_window(args, m_messages.calls().committed_top(), m_setup.trusted,
                                   [this](std::string address) {
                                     // The launch waits for a later turn of the loop, outside the
                                     // engine's event. The task holds the window handle and the
                                     // address, not this, so it does not depend on the view still
                                     // existing. Without a later hook the address is not launched.
                                     if (!m_setup.later) return;
                                     m_setup.later([owner = m_setup.window, address = std::move(address)] {
                                       (void)launch_address(owner, address);
                                     });
                                   });
        }));
    // window.close() from the page: the same request as the close button,
    // with the page's consent asked as for it.
    m_subscriptions.push_back(subscribe<ICoreWebView2WindowCloseRequestedEventHandler>(
        view, &ICoreWebView2::add_WindowCloseRequested, &ICoreWebView2::remove_WindowCloseRequested,
        [this](ICoreWebView2*, IUnknown*) {
          // Posted rather than sent: the window handles it after this event has returned, so the
          // view is not destroyed inside its own callback.
          PostMessageW(m_setup.window, WM_CLOSE, 0, 0);
          return S_OK;
        }));
    m_subscriptions.push_back(subscribe<ICoreWebView2ContainsFullScreenElementChangedEventHandler>(
        view, &ICoreWebView2::add_ContainsFullScreenElementChanged,
        &ICoreWebView2::remove_ContainsFullScreenElementChanged, [this](ICoreWebView2* sender, IUnknown*) {
          BOOL full = FALSE;
          if (SUCCEEDED(sender->get_ContainsFullScreenElement(&full)) && m_setup.full_screen) {
            m_setup.full_screen(full != FALSE);
          }
          return S_OK;
        }));
    // A certificate the engine refuses is never accepted: the navigation
    // is cancelled, and ends as a failure the French page explains,
    // rather than on the engine's interstitial with its way through.
    if (const auto view14 = com_query<ICoreWebView2_14>(view)) {
      // The subscription holds its own reference to this interface, so view14 may go at the end of
      // the block.
      m_subscriptions.push_back(subscribe<ICoreWebView2ServerCertificateErrorDetectedEventHandler>(
          view14.get(), &ICoreWebView2_14::add_ServerCertificateErrorDetected,
          &ICoreWebView2_14::remove_ServerCertificateErrorDetected,
          [](ICoreWebView2*, ICoreWebView2ServerCertificateErrorDetectedEventArgs* args) {
            if (args != nullptr) args->put_Action(COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_CANCEL);
            return S_OK;
          }));
    }
    // The view's own window passes Tab on at the page's last element; the
    // window holds nothing else, so the keyboard goes round inside the
    // page, on a later turn (not from inside the engine's own request).
    m_subscriptions.push_back(subscribe<ICoreWebView2MoveFocusRequestedEventHandler>(
        m_controller.get(), &ICoreWebView2Controller::add_MoveFocusRequested,
        &ICoreWebView2Controller::remove_MoveFocusRequested,
        [this](ICoreWebView2Controller*, ICoreWebView2MoveFocusRequestedEventArgs* args) {
          COREWEBVIEW2_MOVE_FOCUS_REASON reason = COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT;
          if (args == nullptr || FAILED(args->get_Reason(&reason))) return S_OK;
          // Marked handled so that the engine does not move the focus itself. The reason is passed
          // on unchanged: Tab past the last element gives NEXT and enters the page again at its
          // start, Shift+Tab past the first gives PREVIOUS and enters at its end.
          args->put_Handled(TRUE);
          if (m_setup.later) {
            // The task holds a reference of its own to the controller, as the view may be gone by
            // the time it runs.
            m_setup.later([controller = com_share(m_controller.get()), reason] { controller->MoveFocus(reason); });
          }
          return S_OK;
        }));
    // Alt+Tab takes the keyboard between Alt's press, which the view saw,
    // and its release, which it may see once back: that is no Alt alone.
    m_subscriptions.push_back(subscribe<ICoreWebView2FocusChangedEventHandler>(
        m_controller.get(), &ICoreWebView2Controller::add_LostFocus, &ICoreWebView2Controller::remove_LostFocus,
        [this](ICoreWebView2Controller*, IUnknown*) {
          m_keys.reset();
          return S_OK;
        }));
    // The view's one key handler: the frame's keys first, then the menu
    // bar's shortcuts, then the zoom keys. A key marked handled never
    // reaches the page, so editing keys and repeats are left alone.
    m_subscriptions.push_back(subscribe<ICoreWebView2AcceleratorKeyPressedEventHandler>(
        m_controller.get(), &ICoreWebView2Controller::add_AcceleratorKeyPressed,
        &ICoreWebView2Controller::remove_AcceleratorKeyPressed,
        [this](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
          return m_keys.on_key(args);
        }));
    m_subscriptions.push_back(subscribe<ICoreWebView2ProcessFailedEventHandler>(
        view, &ICoreWebView2::add_ProcessFailed, &ICoreWebView2::remove_ProcessFailed,
        [this](ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) {
          COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
          if (args == nullptr || FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
          // The engine itself has gone, and the view with it: nothing in
          // this window can show a page any more.
          if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
            if (m_setup.engine_lost) m_setup.engine_lost();
            return S_OK;
          }
          // Other kinds, such as an exited GPU or utility process, leave the page in place, so
          // nothing is shown for them.
          if (kind != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED &&
              kind != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE) {
            return S_OK;
          }
          // An unresponsive renderer is still running, so it is reported as ended by the program,
          // while an exited one counts as crashed.
          show_crash(kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE ? CrashCause::ended_by_program
                                                                                         : CrashCause::crashed,
                     view_source(sender).value_or(m_setup.server_address));
          return S_OK;
        }));
  }

  // Picks the failure page and tells it how often this address has failed again. The count is 0
  // for a first failure at an address, then 1 and 2 for the next two at the same one; a failure at
  // another address starts again at 0.
  void show_load_failure(const LoadFailure& failure, const std::string& address) {
    // A failure page that itself fails to load must not lead to another one, which could go on
    // without end.
    if (is_failure_page(address)) return;
    if (address == m_failing_address) {
      ++m_failures_in_a_row;
    } else {
      m_failing_address = address;
      m_failures_in_a_row = 0;
    }
    // file() gives the address under which the page is kept; the callback in start() finds it
    // again when the engine requests that address.
    navigate(m_setup.failure_pages.file(load_failure_page(failure, address, m_failures_in_a_row)));
  }

  void show_crash(CrashCause cause, const std::string& address) {
    // The rule is told the time of every crash, hangs included, and its answer shapes the page.
    // The clock is monotonic or not as CrashRule::Clock defines it, so times from another clock
    // must not be mixed in.
    const AfterCrash after = m_crashes.on_crash(CrashRule::Clock::now());
    std::fputs((crash_report_line(cause, address) + "\n").c_str(), stderr);
    navigate(m_setup.failure_pages.file(crash_page(cause, after, address)));
  }

  ComPtr<ICoreWebView2Environment> m_environment;
  ComPtr<ICoreWebView2Controller> m_controller;
  ComPtr<ICoreWebView2> m_view;
  // Owned by the caller of create_browser_view, and read through this reference for as long as the
  // view lives.
  BrowserSetup& m_setup;
  // Before the frame watch, which asks it.
  EmbeddedNavigationGuard m_guard;
  // Before the pipeline, which issues them, and the frame watch, whose
  // calls reach it.
  TransferTickets m_tickets;
  FrameMessages m_messages;
  CallPipeline m_pipeline;
  // Optional, like m_transfers, because both are made in start(), after the constructor, and are
  // reset in the destructor before the controller closes.
  std::optional<EmbeddedPagesRegistration> m_pages;
  std::optional<TransferRequests> m_transfers;
  std::vector<EventSubscription> m_subscriptions;
  std::string m_failing_address;
  int m_failures_in_a_row = 0;
  CrashRule m_crashes;
  Downloads m_downloads;
  PageZoom m_zoom;
  // The hooks reach m_zoom and the window through this. The menu bar is looked up at each
  // question, so a menu set later is taken into account.
  ViewKeys m_keys{ViewKeyHooks{
      m_setup.window, m_setup.shortcut, [this](ZoomKey key) { m_zoom.step(key); },
      [this](wchar_t letter) { return has_mnemonic(GetMenu(m_setup.window), letter); }, &is_key_held}};
  // The top document's navigations under way, for their outcome.
  TopNavigations m_navigations;
};

}  // namespace

// Every failing step shown here calls done with an error and no view; success calls it with S_OK
// and the finished view. The setup is captured by reference, so it must stay alive while creation
// is under way, not just during this call.
void create_browser_view(ComPtr<ICoreWebView2Environment> environment, BrowserSetup& setup, BrowserViewDone done) {
  auto shared = std::make_shared<BrowserViewDone>(std::move(done));
  // Taken before the environment moves into the handler, after which environment is empty. The
  // handler keeps the object alive for the call below.
  ICoreWebView2Environment* engine = environment.get();
  const auto handler = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      [environment = std::move(environment), &setup, shared](HRESULT result,
                                                             ICoreWebView2Controller* made) mutable {
        // A success code with a null controller must not reach the caller as success: S_OK with no
        // object is turned into E_FAIL, while a real error is passed on as it is.
        if (FAILED(result) || made == nullptr) {
          (*shared)(FAILED(result) ? result : E_FAIL, nullptr);
          return S_OK;
        }
        // The controller is only lent for the duration of the callback, so a reference is added.
        // The view below needs none, as get_CoreWebView2 already hands one over.
        auto controller = com_share(made);
        ICoreWebView2* raw = nullptr;
        const HRESULT got = controller->get_CoreWebView2(&raw);
        ComPtr<ICoreWebView2> view(raw);
        if (FAILED(got) || view == nullptr) {
          (*shared)(FAILED(got) ? got : E_FAIL, nullptr);
          return S_OK;
        }
        auto browser = std::make_unique<EngineBrowserView>(std::move(environment), std::move(controller),
                                                           std::move(view), setup);
        // On failure the view object goes at the end of this handler, and its destructor closes
        // the controller.
        if (const HRESULT started = browser->start(); FAILED(started)) {
          (*shared)(started, nullptr);
          return S_OK;
        }
        // Ownership moves into the callback, which keeps the object alive until the scripts are
        // in; this plain pointer is there to make the call. If a script is refused, the object
        // goes with the callback.
        EngineBrowserView* placing = browser.get();
        placing->place_scripts([browser = std::move(browser), shared](HRESULT placed) mutable {
          if (FAILED(placed)) return (*shared)(placed, nullptr);
          (*shared)(S_OK, std::move(browser));
        });
        return S_OK;
      });
  const HRESULT requested = engine->CreateCoreWebView2Controller(setup.window, handler.get());
  // The engine refused the request outright, so the error is reported here instead of from the
  // handler.
  if (FAILED(requested)) (*shared)(requested, nullptr);
}

}  // namespace brindlex::windows
