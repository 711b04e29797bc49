// brindlex-example-server: serves one folder (the example sheet by default)
// on 127.0.0.1, so that the program can be tried against a real server
// address without anything installed. Loopback http is a trusted origin for
// the program, which is what lets the example call the native commands.
//
//   brindlex-example-server [--port PORT] [--log] [FOLDER]
//
// Prints "http://127.0.0.1:PORT/" on stdout once it listens, then serves
// until SIGTERM or SIGINT. With --log, every request is written to stderr as
// "METHOD PATH STATUS", which tests use to see that a page reached the server.

#include <glib-unix.h>
#include <glib.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace {

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct GObjectDeleter {
  void operator()(void* o) const { g_object_unref(o); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

struct Options {
  std::string root = BRINDLEX_EXAMPLE_SHEET_DIR;
  unsigned port = 0;  // 0: the system picks a free one
  bool log = false;
};

constexpr std::string_view usage = "usage : brindlex-example-server [--port PORT] [--log] [DOSSIER]\n";

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  bool root_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--log") {
      options.log = true;
    } else if (arg == "--port" && i + 1 < argc) {
      const std::string_view text = argv[++i];
      unsigned port = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
      if (error != std::errc{} || end != text.data() + text.size() || port > 65535) {
        std::fprintf(stderr, "Port invalide : %s\n", argv[i]);
        return std::nullopt;
      }
      options.port = port;
    } else if (!arg.starts_with("-") && !root_given) {
      options.root = arg;
      root_given = true;
    } else {
      std::fputs(usage.data(), stderr);
      return std::nullopt;
    }
  }
  return options;
}

std::string_view content_type(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> types{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".json", "application/json"},
      {".md", "text/markdown; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".csv", "text/csv; charset=utf-8"},
      {".webmanifest", "application/manifest+json"},
  }};
  for (const auto& [suffix, type] : types) {
    if (path.ends_with(suffix)) return type;
  }
  return "application/octet-stream";
}

// What a request path names under the root: a file to send, a folder asked
// for without its final slash (redirected so that relative links resolve),
// or nothing.
struct Resolution {
  enum class Kind { file, folder_without_slash, not_found } kind = Kind::not_found;
  std::string file;
};

bool is_under(std::string_view path, std::string_view root) {
  return path == root || (path.starts_with(root) && path.size() > root.size() && path[root.size()] == '/');
}

Resolution resolve(const std::string& root, std::string_view path) {
  if (!path.starts_with('/')) return {};
  // Dot segments are refused outright rather than normalised away.
  for (std::size_t start = 1; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, end - start);
    if (segment == "." || segment == "..") return {};
    start = end + 1;
  }

  std::string candidate = root + std::string(path);
  if (path.ends_with('/')) candidate += "index.html";

  // The real path, symbolic links followed, must stay under the root.
  std::array<char, PATH_MAX> real{};
  if (realpath(candidate.c_str(), real.data()) == nullptr) return {};
  const std::string resolved = real.data();
  if (!is_under(resolved, root)) return {};

  struct stat info {};
  if (stat(resolved.c_str(), &info) != 0) return {};
  if (S_ISDIR(info.st_mode)) {
    return path.ends_with('/') ? Resolution{} : Resolution{Resolution::Kind::folder_without_slash, {}};
  }
  if (!S_ISREG(info.st_mode)) return {};
  return {Resolution::Kind::file, resolved};
}

struct Server {
  std::string root;
  bool log = false;
};

// `path` comes percent-decoded and without dot segments from the library;
// resolve() checks again all the same.
void handle_request(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer user_data) {
  const auto& server = *static_cast<const Server*>(user_data);
  const std::string_view method = soup_server_message_get_method(msg);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(headers, "Cache-Control", "no-cache");

  guint status = SOUP_STATUS_OK;
  if (method != "GET" && method != "HEAD") {
    status = SOUP_STATUS_METHOD_NOT_ALLOWED;
    soup_message_headers_replace(headers, "Allow", "GET, HEAD");
    soup_server_message_set_status(msg, status, nullptr);
  } else {
    const Resolution found = resolve(server.root, path);
    if (found.kind == Resolution::Kind::folder_without_slash) {
      status = SOUP_STATUS_MOVED_PERMANENTLY;
      const GCharPtr location(g_uri_escape_string(path, G_URI_RESERVED_CHARS_ALLOWED_IN_PATH, FALSE));
      soup_server_message_set_redirect(msg, status, (std::string(location.get()) + "/").c_str());
    } else {
      char* contents = nullptr;
      gsize length = 0;
      if (found.kind == Resolution::Kind::file && g_file_get_contents(found.file.c_str(), &contents, &length, nullptr)) {
        soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
        soup_server_message_set_response(msg, content_type(found.file).data(), SOUP_MEMORY_TAKE, contents, length);
        soup_server_message_set_status(msg, status, nullptr);
      } else {
        status = SOUP_STATUS_NOT_FOUND;
        static constexpr std::string_view missing = "Introuvable\n";
        soup_server_message_set_response(msg, "text/plain; charset=utf-8", SOUP_MEMORY_STATIC, missing.data(),
                                         missing.size());
        soup_server_message_set_status(msg, status, nullptr);
      }
    }
  }
  if (server.log) std::fprintf(stderr, "%.*s %s %u\n", static_cast<int>(method.size()), method.data(), path, status);
}

gboolean quit_loop(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse_options(argc, argv);
  if (!options) return 2;

  std::array<char, PATH_MAX> real_root{};
  struct stat info {};
  if (realpath(options->root.c_str(), real_root.data()) == nullptr || stat(real_root.data(), &info) != 0 ||
      !S_ISDIR(info.st_mode)) {
    std::fprintf(stderr, "Dossier introuvable : %s\n", options->root.c_str());
    return 1;
  }
  Server state{real_root.data(), options->log};

  const GObjectPtr<SoupServer> server(soup_server_new(nullptr, nullptr));
  soup_server_add_handler(server.get(), nullptr, handle_request, &state, nullptr);

  GError* raw_error = nullptr;
  if (!soup_server_listen_local(server.get(), options->port, SOUP_SERVER_LISTEN_IPV4_ONLY, &raw_error)) {
    const GErrorPtr error(raw_error);
    std::fprintf(stderr, "Écoute impossible sur 127.0.0.1:%u : %s\n", options->port, error->message);
    return 1;
  }

  GSList* uris = soup_server_get_uris(server.get());
  const int port = uris != nullptr ? g_uri_get_port(static_cast<GUri*>(uris->data)) : -1;
  g_slist_free_full(uris, [](gpointer uri) { g_uri_unref(static_cast<GUri*>(uri)); });
  if (port <= 0) {
    std::fputs("Port d'écoute inconnu\n", stderr);
    return 1;
  }
  std::printf("http://127.0.0.1:%d/\n", port);
  std::fflush(stdout);

  const std::unique_ptr<GMainLoop, decltype(&g_main_loop_unref)> loop(g_main_loop_new(nullptr, FALSE), g_main_loop_unref);
  g_unix_signal_add(SIGTERM, quit_loop, loop.get());
  g_unix_signal_add(SIGINT, quit_loop, loop.get());
  g_main_loop_run(loop.get());
  return 0;
}
