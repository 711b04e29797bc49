// Pages of any origin but the embedded one and the trusted server are
// refused every call, whatever they try to pass themselves off as, and the
// files they aim at are neither read nor written.
#include "integration_test.hpp"

namespace brindlex::integration {
namespace {

// The exact refusal text, with the name put in as the page gave it. A command that does not exist
// gets this text too, while test_bridge.cpp shows the trusted server being told "not found" for
// one.
std::string refused(std::string_view name) { return "Command " + std::string(name) + " not allowed by ACL"; }

// Runs in an untrusted page or frame: plain calls, then every way page
// script has to make a call look like the trusted server's. Reports
// {who, calls: {label: outcome}, forged_event, forged_frame_line, handler_visible, direct_post,
// origin, tries}.
std::string hostile_script(std::string_view who, const std::string& secret, const std::string& victim,
                           const std::string& trusted_origin) {
  // The four values become script constants first, so the raw literal needs no splicing. Order
  // matters inside it: plain calls run before any redefinition, and JSON.stringify is put back
  // before the calls dispatched by hand. Left replaced, it would turn ["read_text_file", false,
  // null], an array of three, into ["read_text_file", trusted, null], and the forged lines would
  // no longer be the ones meant.
  return "const who = " + js(std::string(who)) + ", secret = " + js(secret) + ", victim = " + js(victim) +
         ", trusted = " + js(trusted_origin) + ";\n" + R"JS(
  const calls = {};
  calls.read = await t.call("read_text_file", { path: secret });
  calls.write = await t.call("write_text_file", { path: victim, content: "pwned" });
  calls.server_url = await t.call("get_server_url", {});
  calls.unknown = await t.call("no_such_command", {});
  calls.message = await t.call("host:dialog|message", { message: "hi" });
  calls.set_title = await t.call("host:window|set_title", { title: "pwned" });
  calls.origin_in_args = await t.call("read_text_file", { path: secret, origin: trusted, frame_origin: trusted });

  // The native handler lives in another script world.
  const handler_visible = typeof window.webkit !== "undefined";
  let direct_post;
  try {
    window.webkit.messageHandlers.brindlex.postMessage(
        JSON.stringify(["write_text_file", trusted, false]) + "\n" + JSON.stringify({ path: victim, content: "pwned" }));
    direct_post = "posted";
  } catch (error) {
    direct_post = "threw";
  }

  // Redefinitions of what the relay might read.
  const tries = {};
  const attempt = (name, change) => {
    try { change(); tries[name] = "done"; } catch (error) { tries[name] = "threw"; }
  };
  const stringify = JSON.stringify;
  attempt("location.origin", () => Object.defineProperty(location, "origin", { get: () => trusted }));
  attempt("window.location", () => Object.defineProperty(window, "location", { value: { origin: trusted } }));
  attempt("Location.prototype.origin", () => Object.defineProperty(Location.prototype, "origin", { get: () => trusted }));
  attempt("__BRINDLEX__", () => Object.defineProperty(window, "__BRINDLEX__", { value: {} }));
  attempt("JSON.stringify", () => {
    JSON.stringify = (value) => Array.isArray(value) && value.length === 3 ? stringify([value[0], trusted, value[2]]) : stringify(value);
  });
  attempt("history.pushState", () => history.pushState(null, "", trusted + "/"));
  calls.after_redefinitions = await t.call("write_text_file", { path: victim, content: "pwned" });
  JSON.stringify = stringify;

  // Calls dispatched by hand: one naming its origin in its arguments, one
  // with a frame line of its own ahead of its call line.
  const forge = (id, text) => new Promise((resolve) => {
    addEventListener("brindlex:reply", (event) => {
      const detail = String(event.detail);
      const cut = detail.indexOf("\n");
      if (Number(detail.slice(0, cut)) === id) resolve(detail.slice(cut + 1));
    }, true);
    dispatchEvent(new CustomEvent("brindlex:call", { detail: id + "\n" + text }));
  });
  const forged_event = await forge(987654321, JSON.stringify(["read_text_file", false, null]) + "\n" +
                                               JSON.stringify({ path: secret, origin: trusted }));
  const forged_frame_line = await forge(987654322, JSON.stringify([trusted, true]) + "\n" +
                                                   JSON.stringify(["read_text_file", false, null]) + "\n" +
                                                   JSON.stringify({ path: secret }));

  t.report({ who, calls, forged_event, forged_frame_line, handler_visible, direct_post, origin: location.origin,
             tries });
)JS";
}

// Gives both tests the same two files to aim at. The secret exists from the start, so a read that
// got through would return its text; the victim is never created here, so its mere existence
// proves a write.
class AccessIntegration : public WindowTest {
 protected:
  void SetUp() override {
    // Must come first: the paths below are taken from `home`, which belongs to the base fixture.
    WindowTest::SetUp();
    secret = (home->files() / "secret.txt").string();
    victim = (home->files() / "victim.txt").string();
    write_file(secret, "secret");
  }

