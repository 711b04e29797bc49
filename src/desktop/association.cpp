#include "desktop/association.hpp"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "base/file_reader.hpp"
#include "base/file_writer.hpp"
#include "base/io_error.hpp"
#include "base/utf8.hpp"
#include "commands/server_url.hpp"
#include "desktop/mimeapps_list.hpp"
#include "desktop/time_limited_run.hpp"

namespace brindlex {
namespace {

constexpr std::string_view entry_name = "brindlex-quorvy.desktop";
constexpr std::string_view fallback_executable = "brindlex-quorvy";
constexpr std::array<std::string_view, 2> mime_types{"text/markdown", "text/plain"};
constexpr std::string_view applications_name = "applications";
constexpr std::string_view list_name = "mimeapps.list";

// Characters that a launcher's command-line splitting would act on, so a
// path holding one of them must be quoted.
constexpr std::string_view exec_reserved = " \t\n\"'\\><~|&;$*?#()`";
constexpr std::string_view escaped_in_quotes = "\"`$\\";

// The executable as one Exec argument, before the file's own escaping.
std::string exec_argument(std::string_view executable) {
  const bool quote = executable.find_first_of(exec_reserved) != std::string_view::npos;
  std::string argument;
  if (quote) argument += '"';
  for (const char c : executable) {
    if (quote && escaped_in_quotes.find(c) != std::string_view::npos) argument += '\\';
    // '%' opens a field code; a literal one is written twice.
    if (c == '%') argument += '%';
    argument += c;
  }
  if (quote) argument += '"';
  return argument;
}

// Escaping of a string value in a desktop entry: the reader turns these
// back into the raw characters before the launcher sees the line.
std::string escape_value(std::string_view value) {
  std::string escaped;
  escaped.reserve(value.size());
  for (const char c : value) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\t': escaped += "\\t"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += c; break;
    }
  }
  return escaped;
}

// Creates `path` and its missing parents, private to the user as the XDG
// rules ask; a folder that is already there is fine.
IoResult<void> make_folders(const std::string& path) {
  if (g_mkdir_with_parents(path.c_str(), 0700) == 0) return {};
  return os_failure(errno);
}

// A list that is not there, not even its folder, is an empty list; any
// other obstacle is left for the read to report.
bool is_missing(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

std::string executable_text() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t got = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (got < 0) return std::string(fallback_executable);
    if (static_cast<std::size_t>(got) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(got));
      return lossy_utf8(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string desktop_entry_text(std::string_view executable) {
  std::string mime_line = "MimeType=";
  for (const std::string_view type : mime_types) {
    mime_line += type;
    mime_line += ';';
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Brindlex Quorvy\n"
         "Exec=" +
         escape_value(exec_argument(executable) + " %f") + "\n" + mime_line +
         "\n"
         "Terminal=false\n"
         "Categories=Utility;Spreadsheet;\n"
         "Icon=brindlex-quorvy\n";
}

CommandResult associate_files_in(const AssociationSetup& setup) {
  const std::string entry = desktop_entry_text(setup.executable);
  const std::optional<std::string> data = user_data_folder(setup.environment);
  const std::optional<std::string> config = user_config_folder(setup.environment);
  if (!data || !config) return command_failure("HOME introuvable");

  const std::string applications = join_path(*data, applications_name);
  if (auto made = make_folders(applications); !made) return command_failure("mkdir: " + made.error());

  const std::string entry_path = join_path(applications, entry_name);
  if (auto written = write_whole_file(entry_path, entry); !written) {
    return command_failure("écriture .desktop : " + written.error());
  }

  const std::string list_path = join_path(*config, list_name);
  std::string list;
  if (!is_missing(list_path)) {
    // Never replace a list that cannot be read: its content must survive.
    auto read = read_utf8_file(list_path);
    if (!read) return command_failure("lecture mimeapps : " + read.error());
    list = std::move(*read);
  }
  list = make_default_in_mimeapps_list(list, entry_name, mime_types);

  if (auto made = make_folders(*config); !made) return command_failure("mkdir: " + made.error());
  if (auto written = write_whole_file(list_path, list); !written) {
    return command_failure("écriture mimeapps : " + written.error());
  }

  // The tool only refreshes a cache, so a missing or failing one does not
  // change the outcome; one that hangs is stopped, and the call says so
  // rather than claim the desktop was refreshed.
  const std::array command{setup.database_tool, applications};
  if (run_with_time_limit(command, setup.tool_time_limit) == RunEnd::stopped) {
    return command_failure(setup.database_tool + " ne s'est pas terminé à temps et a été arrêté");
  }
  return nlohmann::json("Associations créées : " + lossy_utf8(entry_path) + " (relancez le gestionnaire de fichiers)");
}

CommandResult associate_files() {
  return associate_files_in({.environment = read_user_environment(), .executable = executable_text()});
}

}  // namespace brindlex
