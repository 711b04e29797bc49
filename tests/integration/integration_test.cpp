/*
 * Sets up a private desktop for a test, runs the program in it and gathers the evidence when
 * something fails. SetUp builds the parts in order of dependence, start_program gives a run its
 * own log, and await_report turns a missing report or a script error into a test failure. TearDown
 * ends the program, searches the logs for sanitizer findings, prints what helps to explain a
 * failure and then takes the parts down.
 */
#include "integration_test.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace brindlex::integration {
namespace {

// Keeps the end of a long text, where the cause of a failure tends to be: "abcdef" with length 4
// gives "...cdef".
std::string tail(const std::string& text, std::size_t length) {
  return text.size() <= length ? text : "..." + text.substr(text.size() - length);
}

}  // namespace

std::filesystem::path real_program() { return BRINDLEX_PROGRAM; }
std::filesystem::path test_pages_program() { return BRINDLEX_TEST_PAGES_PROGRAM; }

void WindowTest::SetUp() {
  // The order matters: the screen and the bus write their logs below home, and the bus is started
  // with the screen's display.
  home = std::make_unique<ProgramHome>();
  x = std::make_unique<XServer>(home->logs() / "xvfb.log");
  bus = std::make_unique<SessionBus>(program_environment(*home, x->display(), "", std::nullopt),
                                     home->logs() / "dbus.log");
  trusted = std::make_unique<LoopbackServer>(LoopbackServer::Host::ipv4, "trusted", reports);
  untrusted = std::make_unique<LoopbackServer>(LoopbackServer::Host::localhost, "untrusted", reports);
  write_file(home->work() / "harness.url", trusted->origin());
}

void WindowTest::screenshot(std::string_view moment) const {
  const char* folder = std::getenv("BRINDLEX_INTEGRATION_SCREENSHOTS");
  // x is still null when SetUp failed before creating the screen.
  if (folder == nullptr || !x) return;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  if (!moment.empty()) name += "-" + std::string(moment);
  // Names of parameterized tests contain slashes, which would be read as folders: "Opens/0"
  // becomes "Opens_0".
  std::ranges::replace(name, '/', '_');
  run_tool({"import", "-window", "root", (std::filesystem::path(folder) / (name + ".png")).string()},
           {{"PATH", "/usr/bin:/bin"}, {"DISPLAY", x->display()}}, Deadline(10s));
}

void WindowTest::TearDown() {
  // What the window showed, for a failure that left no report.
  if (HasFailure()) screenshot("");
  // Leak reports are written as a process exits, so the program is ended before its logs are
  // searched, but after the picture, which needs its window.
  end_program();
  expect_no_sanitizer_reports();
  // Asked again because the sanitizer search may have added the first failure.
  if (HasFailure()) {
    for (const auto* server : {trusted.get(), untrusted.get()}) {
      if (server == nullptr) continue;  // SetUp failed before it
      std::cerr << "---- requests to " << server->origin() << ":";
      for (const auto& request : server->requests()) std::cerr << " " << request.path;
      std::cerr << "\n";
    }
    for (const auto& log : m_logs) {
      std::cerr << "---- " << log.filename().string() << " ----\n" << tail(read_file(log), 4000) << "\n";
    }
  }
  // Taken down in the reverse order of SetUp, with home last because its folders are in use by the
  // others.
  untrusted.reset();
  trusted.reset();
  bus.reset();
  x.reset();
  home.reset();
}

void WindowTest::expect_no_sanitizer_reports() {
  for (const auto& log : m_logs) {
    const std::string text = read_file(log);
    // A log gives at most one failure for each mark, quoting up to 6000 characters from its first
    // occurrence.
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"}) {
      const std::size_t at = text.find(mark);
      if (at != std::string::npos) ADD_FAILURE() << log.filename().string() << ":\n" << text.substr(at, 6000);
    }
  }
}

Environment WindowTest::program_env(const std::optional<std::string>& server_url) const {
  return program_environment(*home, x->display(), bus->address(), server_url);
}

Process& WindowTest::start_program(const std::optional<std::string>& server_url,
                                   const std::filesystem::path& executable, const Environment& more_environment,
                                   const std::vector<std::string>& wrapper) {
  // The earlier run ends first, so two runs started here do not use the same stored data at once.
  end_program();
  // Numbered before the log is added to the list, so the first run writes program-1.log.
  const auto log = home->logs() / ("program-" + std::to_string(m_logs.size() + 1) + ".log");
  m_logs.push_back(log);
  Environment environment = program_env(server_url);
  // Assignment lets the caller's values replace the standard ones of the same name.
  for (const auto& [name, value] : more_environment) environment[name] = value;
  std::vector<std::string> argv = wrapper;
  argv.push_back(executable.string());
  program = std::make_unique<Process>(ProcessOptions{
      .argv = std::move(argv),
      .environment = std::move(environment),
      .working_folder = home->work(),
      .log = log,
  });
  return *program;
}

void WindowTest::end_program() { program.reset(); }

std::unique_ptr<Process> WindowTest::start_window_manager() {
  auto manager = support::start_window_manager(program_env(std::nullopt), home->logs() / "openbox.log", step_deadline());
  // This failure does not stop the test, and the process is handed back either way.
  if (!manager.managing) ADD_FAILURE() << "openbox did not start";
  return std::move(manager.process);
}

std::string WindowTest::program_output() const { return m_logs.empty() ? "" : read_file(m_logs.back()); }

std::optional<nlohmann::json> WindowTest::await_report(std::string_view who, const Deadline& deadline) {
  auto report = reports.await(who, deadline);
  if (!report) {
    ADD_FAILURE() << "no report from \"" << who << "\" in time"
                  << (program && program->has_exited() ? " (the program has ended)" : "");
    return std::nullopt;
  }
  if (report->body.contains("script_error")) {
    ADD_FAILURE() << "page script error: " << report->body.dump();
    return std::nullopt;
  }
  return report->body;
}

}  // namespace brindlex::integration
