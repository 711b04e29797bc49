#pragma once
// A private X screen: Xvfb, on a display number it picks itself, with no
// window manager unless one is started on it (see window_manager.hpp).

#include <filesystem>
#include <memory>
#include <string>

#include "support/child_process.hpp"

namespace brindlex::support {

struct XServerOptions {
  std::filesystem::path log{};             // Xvfb's output
  std::filesystem::path working_folder{};  // empty: the caller's own
  // Xvfb starts afresh when its last client leaves; a screen shared by
  // many program runs in a row keeps its state instead.
  bool keep_between_clients = false;
};

class XServer {
 public:
  // Starts Xvfb and waits until it accepts connections.
  explicit XServer(const XServerOptions& options);
  explicit XServer(const std::filesystem::path& log) : XServer(XServerOptions{.log = log}) {}
  const std::string& display() const { return m_display; }  // ":N"

 private:
  std::unique_ptr<Process> m_xvfb;
  std::string m_display;
};

}  // namespace brindlex::support
