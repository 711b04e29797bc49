// Pages of the embedded origin (here the test page set's root page) reach
// every command, are told when a name is in no table, and get host
// operations only as the grant table says.
#include "integration_test.hpp"

namespace brindlex::integration {
namespace {

std::string refused(std::string_view name) { return "Command " + std::string(name) + " not allowed by ACL"; }

using EmbeddedIntegration = WindowTest;

TEST_F(EmbeddedIntegration, EmbeddedPageReachesCommandsAndGrantedHostOperations) {
  const auto folder = home->files();
  const std::string note = (folder / "note.txt").string();
  write_file(folder / "a.csv", "a");
  const auto p = [](const std::string& path) { return js(path); };
  // Any address will do: the root page stays on the embedded origin.
  const std::string address = untrusted->url("/never-loaded");

  const std::vector<CallCase> cases{
      {"get_server_url", "{}", resolved(address)},
      {"open_from_arg", "{}", resolved(nullptr)},
      {"write_text_file", "{ path: " + p(note) + ", content: 'embarqué' }", resolved(nullptr)},
      {"read_text_file", "{ path: " + p(note) + " }", resolved("embarqué")},
      {"list_dir", "{ path: " + p(folder.string()) + ", ext: '.csv' }", resolved({"a.csv"})},
      {"dir_exists", "{ path: " + p(folder.string()) + " }", resolved(true)},
      {"read_text_file", "new Uint8Array([1, 2])",
       rejected("invalid args `path` for command `read_text_file`: command read_text_file expected a value for key "
                "path but the IPC call used a bytes payload")},
      {"read_text_filex", "{}", rejected("Command read_text_filex not found")},
      {"READ_TEXT_FILE", "{}", rejected("Command READ_TEXT_FILE not found")},
      {"", "{}", rejected("Command  not found")},
      // Granted to embedded pages: let through (what the operation then
      // answers is not under test here).
      {"host:app|name", "{}", {}, {}, refused("host:app|name")},
      {"host:window|is_visible", "{}", {}, {}, refused("host:window|is_visible")},
      // Granted to nobody.
      {"host:window|set_title", "{ title: 'x' }", rejected(refused("host:window|set_title"))},
      {"host:window|close", "{}", rejected(refused("host:window|close"))},
      {"host:dialog|confirm", "{ message: 'x' }", rejected(refused("host:dialog|confirm"))},
      {"host:opener|open_path", "{ path: '/' }", rejected(refused("host:opener|open_path"))},
      {"host:no_such|thing", "{}", rejected(refused("host:no_such|thing"))},
  };
  serve_embedded_script(call_cases_script(cases, "embedded") +
                        "t.report({ who: 'world', origin: location.origin, webkit: typeof window.webkit });");

  start_program(address, test_pages_program());
  const auto report = await_report("embedded");
  ASSERT_TRUE(report);
  expect_outcomes(cases, *report);
  EXPECT_EQ(read_file(note), "embarqué");

  const auto world = await_report("world");
  ASSERT_TRUE(world);
  EXPECT_EQ(world->at("origin"), "brindlex://localhost");
  EXPECT_EQ(world->at("webkit"), "undefined") << "the native handler must not be reachable from page script";
  EXPECT_TRUE(untrusted->requests().empty());
}

}  // namespace
}  // namespace brindlex::integration
