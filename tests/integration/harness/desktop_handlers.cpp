/*
 * Makes a small shell script the default handler for chosen URL schemes inside a test's home, then
 * reads back what it was handed. The constructor writes the script, its desktop entry and the
 * defaults list, and watches the record file that the script appends to. The record is the only
 * link between script and test: each wait reads it again from the start.
 */
#include "harness/desktop_handlers.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace brindlex::integration {

RecordingHandler::RecordingHandler(const ProgramHome& home, const std::vector<std::string>& schemes)
    : m_record(home.root() / "handed-over.txt") {
  const auto recorder = home.root() / "recorder.sh";
  // One write per address, so a reader never sees half a line.
  write_file(recorder, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + m_record.string() + "'\n");
  std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);

  std::string types;
  std::string defaults = "[Default Applications]\n";
  for (const auto& scheme : schemes) {
    // For https and mailto, types becomes "x-scheme-handler/https;x-scheme-handler/mailto;", and
    // defaults gets a line for each.
    types += "x-scheme-handler/" + scheme + ";";
    defaults += "x-scheme-handler/" + scheme + "=" + std::string(desktop_id) + "\n";
  }
  write_file(home.data_home() / "applications" / desktop_id,
             "[Desktop Entry]\nType=Application\nName=Brindlex test recorder\nExec=" + recorder.string() +
                 " %u\nMimeType=" + types + "\nNoDisplay=true\n");
  write_file(home.config_home() / "mimeapps.list", defaults);

  // Woken by the file's changes, so waiting for an address needs no polling.
  const auto file = g_file_new_for_path(m_record.c_str());
  // The record may not exist before the first hand-off; GIO can watch a path whose file is created
  // later.
  m_monitor = g_file_monitor_file(file, G_FILE_MONITOR_NONE, nullptr, nullptr);
  g_object_unref(file);
  if (m_monitor == nullptr) throw std::runtime_error("cannot watch " + m_record.string());
}

RecordingHandler::~RecordingHandler() {
  g_file_monitor_cancel(m_monitor);
  g_object_unref(m_monitor);
}

std::optional<std::string> RecordingHandler::default_handler(std::string_view scheme, const Environment& environment) {
  const auto result = run_tool({"gio", "mime", "x-scheme-handler/" + std::string(scheme)}, environment, Deadline(10s));
  if (!result || !result->status.exited || result->status.code != 0) return std::nullopt;
  // First line: Default application for “<type>”: <desktop id>
  const std::string first_line = result->output.substr(0, result->output.find('\n'));
  // The last ": " stands before the desktop id: a line ending in ": a.desktop" yields "a.desktop",
  // and one without it yields nothing.
  const std::size_t colon = first_line.rfind(": ");
  if (colon == std::string::npos) return std::nullopt;
  return first_line.substr(colon + 2);
}

std::vector<std::string> RecordingHandler::addresses() const {
  std::vector<std::string> lines;
  const std::string text = read_file(m_record);
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Nothing is consumed, so an address recorded before the call satisfies it at once, and again on a
// later call.
bool RecordingHandler::await(std::string_view address, const Deadline& deadline) {
  return iterate_until(
      [&] {
        const auto seen = addresses();
        return std::ranges::find(seen, address) != seen.end();
      },
      deadline);
}

}  // namespace brindlex::integration
