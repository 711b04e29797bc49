// Preloaded (LD_PRELOAD) into the programs under test in some runs, to see
// where the time goes without touching the programs: it notes the
// wall-clock time around the three script-message calls every native
// reply passes through, and when a custom-scheme page is asked for, and
// appends one line per call to the file named by BRINDLEX_BENCH_TIMING_LOG:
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

}  // namespace

extern "C" {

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
