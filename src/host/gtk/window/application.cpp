#include "host/gtk/window/application.hpp"

#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/identity.hpp"
#include "base/scratch_journal.hpp"
#include "base/utf8.hpp"
#include "bridge/access_policy.hpp"
#include "bridge/call_limits.hpp"
#include "bridge/call_pipeline.hpp"
#include "pages/loader_address.hpp"
#include "bridge/transfer_tickets.hpp"
#include "bridge/wire_format.hpp"
#include "commands/app_state.hpp"
#include "commands/server_url.hpp"
#include "commands/startup_capture.hpp"
#include "shell/failure_page_book.hpp"
#include "shell/page_compositing.hpp"
#include "host/gtk/habits/browser_features.hpp"
#include "host/gtk/bridge/committed_document.hpp"
#include "host/gtk/engine/display_facts.hpp"
#include "host/gtk/engine/embedded_scheme.hpp"
#include "host/gtk/bridge/engine_origin.hpp"
#include "host/gtk/bridge/event_hub.hpp"
#include "host/gtk/bridge/file_work_queue.hpp"
#include "host/gtk/bridge/page_work_queue.hpp"
#include "host/gtk/habits/gtk_file_dialogs.hpp"
#include "host/gtk/operations/gtk_host_operations.hpp"
#include "host/gtk/bridge/host_scripts.hpp"
#include "host/gtk/bridge/image_table.hpp"
#include "host/gtk/window/desktop_identity.hpp"
#include "host/gtk/widgets/main_window.hpp"
#include "host/gtk/safeguards/lost_save_notice.hpp"
#include "host/gtk/safeguards/safeguards.hpp"
#include "host/gtk/bridge/script_bridge.hpp"
#include "host/gtk/engine/server_lookup.hpp"
#include "host/gtk/engine/server_preconnect.hpp"
#include "host/gtk/engine/transfer_scheme.hpp"
#include "host/gtk/engine/web_sandbox.hpp"
#include "host/gtk/window/window_routes.hpp"
#include "host/gtk/engine/website_data.hpp"

namespace brindlex::host {
namespace {

constexpr int fatal_exit_status = 101;

int fail_to_start(const std::string& description) {
  std::fprintf(stderr, "erreur lors de l'exécution de l'application: %s\n", description.c_str());
  return fatal_exit_status;
}

std::string display_failure() {
  const char* name = g_getenv("DISPLAY");
  return name != nullptr && *name != '\0' ? std::string("cannot open display: ") + name : "cannot open display";
}

std::filesystem::path scratch_journal_folder() {
  return std::filesystem::path(g_get_user_data_dir()) / app_identifier / "scratch";
}

void sweep_apart(const ScratchJournal& journal) {
  auto* own = new ScratchJournal(journal);
  g_thread_unref(g_thread_new("scratch-sweep", +[](gpointer data) -> gpointer {
    const std::unique_ptr<ScratchJournal> swept(static_cast<ScratchJournal*>(data));
    swept->sweep();
    return nullptr;
  }, own));
}

nlohmann::json drop_payload(const std::vector<std::string>& paths) {
  nlohmann::json list = nlohmann::json::array();
  for (const std::string& path : paths) list.push_back(lossy_utf8(path));
  return {{"paths", std::move(list)}};
}

// Where the windows' work runs, shared by all of them.
struct WindowWork {
  FileWorkQueue& files;
  // Work that waits on a desktop tool, apart from the file calls.
  FileWorkQueue& desktop;
  const ScratchJournal& journal;
};

// One window's end of the bridge: the pipeline, judging callers against
// the window's own committed top document, with the window's own file
// calls, kept and dropped with its own pages.
struct WindowPipeline {
  WindowPipeline(WebKitWebView* view, WindowWork work, std::optional<Origin> trusted, AppState& state,
                 FileDialogs& dialogs, HostOperations& operations, TransferTickets* tickets, ResultPush* push)
      : view_files(work.files, view),
        view_desktop_work(work.desktop, view),
        departures(view, [this] { ++generation; }),
        pipeline(CallerContext{std::move(trusted), [this] { return committed_top(); }, [this] { return generation; }},
                 CommandContext{state, dialogs, view_files, &work.journal, &view_desktop_work}, operations, tickets,
                 push) {
    g_weak_ref_init(&view_ref, view);
  }
  ~WindowPipeline() { g_weak_ref_clear(&view_ref); }
  WindowPipeline(const WindowPipeline&) = delete;
  WindowPipeline& operator=(const WindowPipeline&) = delete;

  std::optional<Origin> committed_top() {
    const auto view = adopt(static_cast<WebKitWebView*>(g_weak_ref_get(&view_ref)));
    return view ? committed_top_origin(view.get()) : std::nullopt;
  }