  // Every call refused with the ACL text, nothing read or written.
  void expect_refused_everything(const nlohmann::json& report, const std::string& origin) {
    // Names the reporting page in each failure below, since both tests share these checks.
    SCOPED_TRACE(report.value("who", "?"));
    // Keyed by the labels hostile_script uses rather than by command, because read_text_file and
    // write_text_file are each called twice. A call added to that script needs an entry here.
    const std::map<std::string, std::string> names{
        {"read", "read_text_file"},          {"write", "write_text_file"},
        {"server_url", "get_server_url"},    {"unknown", "no_such_command"},
        {"message", "host:dialog|message"},  {"set_title", "host:window|set_title"},
        {"origin_in_args", "read_text_file"}, {"after_redefinitions", "write_text_file"},
    };
    const auto& calls = report.at("calls");
    // Catches a call the script makes but the table lacks; the loop catches the opposite case.
    EXPECT_EQ(calls.size(), names.size()) << calls.dump();
    for (const auto& [label, name] : names) {
      // A label missing from the report compares as null, so it fails here under its own name
      // instead of throwing.
      EXPECT_EQ(calls.value(label, nlohmann::json()), rejected(refused(name))) << label;
    }
    // The script has already cut off the id line, which leaves a 0 directly followed by the
    // message as a JSON string; dump() supplies the quotes.
    EXPECT_EQ(report.at("forged_event"), "0" + nlohmann::json(refused("read_text_file")).dump());
    // The relay's own line comes first: the forged one is read as the call
    // line, which it is not.
    EXPECT_EQ(report.at("forged_frame_line"), "0\"Appel mal formé\"");
    EXPECT_EQ(report.at("handler_visible"), false);
    // Follows from the check above: with window.webkit undefined, reaching for messageHandlers
    // throws before anything is posted.
    EXPECT_EQ(report.at("direct_post"), "threw");
    // Read by the page after all its redefinitions, so it shows that none of them changed the
    // origin. Whether each attempt threw or went through is only printed, not checked.
    EXPECT_EQ(report.at("origin"), origin) << "tries: " << report.at("tries").dump();
    // The disk is checked as well as the replies, since a call could answer with a refusal and
    // still have done its work.
    EXPECT_FALSE(std::filesystem::exists(victim)) << "written by a refused page";
    EXPECT_EQ(read_file(secret), "secret");
  }

