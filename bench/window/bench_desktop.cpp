#include "bench_desktop.hpp"

#include "bench_pages.hpp"
#include "process_tree.hpp"

namespace brindlex::bench::window {

BenchDesktop::BenchDesktop()
    : m_scratch(std::filesystem::temp_directory_path() / "brindlex-window-bench-XXXXXX"),
      m_x(std::make_unique<support::XServer>(support::XServerOptions{
          .log = work() / "xvfb.log", .working_folder = work(), .keep_between_clients = true})),
      m_bus(std::make_unique<support::SessionBus>(
          support::Environment{{"PATH", "/usr/local/bin:/usr/bin:/bin"},
                               {"DISPLAY", m_x->display()},
                               {"HOME", work().string()},
                               {"XDG_RUNTIME_DIR", work().string()}},
          work() / "dbus.log", work())),
      m_server(support::LoopbackServer::Host::ipv4, "bench", m_reports),
      m_distant(m_server.port(), std::chrono::milliseconds(40)) {
  m_bus->start_accessibility_bus();
  m_server.serve("/start.html", pages::start_page());
  m_server.serve("/calls.html", pages::calls_page());
  m_server.serve("/read.html", pages::read_page());
  m_server.serve("/write.html", pages::write_page());
  m_server.serve("/list.html", pages::list_page());
  // The page itself is never stored (the server's default); its script is,
  // for a year, as an application's versioned bundle is.
  m_server.serve("/app.html", pages::application_page());
  m_server.respond("/app.js", {.body = pages::application_script(std::size_t{2} << 20),
                               .content_type = "text/javascript; charset=utf-8",
                               .headers = {{"Cache-Control", "public, max-age=31536000, immutable"}}});
  // A heavy application: 10 MB of script, versioned and stored alike.
  m_server.serve("/heavy.html", pages::heavy_page());
  m_server.respond("/heavy.js", {.body = pages::application_script(std::size_t{10} << 20),
                                 .content_type = "text/javascript; charset=utf-8",
                                 .headers = {{"Cache-Control", "public, max-age=31536000, immutable"}}});
}

BenchDesktop::~BenchDesktop() {
  m_bus.reset();
  m_x.reset();
  // What the session bus started for the desktop came to us as the
  // subreaper; it goes too, before the scratch folder does.
  end_processes(0, [] { return processes_since({}, true); });
}

}  // namespace brindlex::bench::window
