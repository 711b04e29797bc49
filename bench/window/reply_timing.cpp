// Preloaded (LD_PRELOAD) into the programs under test in some runs, to see
// where the time goes without touching the programs: it notes the
// wall-clock time around the three script-message calls every native
// reply passes through, when a custom-scheme page is asked for, and the
// start-up's steps as both windows take them (the libraries loaded, the
// toolkit's initialisation, the window shown, each view's loads and
// their commits, each helper process started), and appends one line per
// event to the file named by BRINDLEX_BENCH_TIMING_LOG:
//
//   <event> <start µs> <end µs> <length> <first characters>
//
// Lengths stop counting at 1 MiB: measuring a 64 MiB reply would add to
// the very time being observed.
// Wall-clock time, so that the page's own times (timeOrigin + now()) line up.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern "C" char* program_invocation_short_name;

namespace {

long long wall_us() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int log_fd() {
  static const int fd = [] {
    const char* path = std::getenv("BRINDLEX_BENCH_TIMING_LOG");
    return path == nullptr ? -1 : ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }();
  return fd;
}

void note(const char* event, long long start, long long end, std::size_t length, const char* text) {
  const int fd = log_fd();
  if (fd < 0) return;
  char head[40] = {};
  if (text != nullptr) {
    std::strncpy(head, text, sizeof head - 1);
    for (char& c : head) {
      if (c == '\n' || c == ' ') c = '_';
    }
  }
  char line[160];
  const int size = std::snprintf(line, sizeof line, "%s %lld %lld %zu %s\n", event, start, end, length,
                                 head[0] != '\0' ? head : "-");
  if (size > 0) (void)!::write(fd, line, static_cast<std::size_t>(size));
}

constexpr std::size_t length_cap = std::size_t{1} << 20;

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// The view's loads, as its own signal tells them: the event names the
// address the view has then.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  static const auto get_uri = reinterpret_cast<const gchar* (*)(WebKitWebView*)>(::dlsym(RTLD_DEFAULT, "webkit_web_view_get_uri"));
  const char* name = event == WEBKIT_LOAD_STARTED     ? "load_started"
                     : event == WEBKIT_LOAD_COMMITTED ? "load_committed"
                     : event == WEBKIT_LOAD_FINISHED  ? "load_finished"
                                                      : nullptr;
  if (name == nullptr || get_uri == nullptr) return;
  const long long now = wall_us();
  const char* uri = get_uri(view);
  note(name, now, now, uri != nullptr ? ::strnlen(uri, length_cap) : 0, uri);
}

// Every process that loads this library, the program's own first: the
// dynamic loader has loaded and relocated everything by now.
__attribute__((constructor)) void note_process_start() {
  const long long now = wall_us();
  note("process_start", now, now, 0, program_invocation_short_name);
}

}  // namespace

extern "C" {

gboolean gtk_init_check(int* argc, char*** argv) {
  static const auto real = next<gboolean (*)(int*, char***)>("gtk_init_check");
  const long long start = wall_us();
  const gboolean done = real(argc, argv);
  note("gtk_init", start, wall_us(), 0, nullptr);
  return done;
}

void gtk_widget_show_all(GtkWidget* widget) {
  static const auto real = next<void (*)(GtkWidget*)>("gtk_widget_show_all");
  const long long start = wall_us();
  real(widget);
  note("show_all", start, wall_us(), 0, nullptr);
}

void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
  static const auto real = next<void (*)(WebKitWebView*, const gchar*)>("webkit_web_view_load_uri");
  static const auto connect = next<gulong (*)(gpointer, const gchar*, GCallback, gpointer, GClosureNotify, GConnectFlags)>(
      "g_signal_connect_data");
  static const auto get_data = next<gpointer (*)(GObject*, const gchar*)>("g_object_get_data");
  static const auto set_data = next<void (*)(GObject*, const gchar*, gpointer)>("g_object_set_data");
  // Followed once per view.
  if (get_data(reinterpret_cast<GObject*>(view), "bench-timing") == nullptr) {
    set_data(reinterpret_cast<GObject*>(view), "bench-timing", view);
    connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr, nullptr, GConnectFlags{});
  }
  const long long start = wall_us();
  real(view, uri);
  note("load_uri", start, wall_us(), uri != nullptr ? ::strnlen(uri, length_cap) : 0, uri);
}

// How the engine starts its helper processes, the sandbox's among them:
// named by the engine's program in the command, whatever runs it.
GSubprocess* g_subprocess_launcher_spawnv(GSubprocessLauncher* launcher, const gchar* const* argv, GError** error) {
  static const auto real =
      next<GSubprocess* (*)(GSubprocessLauncher*, const gchar* const*, GError**)>("g_subprocess_launcher_spawnv");
  const char* name = argv != nullptr && argv[0] != nullptr ? argv[0] : "-";
  for (const gchar* const* arg = argv; arg != nullptr && *arg != nullptr; ++arg) {
    if (std::strstr(*arg, "WebKitWebProcess") != nullptr || std::strstr(*arg, "WebKitNetworkProcess") != nullptr ||
        std::strstr(*arg, "xdg-dbus-proxy") != nullptr) {
      name = *arg;
    }
  }
  if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
  const long long start = wall_us();
  GSubprocess* process = real(launcher, argv, error);
  note("spawn", start, wall_us(), 0, name);
  return process;
}

char* jsc_value_to_string(JSCValue* value) {
  static const auto real = next<char* (*)(JSCValue*)>("jsc_value_to_string");
  const long long start = wall_us();
  char* text = real(value);
  note("to_string", start, wall_us(), text != nullptr ? ::strnlen(text, length_cap) : 0, text);
  return text;
}

JSCValue* jsc_value_new_string(JSCContext* context, const char* text) {
  static const auto real = next<JSCValue* (*)(JSCContext*, const char*)>("jsc_value_new_string");
  const long long start = wall_us();
  JSCValue* value = real(context, text);
  note("new_string", start, wall_us(), text != nullptr ? ::strnlen(text, length_cap) : 0, text);
  return value;
}

void webkit_script_message_reply_return_value(WebKitScriptMessageReply* reply, JSCValue* value) {
  static const auto real =
      next<void (*)(WebKitScriptMessageReply*, JSCValue*)>("webkit_script_message_reply_return_value");
  const long long start = wall_us();
  real(reply, value);
  note("return_value", start, wall_us(), 0, nullptr);
}

const gchar* webkit_uri_scheme_request_get_path(WebKitURISchemeRequest* request) {
  static const auto real =
      next<const gchar* (*)(WebKitURISchemeRequest*)>("webkit_uri_scheme_request_get_path");
  const long long start = wall_us();
  const gchar* path = real(request);
  note("scheme_request", start, start, path != nullptr ? ::strnlen(path, length_cap) : 0, path);
  return path;
}

}  // extern "C"