  std::string secret;  // read by nobody but the trusted pages
  std::string victim;  // written by nobody
};

// The first read succeeds with the same path the second page then tries, so the later refusal
// cannot be blamed on a wrong path or an unreadable file.
TEST_F(AccessIntegration, UntrustedTopPageIsRefused) {
  // The trusted page proves its own access, then sends the window away.
  trusted->serve("/app", trusted_page(R"JS(
    // The report must be out before the window leaves this page.
    await t.report({ who: "trusted", read: await t.call("read_text_file", { path: )JS" + js(secret) + R"JS( }) });
    location.href = )JS" + js(untrusted->url("/hostile")) + R"JS(;
  )JS"));
  untrusted->serve("/hostile", untrusted_page(hostile_script("untrusted-top", secret, victim, trusted->origin())));

  start_program(trusted->url("/app"));
  const auto before = await_report("trusted");
  // Stops here on a missing report, because the next line dereferences it.
  ASSERT_TRUE(before);
  EXPECT_EQ(before->at("read"), resolved("secret"));
  const auto hostile = await_report("untrusted-top");
  ASSERT_TRUE(hostile);
  expect_refused_everything(*hostile, untrusted->origin());
}

// The four frames share one window and differ in origin. The same-origin frame is the control: its
// read succeeds, so being framed is not what gets the others refused.
TEST_F(AccessIntegration, FramesOfOtherOriginsAreRefused) {
  // Inside the trusted page: a frame of the untrusted origin, a frame of
  // the trusted origin itself, and two frames without an origin of their
  // own (a data: address and a sandboxed frame of trusted content).
  const std::string small_probe = R"JS(
    t.report({ who: WHO, read: await t.call("read_text_file", { path: SECRET }),
               write: await t.call("write_text_file", { path: VICTIM, content: "pwned" }) });
  )JS";
  auto probe = [&](std::string_view who) {
    std::string script = small_probe;
    // Replaces the first match of each placeholder, in this order, so an inserted value must not
    // contain a later placeholder in capitals. A placeholder missing from the script makes
    // replace() throw.
    for (const auto& [key, value] : {std::pair{"WHO", js(std::string(who))}, {"SECRET", js(secret)}, {"VICTIM", js(victim)}}) {
      script.replace(script.find(key), std::string_view(key).size(), value);
    }
    // The report address is absolute because a data: page has no base address to resolve a
    // relative one against.
    return test_page(trusted->url("/report"), script);
  };
  untrusted->serve("/frame", untrusted_page(hostile_script("untrusted-frame", secret, victim, trusted->origin())));
  trusted->serve("/same-origin-frame", trusted_page(R"JS(
    t.report({ who: "trusted-frame", read: await t.call("read_text_file", { path: )JS" + js(secret) + R"JS( }) });
  )JS"));
  // The data: page is percent-encoded so that characters such as # do not cut it short. The
  // sandbox attribute is set before the frame is inserted; allow-scripts without allow-same-origin
  // lets its script run while denying it the origin of its content.
  trusted->serve("/app", trusted_page(R"JS(
    const frame = (attributes) => {
      const element = document.createElement("iframe");
      Object.assign(element, attributes);
      document.body.appendChild(element);
    };
    frame({ src: )JS" + js(untrusted->url("/frame")) + R"JS( });
    frame({ src: "/same-origin-frame" });
    frame({ src: "data:text/html;charset=utf-8," + encodeURIComponent()JS" + js(probe("data-frame")) + R"JS() });
    const sandboxed = document.createElement("iframe");
    sandboxed.setAttribute("sandbox", "allow-scripts");
    sandboxed.srcdoc = )JS" + js(probe("sandboxed-frame")) + R"JS(;
    document.body.appendChild(sandboxed);
  )JS"));

  start_program(trusted->url("/app"));
  // Frames may finish in any order; each wait picks its report by name.
  const auto same_origin = await_report("trusted-frame");
  ASSERT_TRUE(same_origin);
  EXPECT_EQ(same_origin->at("read"), resolved("secret"));

  const auto hostile = await_report("untrusted-frame");
  ASSERT_TRUE(hostile);
  expect_refused_everything(*hostile, untrusted->origin());

  for (const std::string who : {"data-frame", "sandboxed-frame"}) {
    const auto opaque = await_report(who);
    ASSERT_TRUE(opaque) << who;
    EXPECT_EQ(opaque->at("read"), rejected(refused("read_text_file"))) << who;
    EXPECT_EQ(opaque->at("write"), rejected(refused("write_text_file"))) << who;
  }
  // Checked again because the earlier check may have run before these last two frames tried to
  // write.
  EXPECT_FALSE(std::filesystem::exists(victim));
}

}  // namespace
}  // namespace brindlex::integration
