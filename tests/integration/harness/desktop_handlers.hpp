#pragma once
// The desktop's default handlers for some URL schemes, pointed at a small
// recording program inside a program home, so that a hand-off to "the
// system's browser" or "mail program" can be observed without starting
// one. The files go where the home's XDG variables already point:
//   $XDG_CONFIG_HOME/mimeapps.list                    [Default Applications]
//   $XDG_DATA_HOME/applications/brindlex-test-recorder.desktop
// and the recorder appends each address it is given, one a line, to a file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/program_run.hpp"

typedef struct _GFileMonitor GFileMonitor;

namespace brindlex::integration {

class RecordingHandler {
 public:
  // `schemes` without the colon: "https", "mailto", ...
  RecordingHandler(const ProgramHome& home, const std::vector<std::string>& schemes);
  RecordingHandler(const RecordingHandler&) = delete;
  RecordingHandler& operator=(const RecordingHandler&) = delete;
  ~RecordingHandler();

  // What GIO itself names as the default handler of `scheme` in
  // `environment` (`gio mime`); a test checks it is the recorder before
  // anything may open an address, so that no real browser ever starts.
  static std::optional<std::string> default_handler(std::string_view scheme, const Environment& environment);
  static constexpr std::string_view desktop_id = "brindlex-test-recorder.desktop";

  // The addresses handed over so far, in order (complete lines only).
  std::vector<std::string> addresses() const;
  // True once `address` is among them; false if the deadline passes first.
  bool await(std::string_view address, const Deadline& deadline);

 private:
  std::filesystem::path m_record;
  GFileMonitor* m_monitor = nullptr;
};

}  // namespace brindlex::integration
