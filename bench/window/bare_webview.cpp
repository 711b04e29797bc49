// The engine's floor for the window benchmarks: a GTK window with one web
// view on the default web context, loading the address it is given and
// nothing else. With --handler it also answers script messages in the main
// world, the cheapest reply path WebKit offers:
//
//   bare_webview URL [--sandbox] [--handler] [--reply-file PATH] [--write-file PATH]
//
// --sandbox runs the web content in the engine's own sandbox, as the
// program does wherever the sandbox can start: both sides then pay for it.
//
// The message "x" is answered with the JSON text "\"x\"", the message
// "read" with the bytes of the reply file, read again at every request into
// a buffer kept across requests (the minimum a command that reads a file
// must do). Any other message is written to the write file, made durable
// as a file command must (write, fsync, close), and answered with "null".

#include <fcntl.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

struct ReplySource {
  std::string path;
  std::string buffer;  // kept across requests: fresh pages are costly here
  std::string write_path;
};

bool write_file(const std::string& path, const char* text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::size_t size = std::strlen(text);
  std::size_t written = 0;
  while (written < size) {
    const ssize_t done = ::write(fd, text + written, size - written);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) break;
    written += static_cast<std::size_t>(done);
  }
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced && written == size;
}

// Reads the whole file into `out`, NUL-terminated as the string API wants.
bool read_file(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return false;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  out.resize_and_overwrite(size, [size](char*, std::size_t) { return size; });
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t got = ::read(fd, out.data() + filled, size - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  out.resize(filled);
  return filled == size;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto& source = *static_cast<ReplySource*>(data);
  JSCContext* context = jsc_value_get_context(message);
  const std::unique_ptr<gchar, void (*)(gpointer)> text(jsc_value_to_string(message), g_free);
  const std::string_view request = text ? text.get() : "";

  JSCValue* value = nullptr;
  if (request == "x") {
    value = jsc_value_new_string(context, "\"x\"");
  } else if (request == "read") {
    if (source.path.empty() || !read_file(source.path, source.buffer)) {
      webkit_script_message_reply_return_error_message(reply, "cannot read the reply file");
      return TRUE;
    }
    value = jsc_value_new_string(context, source.buffer.c_str());
  } else {
    if (source.write_path.empty() || !write_file(source.write_path, text.get())) {
      webkit_script_message_reply_return_error_message(reply, "cannot write the file");
      return TRUE;
    }
    value = jsc_value_new_string(context, "null");
  }
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "bare_webview: cannot open the display\n");
    return 1;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: bare_webview URL [--sandbox] [--handler] [--reply-file PATH] [--write-file PATH]\n");
    return 2;
  }
  const char* url = argv[1];
  bool handler = false;
  auto* source = new ReplySource;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sandbox") == 0) {
      // The engine binds this folder into the sandbox and stops when it
      // is missing.
      gchar* accessibility_cache = g_build_filename(g_get_user_cache_dir(), "at-spi", nullptr);
      g_mkdir_with_parents(accessibility_cache, 0700);
      g_free(accessibility_cache);
      webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
    } else if (std::strcmp(argv[i], "--handler") == 0) {
      handler = true;
    } else if (std::strcmp(argv[i], "--reply-file") == 0 && i + 1 < argc) {
      source->path = argv[++i];
    } else if (std::strcmp(argv[i], "--write-file") == 0 && i + 1 < argc) {
      source->write_path = argv[++i];
    }
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  if (handler) {
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    g_signal_connect(manager, "script-message-with-reply-received::bare", G_CALLBACK(on_message), source);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bare", nullptr);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  webkit_web_view_load_uri(view, url);
  gtk_widget_show_all(window);
  gtk_main();
  delete source;
  return 0;
}
