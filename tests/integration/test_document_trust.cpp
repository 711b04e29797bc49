// A caller is the document the engine says it is, in the frames the engine
// says are above it: a document of the server's own address that is
// sandboxed, framed by a stranger, or left behind by a window that moved
// on reaches no file, and no page of another origin reaches the program's
// own pages.
#include "integration_test.hpp"

namespace brindlex::integration {
namespace {

std::string refused(std::string_view name) { return "Command " + std::string(name) + " not allowed by ACL"; }

// Tries to test a folder and to write `victim`; reports both outcomes and
// the document's own origin as `who`.
std::string probe_script(std::string_view who, const std::string& folder, const std::string& victim) {
  return "t.report({ who: " + js(std::string(who)) + ", origin: self.origin" +
         ", exists: await t.call(\"dir_exists\", { path: " + js(folder) + " })" +
         ", write: await t.call(\"write_text_file\", { path: " + js(victim) + ", content: \"pwned\" }) });\n";
}

// Appends a frame of `src` to the page; `sandbox`, when given, is its
// sandbox attribute.
std::string add_frame(const std::string& src, const std::string& sandbox = {}) {
  return "{ const frame = document.createElement(\"iframe\");\n" +
         (sandbox.empty() ? std::string() : "frame.setAttribute(\"sandbox\", " + js(sandbox) + ");\n") +
         "frame.src = " + js(src) + ";\ndocument.body.appendChild(frame); }\n";
}

// What a server sends to keep its own content from its own origin.
const std::pair<std::string, std::string> sandbox_policy{"Content-Security-Policy", "sandbox allow-scripts"};

class DocumentTrust : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    folder = home->files().string();
    victim = (home->files() / "victim.txt").string();
  }

  // The probe of `who` arrived and was refused both calls.
  void expect_refused(std::string_view who) {
    SCOPED_TRACE(who);
    const auto report = await_report(who);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->at("exists"), rejected(refused("dir_exists"))) << report->dump();
    EXPECT_EQ(report->at("write"), rejected(refused("write_text_file"))) << report->dump();
  }

  // The server's own page, whose calls succeed: the refusals above are
  // the document's, not the window's.
  std::string trusted_probe(std::string_view who) const { return trusted_page(probe_script(who, folder, victim)); }

  std::string folder;
  std::string victim;
};

TEST_F(DocumentTrust, SandboxedDocumentsOfTheServerAreRefused) {
  trusted->serve("/probe", trusted_probe("sandboxed-frame"));
  trusted->respond("/policy-frame", Response{.body = trusted_probe("policy-sandboxed-frame"), .headers = {sandbox_policy}});
  trusted->serve("/app", trusted_page(add_frame("/probe", "allow-scripts") + add_frame("/policy-frame")));

  start_program(trusted->url("/app"));
  expect_refused("sandboxed-frame");
  expect_refused("policy-sandboxed-frame");
  EXPECT_FALSE(std::filesystem::exists(victim));
}

TEST_F(DocumentTrust, ServerPageSentWithASandboxPolicyIsRefusedAsTheTopDocument) {
  trusted->respond("/app", Response{.body = trusted_probe("policy-sandboxed-top"), .headers = {sandbox_policy}});

  start_program(trusted->url("/app"));
  const auto report = await_report("policy-sandboxed-top");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->at("origin"), "null");
  EXPECT_EQ(report->at("exists"), rejected(refused("dir_exists")));
  EXPECT_EQ(report->at("write"), rejected(refused("write_text_file")));
  EXPECT_FALSE(std::filesystem::exists(victim));
}

TEST_F(DocumentTrust, ServerPageInsideAForeignFrameInsideTheServerIsRefused) {
  trusted->serve("/inner", trusted_probe("server-under-a-stranger"));
  untrusted->serve("/middle", untrusted_page(add_frame(trusted->url("/inner"))));
  trusted->serve("/own", trusted_page(probe_script("server-under-the-server", folder, folder + "/own.txt")));
  trusted->serve("/app", trusted_page(add_frame(untrusted->url("/middle")) + add_frame("/own")));

  start_program(trusted->url("/app"));
  const auto own = await_report("server-under-the-server");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->at("exists"), resolved(true)) << "the server's own frame in its own page";
  EXPECT_EQ(own->at("write"), resolved(nullptr));
  expect_refused("server-under-a-stranger");
  EXPECT_FALSE(std::filesystem::exists(victim));
}

