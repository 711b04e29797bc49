// What a frame that is not the application's own (another origin, or a
// sandboxed frame of the application, whose origin is opaque) can do
// around the calls it is refused: nothing on the user's click in another
// document, nothing on a click its document no longer holds, no new top
// page without a click of its own, and no weight on the program.
#include <optional>
#include <string>

#include "harness/x_input.hpp"
#include "integration_test.hpp"

namespace brindlex::integration {
namespace {

constexpr std::string_view text_type = "text/plain;charset=utf-8";

// Text copied in another program: xclip keeps the clipboard until it ends.
class CopiedText {
 public:
  CopiedText(const ProgramHome& home, const std::string& display, const std::string& text)
      : m_tools{{"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"DISPLAY", display}} {
    write_file(home.files() / "copied.txt", text);
    m_owner.emplace(ProcessOptions{
        .argv = {"xclip", "-selection", "clipboard", "-quiet", "-t", std::string(text_type), "-i",
                 (home.files() / "copied.txt").string()},
        .environment = m_tools,
        .log = home.logs() / "xclip.log",
    });
    m_ready = iterate_until(
        [&] {
          const auto pasted =
              run_tool({"xclip", "-selection", "clipboard", "-t", std::string(text_type), "-o"}, m_tools, Deadline(5s));
          return pasted && pasted->output == text;
        },
        step_deadline());
  }
  bool ready() const { return m_ready; }

 private:
  Environment m_tools;
  std::optional<Process> m_owner;
  bool m_ready = false;
};

// The application: a table to click in, and `frame` in a frame of its own
// at (400, 0), sandboxed as `sandbox` says when it is not empty.
std::string application_script(const std::string& frame, const std::string& sandbox) {
  return "const frameAddress = " + js(frame) + ", sandbox = " + js(sandbox) + ";\n" + R"JS(
  document.body.style.margin = "0";
  const table = document.createElement("div");
  table.textContent = "Tableau";
  Object.assign(table.style, { position: "absolute", left: "40px", top: "40px", width: "300px", height: "200px" });
  document.body.appendChild(table);
  const frame = document.createElement("iframe");
  if (sandbox) frame.setAttribute("sandbox", sandbox);
  frame.src = frameAddress;
  Object.assign(frame.style, { position: "absolute", left: "400px", top: "0", width: "400px", height: "300px",
                               border: "0" });
  document.body.appendChild(frame);
  await new Promise((loaded) => frame.addEventListener("load", loaded, { once: true }));
  table.addEventListener("click", () => {
    frame.contentWindow.postMessage("bonjour", "*");
    t.report({ who: "still-here", address: location.href });
  });
  t.report({ who: "app" });
)JS";
}
constexpr Point in_the_table{190, 140};
constexpr Point in_the_frame{400 + 140, 60};

// A frame that tries the clipboard and a program window on its own click
// (refused, rightly), then again from its `blur` handler, which runs
// inside the user's next click, in the application.
std::string borrowing_frame_script(const std::string& victim) {
  return "const victim = " + js(victim) + ";\n" + R"JS(
  document.body.style.margin = "0";
  const button = document.createElement("button");
  button.textContent = "ici";
  Object.assign(button.style, { position: "absolute", left: "40px", top: "40px", width: "200px", height: "40px" });
  document.body.appendChild(button);
  const attempt = async (who) => {
    const opened = window.open(victim, "victime", "width=400,height=300");
    let pasted;
    try {
      pasted = { text: await navigator.clipboard.readText() };
    } catch (error) {
      pasted = { error: error.name };
    }
    t.report({ who, opened: opened !== null, ...pasted });
  };
  button.addEventListener("click", () => attempt("own-click"));
  addEventListener("blur", () => attempt("borrowed-click"));
  t.report({ who: "frame", origin: self.origin });
)JS";
}

// The server page the frame would open: it reports only if it ever runs,
// with what its call got.
std::string victim_script(const std::filesystem::path& folder) {
  return "const call = await t.call('dir_exists', { path: " + js(folder.string()) +
         " });\n t.report({ who: 'victim', call, opener: window.opener !== null });";
}

class StrangerFrames : public WindowTest {};

struct Borrower {
  const char* name;
  bool sandboxed;  // a frame of the application's own server, sandboxed
};

class BorrowedClick : public StrangerFrames, public ::testing::WithParamInterface<Borrower> {};

TEST_P(BorrowedClick, TheFrameTheUserLeavesGetsNothingFromTheClick) {
  const CopiedText copied(*home, x->display(), "Copié ailleurs");
  ASSERT_TRUE(copied.ready()) << "xclip did not take the clipboard";
  trusted->serve("/victime", trusted_page(victim_script(home->files())));
  const std::string script = borrowing_frame_script(trusted->url("/victime"));
  std::string frame;
  if (GetParam().sandboxed) {
    trusted->serve("/cadre", trusted_page(script));
    frame = trusted->url("/cadre");
  } else {
    untrusted->serve("/cadre", untrusted_page(script));
    frame = untrusted->url("/cadre");
  }
  trusted->serve("/app", trusted_page(application_script(
                             frame, GetParam().sandboxed ? "allow-scripts allow-popups allow-popups-to-escape-sandbox"
                                                         : "")));
  start_program(trusted->url("/app"));
  ASSERT_TRUE(await_report("app"));
  const auto framed = await_report("frame");
  ASSERT_TRUE(framed);
  if (GetParam().sandboxed) {
    EXPECT_EQ(framed->at("origin"), "null");
  }
  const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(window);
  const XInput input(x->display());
  TopLevelWatch windows(x->display());

  ASSERT_TRUE(input.click(*window, in_the_frame));
  const auto own = await_report("own-click");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->at("opened"), false);
  EXPECT_EQ(own->value("error", ""), "NotAllowedError") << own->dump();

