// A page of the trusted server (the server address's own origin, http on
// loopback) calls the command table through the bridge and gets results
// and failure texts, as plain strings, unchanged.
#include "integration_test.hpp"

#include <sys/stat.h>

#include <thread>

namespace brindlex::integration {
namespace {

std::string refused(std::string_view name) { return "Command " + std::string(name) + " not allowed by ACL"; }

using BridgeIntegration = WindowTest;

TEST_F(BridgeIntegration, TrustedPageCallsTheCommandTable) {
  const auto folder = home->files();
  const std::string note = (folder / "note.txt").string();
  const std::string missing = (folder / "missing.txt").string();
  const std::string content = "Première ligne\r\nzweite Zeile ✓\n";
  write_file(folder / "b.txt", "b");
  write_file(folder / "c.csv", "c");
  std::filesystem::create_directories(folder / "d.txt");  // a folder is not listed
  const std::string address = trusted->url("/app");
  const auto p = [](const std::string& path) { return js(path); };

  const std::vector<CallCase> cases{
      {"get_server_url", "{}", resolved(address)},
      {"get_server_url", "{ path: 5, state: 1 }", resolved(address)},
      {"open_from_arg", "{ state: 'x' }", resolved(nullptr)},
      {"write_text_file", "{ path: " + p(note) + ", content: " + js(content) + " }", resolved(nullptr)},
      {"read_text_file", "{ path: " + p(note) + " }", resolved(content)},
      {"list_dir", "{ path: " + p(folder.string()) + ", ext: '.txt' }", resolved({"b.txt", "note.txt"})},
      {"dir_exists", "{ path: " + p(folder.string()) + " }", resolved(true)},
      {"dir_exists", "{ path: " + p(note) + " }", resolved(false)},
      {"dir_exists", "{ path: " + p(missing) + " }", resolved(false)},
      {"read_text_file", "{ path: " + p(missing) + " }",
       rejected("Lecture impossible de " + missing + " : No such file or directory (os error 2)")},
      {"write_text_file", "{ path: " + p(folder.string()) + ", content: 'x' }",
       rejected("Écriture impossible : Is a directory (os error 21)")},
      {"read_text_file", "{}",
       rejected("invalid args `path` for command `read_text_file`: command read_text_file missing required key path")},
      {"write_text_file", "{}",
       rejected("invalid args `path` for command `write_text_file`: command write_text_file missing required key path")},
      {"read_text_file", "{ path: 5 }", {}, "invalid args `path` for command `read_text_file`: "},
      {"read_text_file", "{ path: null }", {}, "invalid args `path` for command `read_text_file`: "},
      {"read_text_file", "new Uint8Array([1, 2])",
       rejected("invalid args `path` for command `read_text_file`: command read_text_file expected a value for key "
                "path but the IPC call used a bytes payload")},
      {"write_text_file", "new Uint8Array([1, 2]).buffer",
       rejected("invalid args `path` for command `write_text_file`: command write_text_file expected a value for "
                "key path but the IPC call used a bytes payload")},
      {"read_text_file", "{ path: '\\ud800' }",
       rejected("invalid args for command `read_text_file`: the arguments are not valid JSON")},
      {"read_text_filex", "{}", rejected("Command read_text_filex not found")},
      {"Read_text_file", "{}", rejected("Command Read_text_file not found")},
      // The trusted server gets only the message box and the link opener.
      {"host:window|set_title", "{ title: 'x' }", rejected(refused("host:window|set_title"))},
      {"host:app|name", "{}", rejected(refused("host:app|name"))},
      {"host:dialog|confirm", "{ message: 'x' }", rejected(refused("host:dialog|confirm"))},
      {"host:opener|open_url", "{}", {}, {}, refused("host:opener|open_url")},
  };
  trusted->serve("/app", trusted_page(call_cases_script(cases, "calls")));

  start_program(address);
  const auto report = await_report("calls");
  ASSERT_TRUE(report);
  expect_outcomes(cases, *report);
  EXPECT_EQ(read_file(note), content);
}

}  // namespace
}  // namespace brindlex::integration

