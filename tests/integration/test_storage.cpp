// Cookies and page storage of the remote application survive a restart.
#include "integration_test.hpp"

namespace brindlex::integration {
namespace {

// Reads what an earlier run left, then stores it for the next run.
constexpr std::string_view keep_something = R"JS(
  const before = { cookie: document.cookie, stored: localStorage.getItem("k") };
  document.cookie = "k=v; max-age=3600; path=/";
  localStorage.setItem("k", "stored value");
  t.report({ who: "app", before, after: { cookie: document.cookie, stored: localStorage.getItem("k") } });
)JS";

using StorageIntegration = WindowTest;

TEST_F(StorageIntegration, CookiesAndLocalStorageSurviveClosingTheWindow) {
  trusted->serve("/app", trusted_page(keep_something));
  const nlohmann::json nothing{{"cookie", ""}, {"stored", nullptr}};
  const nlohmann::json kept{{"cookie", "k=v"}, {"stored", "stored value"}};

  start_program(trusted->url("/app"));
  const auto first = await_report("app");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->at("before"), nothing);
  EXPECT_EQ(first->at("after"), kept);

  // Closed as the user closes it: the window manager's close request.
  const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(window);
  XClient client(x->display());
  client.request_close(*window);
  const auto status = program->wait(step_deadline());
  ASSERT_TRUE(status) << "the program did not end when its window was closed";
  EXPECT_TRUE(status->exited && status->code == 0) << "exited " << status->exited << " code " << status->code;
  EXPECT_TRUE(program->await_group_end(step_deadline())) << "WebKit's processes outlived the program";

  start_program(trusted->url("/app"));
  const auto second = await_report("app");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->at("before"), kept);
  // The stored cookie also went out with the second run's request.
  std::vector<std::string> cookies;
  for (const auto& request : trusted->requests()) {
    if (request.path == "/app") cookies.push_back(request.cookie);
  }
  EXPECT_EQ(cookies, (std::vector<std::string>{"", "k=v"}));
}

}  // namespace
}  // namespace brindlex::integration