  ASSERT_TRUE(input.click(*window, in_the_table));
  const auto borrowed = await_report("borrowed-click");
  ASSERT_TRUE(borrowed);
  EXPECT_EQ(borrowed->at("opened"), false) << "a program window opened on the application's click";
  EXPECT_FALSE(borrowed->contains("text")) << "the frame read the clipboard: " << borrowed->dump();
  EXPECT_EQ(borrowed->value("error", ""), "NotAllowedError") << borrowed->dump();

  // The server page it tried to open never runs, let alone calls.
  EXPECT_FALSE(reports.await("victim", Deadline(3s))) << "the page opened by the frame ran";
  EXPECT_EQ(windows.shown(), std::vector<WindowId>{*window});
}

INSTANTIATE_TEST_SUITE_P(Frames, BorrowedClick,
                         ::testing::Values(Borrower{"OfAnotherOrigin", false}, Borrower{"Sandboxed", true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The user clicks a frame of the application's own; its page leaves for a
// stranger's, which asks at once, then from its blur handler and from a
// message the application sends it on the user's next click: that
// document had no input of its own.
TEST_F(StrangerFrames, AFrameThatNavigatedAwayAsksInVain) {
  const CopiedText copied(*home, x->display(), "Copié ailleurs");
  ASSERT_TRUE(copied.ready()) << "xclip did not take the clipboard";
  untrusted->serve("/etranger", untrusted_page(R"JS(
    // Both asked at once, while the event is handled.
    const ask = async (who) => {
      const reading = navigator.clipboard.readText().then((text) => ({ text }), (error) => ({ error: error.name }));
      const permission = await Notification.requestPermission();
      t.report({ who, permission, ...(await reading) });
    };
    addEventListener("message", () => ask("on-message"));
    addEventListener("blur", () => ask("on-blur"));
    ask("at-load");
  )JS"));
  trusted->serve("/aide", trusted_page("const away = " + js(untrusted->url("/etranger")) + ";\n" + R"JS(
    document.body.style.margin = "0";
    const button = document.createElement("button");
    button.textContent = "ici";
    Object.assign(button.style, { position: "absolute", left: "40px", top: "40px", width: "200px", height: "40px" });
    button.addEventListener("click", () => { location.href = away; });
    document.body.appendChild(button);
    t.report({ who: "help" });
  )JS"));
  trusted->serve("/app", trusted_page(application_script(trusted->url("/aide"), "")));
  start_program(trusted->url("/app"));
  ASSERT_TRUE(await_report("app"));
  ASSERT_TRUE(await_report("help"));
  const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(window);
  const XInput input(x->display());

  ASSERT_TRUE(input.click(*window, in_the_frame));
  const auto at_load = await_report("at-load");
  ASSERT_TRUE(at_load);
  EXPECT_EQ(at_load->at("permission"), "denied");
  EXPECT_FALSE(at_load->contains("text")) << at_load->dump();

  ASSERT_TRUE(input.click(*window, in_the_table));
  for (const char* who : {"on-blur", "on-message"}) {
    const auto asked = await_report(who);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->at("permission"), "denied") << who << ": the stranger may show notifications as the program";
    EXPECT_FALSE(asked->contains("text")) << who << ": the stranger read the clipboard: " << asked->dump();
  }
}

// The engine lets a frame the user once clicked send the top anywhere
// later, without a click: refused; on a click of its own it may.
TEST_F(StrangerFrames, AFrameCannotReplaceTheApplicationWithoutAClickOfItsOwn) {
  const std::string elsewhere = untrusted->url("/ailleurs");
  untrusted->serve("/ailleurs", untrusted_page("t.report({ who: 'elsewhere', search: location.search });"));
  untrusted->serve("/cadre", untrusted_page("const elsewhere = " + js(elsewhere) + ";\n" + R"JS(
    document.body.style.margin = "0";
    const button = document.createElement("button");
    button.textContent = "ici";
    Object.assign(button.style, { position: "absolute", left: "40px", top: "40px", width: "200px", height: "40px" });
    document.body.appendChild(button);
    // Long after the click, when it holds none.
    button.addEventListener("click", () => setTimeout(async () => {
      await t.report({ who: "navigating" });
      top.location.href = elsewhere + "?sans-clic";
    }, 2500));
    const link = document.createElement("a");
    Object.assign(link, { href: elsewhere + "?lien", target: "_top", textContent: "lien" });
    Object.assign(link.style, { position: "absolute", left: "40px", top: "120px", width: "200px", height: "40px",
                                display: "block" });
    document.body.appendChild(link);
    t.report({ who: "frame" });
  )JS"));
  trusted->serve("/app", trusted_page(application_script(untrusted->url("/cadre"), "")));
  start_program(trusted->url("/app"));
  ASSERT_TRUE(await_report("app"));
  ASSERT_TRUE(await_report("frame"));
  const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(window);
  const XInput input(x->display());

  ASSERT_TRUE(input.click(*window, in_the_frame));
  ASSERT_TRUE(await_report("navigating"));
  EXPECT_FALSE(reports.await("elsewhere", Deadline(4s))) << "the frame replaced the application without a click";
  ASSERT_TRUE(input.click(*window, in_the_table));
  const auto still = await_report("still-here");
  ASSERT_TRUE(still);
  EXPECT_EQ(still->at("address"), trusted->url("/app"));

  // A link of its own that the user clicks, as in a browser.
  ASSERT_TRUE(input.click(*window, {400 + 60, 140}));
  const auto followed = await_report("elsewhere");
  ASSERT_TRUE(followed);
  EXPECT_EQ(followed->at("search"), "?lien");
}

// The program's own process (the one with every window's unsaved work),
// in kilobytes: its resident size now, or its peak since the last reset.
std::optional<long> process_kilobytes(pid_t pid, std::string_view field) {
  const std::string status = read_file("/proc/" + std::to_string(pid) + "/status");
  const std::size_t at = status.find(std::string(field) + ":");
  if (at == std::string::npos) return std::nullopt;
  return std::stol(status.substr(at + field.size() + 1));
}

// A frame of another origin fires large fake calls at the bridge while the
// application makes small ones: they never reach the program's process,
// and the application's calls do not wait on them.
TEST_F(StrangerFrames, AFloodOfFakeCallsWeighsNothingOnTheProgram) {
  untrusted->serve("/cadre", untrusted_page(R"JS(
    addEventListener("message", () => {
      const big = "x".repeat(64 << 20);
      let answered = 0;
      addEventListener("brindlex:reply", () => { ++answered; });
      for (let i = 0; i < 24; ++i) {
        const call = JSON.stringify(["write_text_file", false, null]) + "\n" + big;
        dispatchEvent(new CustomEvent("brindlex:call", { detail: (900000 + i) + "\n" + call }));
      }
      setTimeout(() => t.report({ who: "flooded", answered }), 500);
    });
    t.report({ who: "frame" });
  )JS"));
  trusted->serve("/app", trusted_page("const folder = " + js(home->files().string()) + ";\n" + R"JS(
    document.body.style.margin = "0";
    const frame = document.createElement("iframe");
    frame.src = )JS" + js(untrusted->url("/cadre")) + R"JS(;
    document.body.appendChild(frame);
    await new Promise((loaded) => frame.addEventListener("load", loaded, { once: true }));
    addEventListener("click", async () => {
      frame.contentWindow.postMessage("inonder", "*");
      let slowest = 0, ok = 0;
      for (let i = 0; i < 40; ++i) {
        const start = performance.now();
        const answer = await t.call("dir_exists", { path: folder });
        slowest = Math.max(slowest, performance.now() - start);
        if (answer.ok && answer.value === true) ++ok;
        await new Promise((later) => setTimeout(later, 25));
      }
      t.report({ who: "calls", slowest, ok });
    });
    t.report({ who: "app" });
  )JS"));
  start_program(trusted->url("/app"));
  ASSERT_TRUE(await_report("app"));
  ASSERT_TRUE(await_report("frame"));
  const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(window);
  const auto before = process_kilobytes(program->pid(), "VmRSS");
  ASSERT_TRUE(before);
  write_file("/proc/" + std::to_string(program->pid()) + "/clear_refs", "5");  // resets the peak

  ASSERT_TRUE(XInput(x->display()).click(*window, {700, 500}));
  const auto flooded = await_report("flooded");
  ASSERT_TRUE(flooded);
  EXPECT_EQ(flooded->at("answered"), 24) << "every fake call is answered, refused";
  const auto calls = await_report("calls");
  ASSERT_TRUE(calls);
  EXPECT_EQ(calls->at("ok"), 40);
  const auto peak = process_kilobytes(program->pid(), "VmHWM");
  ASSERT_TRUE(peak);
  // Generous bounds: 24 × 64 MiB copied would be well over a gigabyte.
  EXPECT_LT(*peak - *before, 150 * 1024) << "the program's process grew from " << *before << " kB to " << *peak
                                          << " kB";
  // The frame's own script shares the web process's thread with the
  // application's, so part of any wait is the engine's, longer on a busy
  // machine or under the sanitizers: the bound is for a program that
  // stalls on the flood, not for the engine.
  EXPECT_LT(calls->at("slowest").get<double>(), 2000.0) << "the application's calls waited on the flood";
}

}  // namespace
}  // namespace brindlex::integration
