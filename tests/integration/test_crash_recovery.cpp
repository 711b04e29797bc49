// When the page's web process dies, the window brings the application
// back by itself, with the bridge and the trusted origin's rights as
// before, and says why on the standard error stream. A second death
// within a minute waits for the user's "Recharger".
#include <signal.h>

#include "harness/x_input.hpp"
#include "integration_test.hpp"

namespace brindlex::integration {
namespace {

using CrashIntegration = WindowTest;

// What the application can do after each load.
const std::vector<CallCase> rights{
    {"dir_exists", "{ path: '/' }", resolved(true)},
    {"host:app|name", "{}", rejected("Command host:app|name not allowed by ACL")},
};

// Ends every web process of the program, as a crash or the kernel's
// out-of-memory killer would.
void kill_web_processes(Process& program) {
  const auto processes = program.group_members("WebKitWebProces");
  ASSERT_FALSE(processes.empty()) << "no web process found";
  for (const pid_t pid : processes) ::kill(pid, SIGKILL);
}

TEST_F(CrashIntegration, ApplicationComesBackByItselfThenOnRequest) {
  trusted->serve("/app", trusted_page(call_cases_script(rights, "app")));
  start_program(trusted->url("/app"));
  const auto first = await_report("app");
  ASSERT_TRUE(first);
  expect_outcomes(rights, *first);

  ASSERT_NO_FATAL_FAILURE(kill_web_processes(*program));
  const auto back = await_report("app");
  ASSERT_TRUE(back) << "the application did not come back by itself";
  expect_outcomes(rights, *back);
  EXPECT_EQ(std::ranges::count(trusted->requests(), "/app", &PageRequest::path), 2);
  const std::string log = read_file(home->logs() / "program-1.log");
  EXPECT_NE(log.find("brindlex-vellumory : le processus de la page s'est arrêté (plantage) sur " +
                     trusted->url("/app")),
            std::string::npos)
      << log;

  // Again within the minute: the page waits for the user, longer than it
  // would have waited before reloading by itself.
  ASSERT_NO_FATAL_FAILURE(kill_web_processes(*program));
  EXPECT_FALSE(reports.await("app", Deadline(8s))) << "a page that keeps crashing was reloaded by itself";
  const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(window);
  const XInput input(x->display());
  ASSERT_TRUE(input.focus(*window, false));
  ASSERT_TRUE(input.key("Return"));  // "Recharger" has the focus
  const auto reloaded = await_report("app");
  ASSERT_TRUE(reloaded) << "\"Recharger\" did not bring the application back";
  expect_outcomes(rights, *reloaded);
}

}  // namespace
}  // namespace brindlex::integration