  GWeakRef view_ref{};
  PageWorkQueue view_files;
  PageWorkQueue view_desktop_work;
  unsigned generation = 0;
  PageDepartureWatch departures;
  CallPipeline pipeline;
};

}  // namespace

int run_application(int argc, char** argv, std::span<const EmbeddedFile> pages) {
  // Before anything starts a thread that could read the environment as it
  // changes, and before the engine reads it, once, as it starts.
  const PageCompositing compositing = choose_page_compositing(read_display_facts());
  if (compositing == PageCompositing::off) g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", TRUE);
  // A write past the file-size limit must fail with its error, not end
  // the program.
  std::signal(SIGXFSZ, SIG_IGN);
  AppState state(capture_startup_file({argv, static_cast<std::size_t>(argc)}));
  SandboxTrial sandbox_trial;

  // No arguments for GTK either: the program has no command-line options.
  if (!gtk_init_check(nullptr, nullptr)) return fail_to_start(display_failure());
  name_program_after_desktop_entry();

  // Resolved once: the loader page leaves for this address without asking,
  // and its origin is the one trusted.
  const std::string server_address = resolve_server_url();
  // The failure pages the embedded scheme serves: made before the context,
  // so that it outlives it.
  FailurePageBook failure_pages;
  const auto context = create_persistent_web_context();
  look_up_server_name(context.get(), server_address);
  enable_web_sandbox(context.get(), sandbox_trial);
  register_embedded_scheme(context.get(), pages,
                           [server_address, &failure_pages](std::string_view address, std::string& page) {
                             write_server_address(page, server_address);
                             if (const auto failure = failure_pages.find(address)) write_failure_page(page, *failure);
                           });
  // The scratch journal outlives the file queue, whose saves note their
  // hidden files in it. The file queue comes before the transfers, every
  // window's pipeline and the safeguards, and outlives them all: an upload
  // abandoned as they go hands its call on to it, and closing waits on it.
  const ScratchJournal scratch_journal(scratch_journal_folder());
  FileWorkQueue files;
  FileWorkQueue desktop_work;
  // The queue of the pipeline for calls of no known window (see below).
  ImmediateWorkQueue no_window_work;
  TransferTickets transfers;
  TransferScheme transfer_scheme(context.get(), transfers);
  const auto content = adopt(webkit_user_content_manager_new());

  EventHub events;
  const MainWindow main = create_main_window(context.get(), content.get(), [&events](std::vector<std::string> paths) {
    events.emit(drag_drop_event, drop_payload(paths));
  });
  if (compositing == PageCompositing::off) {
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(main.web_view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  track_committed_document(main.web_view);
  events.attach(main.web_view);
  g_signal_connect(main.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // Hidden files a killed run left beside the user's files are removed,
  // and copies of files it was rewriting put back, on a thread of their
  // own: a run killed while saving to a share that no longer answers must
  // not hold up this run's calls, nor its end.
  sweep_apart(scratch_journal);
  const Safeguards safeguards(context.get(), main, events, failure_pages, files,
                              [&transfers] { return transfers.uploads_arriving(); });
  transfer_scheme.on_saves_lost([window = main.window] { tell_save_not_made(window); });

  GtkFileDialogs dialogs;
  ImageTable images;
  transfer_scheme.serve_view(main.web_view);
  GtkHostOperations operations(HostServices{main.window, main.web_view, dialogs, events, images});
  const std::optional<Origin> trusted = trusted_server_origin(engine_origin_of(server_address));
  // One pipeline per window, so that a frame is judged against its own
  // window's top document; all of them run the host operations of `main`.
  // Only the main window's pipeline sends large payloads by transfer: the
  // transfer scheme serves that view alone, and popups keep the message path.
  const auto make_pipeline = [&](WebKitWebView* view, TransferTickets* tickets, ResultPush* push) {
    auto window = std::make_shared<WindowPipeline>(view, WindowWork{files, desktop_work, scratch_journal}, trusted,
                                                   state, dialogs, operations, tickets, push);
    return std::shared_ptr<CallPipeline>(window, &window->pipeline);
  };
  const auto install = [settings = relay_settings(trusted)](WebKitUserContentManager* manager, BridgeHandler handle) {
    install_script_bridge(manager, std::move(handle), {embedded::link_interceptor_js, embedded::dialog_hooks_js},
                          settings);
  };
  const auto main_pipeline = make_pipeline(main.web_view, &transfers, &transfer_scheme);
  // Calls of no known window: judged against no document, every one is
  // refused at once; no file work ever reaches its queue.
  const auto unknown_pipeline = std::make_shared<CallPipeline>(
      CallerContext{trusted, [] { return std::optional<Origin>(); }},
      CommandContext{state, dialogs, no_window_work}, operations);
  // Every window's calls come to the main window's handler; their marks
  // send them on to their own windows.
  const auto routes = std::make_shared<WindowRoutes>(main_pipeline, unknown_pipeline);
  install(content.get(), [routes](std::string_view message, ReplySink reply) { routes->handle(message, std::move(reply)); });
  const auto install_bridge = [&](WebKitUserContentManager* manager, WebKitWebView* view) {
    auto pipeline = make_pipeline(view, nullptr, nullptr);
    routes->add_popup(view, pipeline);
    install(manager, [pipeline](std::string_view message, ReplySink reply) { pipeline->handle(message, std::move(reply)); });
  };
  // mailto: and tel: given to window.open take the link hand-off's way,
  // judged by the policy as a call of the frame that asked.
  BrowserFeatures browser(trusted, install_bridge, [main_pipeline](FrameIdentity caller, std::string url) {
    main_pipeline->handle(encode_wire_call("host:opener|open_url", caller.origin, nlohmann::json{{"url", std::move(url)}},
                                           caller.ancestors),
                          [](std::string) {});
  });
  browser.equip(main.window, main.web_view);

  // The root of the embedded origin itself, which serves the loader page.
  webkit_web_view_load_uri(main.web_view, std::string(embedded_root).c_str());
  // After the window's own load, so that the loader page is not kept waiting.
  open_server_connection_early(main.web_view, server_address);
  gtk_widget_show_all(GTK_WIDGET(main.window));
  gtk_main();
  return 0;
}

}  // namespace brindlex::host