namespace brindlex::integration {
namespace {

using FileQueueIntegration = WindowTest;

// File work runs off the window's thread: a FIFO with no writer is
// refused at once, and the calls behind it are answered.
// A page that rewrites itself with document.open() keeps its bridge: its
// calls are still answered, large results included.
TEST_F(BridgeIntegration, CallsAfterDocumentOpenAreAnswered) {
  const std::string folder = home->files().string();
  const std::string large = (home->files() / "grand.txt").string();
  write_file(large, std::string(std::size_t{1} << 20, 'x'));
  trusted->serve("/app", trusted_page(R"JS(
    // Once parsed: while its parser runs, the page cannot open itself.
    if (document.readyState !== "complete") await new Promise((loaded) => addEventListener("load", loaded));
    await new Promise((later) => setTimeout(later, 0));
    document.open();
    document.write("<p>réécrite</p>");
    document.close();
    const small = await t.call("dir_exists", { path: )JS" + js(folder) + R"JS( });
    const read = await t.call("read_text_file", { path: )JS" + js(large) + R"JS( });
    t.report({ who: "after-open", small, length: read.ok ? read.value.length : read });
  )JS"));
  start_program(trusted->url("/app"));
  const auto report = await_report("after-open");
  ASSERT_TRUE(report) << "a call after document.open() never settled";
  EXPECT_EQ(report->at("small"), resolved(true));
  EXPECT_EQ(report->at("length"), 1 << 20);
}

// Between document.open() and the page's first write, no relay hears the
// page's calls: a call made then is answered once the page writes, and
// one whose page never writes fails in French instead of waiting for ever.
TEST_F(BridgeIntegration, CallsMadeWhileTheDocumentIsOpenSettle) {
  const std::string folder = home->files().string();
  std::filesystem::create_directories(folder);
  trusted->serve("/app", trusted_page(R"JS(
    if (document.readyState !== "complete") await new Promise((loaded) => addEventListener("load", loaded));
    await new Promise((later) => setTimeout(later, 0));
    const invoke = window.__BRINDLEX__.core.invoke;
    const settled = (promise) => promise.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }));
    const report = t.report;
    document.open();
    const written = settled(invoke("dir_exists", { path: )JS" + js(folder) + R"JS( }));
    setTimeout(() => { document.write("<p>réécrite</p>"); document.close(); }, 300);
    const first = await written;
    document.open();
    const never = await settled(invoke("dir_exists", { path: )JS" + js(folder) + R"JS( }));
    report({ who: "open", first, never });
  )JS"));
  start_program(trusted->url("/app"));
  const auto report = await_report("open");
  ASSERT_TRUE(report) << "a call made while the document was open never settled";
  EXPECT_EQ(report->at("first"), (nlohmann::json{{"ok", true}, {"value", true}}));
  EXPECT_EQ(report->at("never"),
            (nlohmann::json{{"ok", false},
                            {"error", "Appel sans réponse : la page a été rouverte (document.open()) sans que rien n'y soit écrit"}}));
}

TEST_F(FileQueueIntegration, FifoDoesNotHoldUpTheWindow) {
  const auto fifo = home->files() / "pipe";
  std::filesystem::create_directories(home->files());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<CallCase> cases{
      {"read_text_file", "{ path: " + js(fifo.string()) + " }", {}, "Lecture impossible de " + fifo.string() + " : "},
      {"dir_exists", "{ path: " + js(home->files().string()) + " }", resolved(true)},
  };
  trusted->serve("/app", trusted_page(call_cases_script(cases, "calls")));
  start_program(trusted->url("/app"));
  const auto report = await_report("calls");
  ASSERT_TRUE(report);
  expect_outcomes(cases, *report);
}

// Saves still waiting when their page goes away are made all the same:
// the page left them to the program. (Reads and listings still waiting
// are dropped, which the host tests check without a window.)
TEST_F(FileQueueIntegration, LeavingPageKeepsItsQueuedSaves) {
  constexpr int queued = 400;
  const auto folder = home->files();
  std::filesystem::create_directories(folder);
  // Each write is flushed to disk before the next one starts, so most of
  // them are still waiting when the page leaves.
  const std::string leave = R"(
    const content = 'x'.repeat(16 * 1024);
    for (let i = 0; i < )" + std::to_string(queued) + R"(; ++i) {
      __BRINDLEX__.core.invoke('write_text_file', { path: )" + js(folder.string()) + R"( + '/queued-' + i + '.txt', content });
    }
    location.href = '/second';
  )";
  trusted->serve("/app", trusted_page(leave));
  trusted->serve("/second", trusted_page("t.report({ who: 'second', exists: await t.call('dir_exists', { path: " +
                                         js(folder.string()) + " }) });"));
  start_program(trusted->url("/app"));
  const auto second = await_report("second");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->at("exists"), resolved(true)) << "the new page's own calls run";

  const auto count = [&] {
    return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
  };
  const Deadline deadline = step_deadline();
  while (count() < queued && deadline.remaining() > 0ms) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(count(), queued) << "saves were dropped with their page";
  for (int i = 0; i < queued; ++i) {
    EXPECT_EQ(std::filesystem::file_size(folder / ("queued-" + std::to_string(i) + ".txt")), 16u * 1024) << i;
  }
}

}  // namespace
}  // namespace brindlex::integration
