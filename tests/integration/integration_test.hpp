#pragma once
// The fixture of the window tests: a private home, X screen and session
// bus, two loopback servers, and the program run against them.
//
//   trusted   http://127.0.0.1:<port>   the server address of most tests
//   untrusted http://localhost:<other>  a different origin on loopback
//
// On a failure the fixture prints the program's output and the requests the
// servers saw; with BRINDLEX_INTEGRATION_SCREENSHOTS=<folder> it also saves
// a picture of the screen there (for failures that left no report, and
// where a test asks for one).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/loopback_server.hpp"
#include "harness/program_run.hpp"
#include "harness/test_pages.hpp"
#include "harness/x_display.hpp"

namespace brindlex::integration {

std::filesystem::path real_program();
std::filesystem::path test_pages_program();  // same host, test page set

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the program with BRINDLEX_SERVER_URL = `server_url` (unset when
  // empty); its current folder holds harness.url naming the trusted server.
  // `more_environment` is added to the program's environment; `wrapper`,
  // when given, is the command line that runs the program (its last word).
  Process& start_program(const std::optional<std::string>& server_url,
                         const std::filesystem::path& executable = real_program(),
                         const Environment& more_environment = {}, const std::vector<std::string>& wrapper = {});
  // Starts openbox on the test's screen and waits until it manages it.
  std::unique_ptr<Process> start_window_manager();
  // The program's output so far (stdout and stderr) in its latest run.
  std::string program_output() const;
  // With BRINDLEX_INTEGRATION_SCREENSHOTS=<folder>, a picture of the screen
  // as <folder>/<test>-<moment>.png, for looking at what a test saw.
  void screenshot(std::string_view moment) const;
  // Ends the running program, if any (its stored data stays).
  void end_program();

  // The body of the first report with "who": who; nothing (and a failure
  // naming the cause) on a script error or when none comes in time.
  std::optional<nlohmann::json> await_report(std::string_view who, const Deadline& deadline = step_deadline());

  Environment program_env(const std::optional<std::string>& server_url) const;

  // Pages that report to the server they come from.
  std::string trusted_page(std::string_view script) const { return test_page(trusted->url("/report"), script); }
  std::string untrusted_page(std::string_view script) const { return test_page(untrusted->url("/report"), script); }
  // The script that the test page set's root page runs (test_pages_program()).
  void serve_embedded_script(std::string_view script) {
    trusted->serve("/embedded.js", page_helper(trusted->url("/report")) + "\n(async () => {\n" + std::string(script) +
                                       "\n})();\n",
                   "text/javascript; charset=utf-8");
  }

  std::unique_ptr<ProgramHome> home;
  ReportBox reports;
  std::unique_ptr<XServer> x;
  std::unique_ptr<SessionBus> bus;
  std::unique_ptr<LoopbackServer> trusted;
  std::unique_ptr<LoopbackServer> untrusted;
  std::unique_ptr<Process> program;

 private:
  // A sanitizer build writes its findings into the program's log.
  void expect_no_sanitizer_reports();

  std::vector<std::filesystem::path> m_logs;
};

}  // namespace brindlex::integration
