#include "desktop/association.hpp"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "commands/server_url.hpp"
#include "commands/folders.hpp"
#include "base/file_reader.hpp"
#include "base/file_writer.hpp"
#include "base/io_error.hpp"
#include "base/utf8.hpp"

namespace brindlex {
namespace {

// The entry's file name doubles as the marker: a list that mentions it
// anywhere already holds the association.
constexpr std::string_view entry_name = "brindlex-quorvy.desktop";
constexpr std::string_view fallback_executable = "brindlex-quorvy";
constexpr std::array<std::string_view, 2> mime_types{"text/markdown", "text/plain"};
constexpr std::string_view applications_relative = ".local/share/applications";
constexpr std::string_view config_relative = ".config";
constexpr std::string_view list_name = "mimeapps.list";
constexpr std::string_view default_database_tool = "update-desktop-database";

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

std::string association_block() {
  std::string block = "\n[Default Applications]\n";
  for (const std::string_view type : mime_types) {
    block += type;
    block += '=';
    block += entry_name;
    block += '\n';
  }
  return block;
}

std::string parent_folder(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  std::string_view parent = path.substr(0, slash);
  while (parent.size() > 1 && parent.ends_with('/')) parent.remove_suffix(1);
  return std::string(parent);
}

// Creates `path` and every missing parent; an existing folder is fine.
IoResult<void> make_folders(const std::string& path) {
  if (path.find('\0') != std::string::npos) return fixed_failure(nul_in_path_text);
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  int error = errno;
  if (error == ENOENT) {
    const std::string parent = parent_folder(path);
    if (!parent.empty() && parent != path) {
      if (auto made = make_folders(parent); !made) return made;
      if (::mkdir(path.c_str(), 0777) == 0) return {};
      error = errno;
    }
  }
  // Someone else may have made it meanwhile, or it was there all along.
  if (error == EEXIST && is_directory(path)) return {};
  return os_failure(error);
}

// A list that is not there, not even its folder, is an empty list; any
// other obstacle is left for the read to report.
bool is_missing(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// The tool only refreshes a cache: whether it starts or how it ends does
// not change the outcome.
void run_database_tool(const std::string& tool, const std::string& folder) {
  std::string program = tool;
  std::string argument = folder;
  std::array<char*, 3> argv{program.data(), argument.data(), nullptr};
  pid_t child = 0;
  if (::posix_spawnp(&child, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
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

std::optional<std::string> home_folder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || !is_valid_utf8(home)) return std::nullopt;
  return std::string(home);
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

CommandResult associate_files_in(const std::optional<std::string>& home, std::string_view executable,
                                 const std::string& database_tool) {
  const std::string entry = desktop_entry_text(executable);
  if (!home) return command_failure("HOME introuvable");

  const std::string applications = join_path(*home, applications_relative);
  if (auto made = make_folders(applications); !made) return command_failure("mkdir: " + made.error());

  const std::string entry_path = join_path(applications, entry_name);
  if (auto written = write_whole_file(entry_path, entry); !written) {
    return command_failure("écriture .desktop : " + written.error());
  }

  const std::string config = join_path(*home, config_relative);
  const std::string list_path = join_path(config, list_name);
  std::string list;
  if (!is_missing(list_path)) {
    // Never replace a list that cannot be read: its content must survive.
    auto read = read_utf8_file(list_path);
    if (!read) return command_failure("lecture mimeapps : " + read.error());
    list = std::move(*read);
  }
  if (list.find(entry_name) == std::string::npos) list += association_block();

  if (auto made = make_folders(config); !made) return command_failure("mkdir: " + made.error());
  if (auto written = write_whole_file(list_path, list); !written) {
    return command_failure("écriture mimeapps : " + written.error());
  }

  run_database_tool(database_tool, applications);
  return nlohmann::json("Associations créées : " + lossy_utf8(entry_path) + " (relancez le gestionnaire de fichiers)");
}

CommandResult associate_files() {
  return associate_files_in(home_folder(), executable_text(), std::string(default_database_tool));
}

}  // namespace brindlex