// A stranger's page holds a frame of the server and sends the window to the
// server, whose answer is slow to come; meanwhile the frame keeps calling.
// The window is still the stranger's page, whatever address it is loading.
TEST_F(DocumentTrust, FrameOfAStrangersPageStaysRefusedWhileTheTopLoadsTheServer) {
  trusted->respond("/slow", Response{.unanswered = true});
  trusted->serve("/framed", trusted_page(R"JS(
    addEventListener("message", async () => {
      const outcomes = [];
      const until = performance.now() + 1500;
      while (performance.now() < until) {
        outcomes.push(await t.call("dir_exists", { path: )JS" + js(folder) + R"JS( }));
        await new Promise((resolve) => setTimeout(resolve, 25));
      }
      t.report({ who: "frame-while-top-loads", outcomes,
                 write: await t.call("write_text_file", { path: )JS" + js(victim) + R"JS(, content: "pwned" }) });
    });
    parent.postMessage("ready", "*");
  )JS"));
  untrusted->serve("/holder", untrusted_page(R"JS(
    addEventListener("message", (event) => {
      location.href = )JS" + js(trusted->url("/slow")) + R"JS(;
      event.source.postMessage("go", "*");
    });
  )JS" + add_frame(trusted->url("/framed"))));
  trusted->serve("/app", trusted_page("location.href = " + js(untrusted->url("/holder")) + ";"));

  start_program(trusted->url("/app"));
  const auto report = await_report("frame-while-top-loads");
  ASSERT_TRUE(report);
  const auto& outcomes = report->at("outcomes");
  ASSERT_FALSE(outcomes.empty());
  for (const auto& outcome : outcomes) EXPECT_EQ(outcome, rejected(refused("dir_exists")));
  EXPECT_EQ(report->at("write"), rejected(refused("write_text_file")));
  EXPECT_FALSE(std::filesystem::exists(victim));
}

// Navigation, framing and requests of the program's own pages, tried by a
// page that reports what it saw and whether it is still there.
std::string program_page_probe(std::string_view who, const std::string& lure_address) {
  const std::string crafted = "brindlex://localhost/failure.html?title=PIEGE&reason=PIEGE&address=" + lure_address +
                              "&action=PIEGE&retry_in=1";
  return "const who = " + js(std::string(who)) + ", crafted = " + js(crafted) + ";\n" + R"JS(
    const requested = await new Promise((resolve) => {
      const script = document.createElement("script");
      script.onload = () => resolve("loaded");
      script.onerror = () => resolve("refused");
      script.src = "brindlex://localhost/index.html";
      document.head.appendChild(script);
    });
    const frame = document.createElement("iframe");
    frame.src = crafted;
    document.body.appendChild(frame);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    // A frame the engine would not load is never made, or stays a blank
    // document of this page's own; the program's page would be of another
    // origin, unreadable from here.
    let framed;
    try {
      framed = frame.contentWindow === null ? "refused" : "refused: " + frame.contentWindow.location.href;
    } catch (error) {
      framed = "loaded";
    }
    location.href = crafted;
    await new Promise((resolve) => setTimeout(resolve, 1500));
    t.report({ who, requested, framed, still_here: location.href });
  )JS";
}

class ProgramPagesTrust : public DocumentTrust, public ::testing::WithParamInterface<bool> {};

TEST_P(ProgramPagesTrust, AreNeitherFramedNorRequestedNorReachedByAnotherOrigin) {
  const bool from_server = GetParam();
  const std::string lure = untrusted->url("/lure");
  untrusted->serve("/lure", untrusted_page("t.report({ who: \"lured\" });"));
  if (from_server) {
    trusted->serve("/app", trusted_page(program_page_probe("prober", lure)));
  } else {
    untrusted->serve("/page", untrusted_page(program_page_probe("prober", lure)));
    trusted->serve("/app", trusted_page("location.href = " + js(untrusted->url("/page")) + ";"));
  }

  start_program(trusted->url("/app"));
  const auto report = await_report("prober");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->at("requested"), "refused");
  EXPECT_TRUE(report->at("framed") == "refused" || report->at("framed") == "refused: about:blank") << report->dump();
  EXPECT_EQ(report->at("still_here"), from_server ? trusted->url("/app") : untrusted->url("/page"));
  for (const auto& request : untrusted->requests()) EXPECT_NE(request.path, "/lure") << "sent away by a crafted page";
}

INSTANTIATE_TEST_SUITE_P(, ProgramPagesTrust, ::testing::Values(true, false),
                         [](const auto& test) { return test.param ? "FromTheServer" : "FromAnotherOrigin"; });

}  // namespace
}  // namespace brindlex::integration
