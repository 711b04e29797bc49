// What pages may ask of the host's dialogs and link hand-off, the link
// interceptor under real clicks, and what alert() and confirm() do for the
// page. Hand-offs go to a recording program set up as the desktop's
// default handler, never to a real browser or mail program.
#include "harness/desktop_handlers.hpp"
#include "harness/x_input.hpp"
#include "integration_test.hpp"

namespace brindlex::integration {
namespace {

std::string refused(std::string_view name) { return "Command " + std::string(name) + " not allowed by ACL"; }

// A page script that makes its calls, waits until its report has arrived
// (leaving the page would cancel it), then goes to `address`.
std::string calls_then_leave(const std::vector<CallCase>& cases, std::string_view who, const std::string& address) {
  std::string script = call_cases_script(cases, who);
  script.insert(script.rfind("t.report("), "await ");
  return script + "location.href = " + js(address) + ";\n";
}

class LinksAndDialogsIntegration : public WindowTest {
 protected:
  // The recorder as the default handler of every scheme the hand-off
  // accepts, checked with GIO itself before any program may open one.
  void hand_off_to_recorder() {
    handler = std::make_unique<RecordingHandler>(*home, std::vector<std::string>{"http", "https", "mailto", "tel"});
    for (const auto* scheme : {"http", "https", "mailto", "tel"}) {
      ASSERT_EQ(RecordingHandler::default_handler(scheme, program_env(std::nullopt)), RecordingHandler::desktop_id)
          << scheme;
    }
  }

  std::unique_ptr<RecordingHandler> handler;
};

TEST_F(LinksAndDialogsIntegration, HostOperationsFollowTheGrants) {
  ASSERT_NO_FATAL_FAILURE(hand_off_to_recorder());
  const std::string open_url = "host:opener|open_url";

  // An embedded page: the whole grant table, but nothing outside it.
  const std::vector<CallCase> embedded_cases{
      {"host:dialog|message", "{ message: 'Bonjour' }", resolved(nullptr)},
      {"host:window|set_title", "{ title: 'x' }", rejected(refused("host:window|set_title"))},
      {"ouvrir_classeur", "{}", rejected("Command ouvrir_classeur not found")},
      {open_url, "{ url: 'file:///etc/passwd' }", rejected("Not allowed to open url file:///etc/passwd")},
      {open_url, "{ url: 'ftp://x' }", rejected("Not allowed to open url ftp://x")},
      {open_url, "{ url: 'javascript:alert(1)' }", rejected("Not allowed to open url javascript:alert(1)")},
      {open_url, "{ url: 'https://example.invalid/embarque' }", resolved(nullptr)},
  };
  serve_embedded_script(call_cases_script(embedded_cases, "embedded"));
  start_program(untrusted->url("/never-loaded"), test_pages_program());
  const auto embedded = await_report("embedded");
  ASSERT_TRUE(embedded);
  expect_outcomes(embedded_cases, *embedded);
  EXPECT_TRUE(handler->await("https://example.invalid/embarque", step_deadline()));

  // The trusted server's page: the two grants that alert() and the link
  // interceptor need, and the address scope.
  const std::vector<CallCase> trusted_cases{
      {"host:dialog|message", "{ message: 'Bonjour' }", resolved(nullptr)},
      {"host:window|set_title", "{ title: 'x' }", rejected(refused("host:window|set_title"))},
      {"host:app|name", "{}", rejected(refused("host:app|name"))},
      {open_url, "{ url: 'ftp://x' }", rejected("Not allowed to open url ftp://x")},
      {open_url, "{ url: 'mailto:equipe@example.invalid' }", resolved(nullptr)},
  };
  // Another origin: nothing at all.
  const std::vector<CallCase> untrusted_cases{
      {"host:dialog|message", "{ message: 'Bonjour' }", rejected(refused("host:dialog|message"))},
      {"host:window|set_title", "{ title: 'x' }", rejected(refused("host:window|set_title"))},
      {open_url, "{ url: 'https://example.invalid/autre' }", rejected(refused(open_url))},
  };
  trusted->serve("/app", trusted_page(calls_then_leave(trusted_cases, "trusted", untrusted->url("/other"))));
  untrusted->serve("/other", untrusted_page(call_cases_script(untrusted_cases, "untrusted")));
  start_program(trusted->url("/app"));
  const auto trusted_report = await_report("trusted");
  ASSERT_TRUE(trusted_report);
  expect_outcomes(trusted_cases, *trusted_report);
  const auto untrusted_report = await_report("untrusted");
  ASSERT_TRUE(untrusted_report);
  expect_outcomes(untrusted_cases, *untrusted_report);
  EXPECT_TRUE(handler->await("mailto:equipe@example.invalid", step_deadline()));
  EXPECT_EQ(handler->addresses(),
            (std::vector<std::string>{"https://example.invalid/embarque", "mailto:equipe@example.invalid"}));
}

// One link of the test page: where it points, and how it is clicked.
struct LinkClick {
  std::string id;
  std::string href;
  std::string target;
  int button = 1;  // X buttons: 1 primary, 2 middle
  std::vector<std::string> modifiers{};
};

// The page lays its links out at fixed places, reports them, and reports
// every click and auxclick that reaches its own listener (added after the
// interceptor's, so it sees whether the interceptor cancelled the click).
// Clicks are reported with a beacon, which outlives the page when the
// click takes the window elsewhere.
std::string links_script(const std::vector<LinkClick>& links, const std::string& report_url) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& link : links) list.push_back({link.id, link.href, link.target});
  return "const links = " + js(list) + ", reportUrl = " + js(report_url) + ";\n" + R"JS(
  const page = String(Math.random());
  document.body.style.margin = "0";
  links.forEach(([id, href, target], index) => {
    const a = document.createElement("a");
    Object.assign(a, { id, href, textContent: id });
    if (target) a.target = target;
    Object.assign(a.style, { position: "absolute", display: "block", left: "40px", top: 40 + index * 60 + "px",
                             width: "400px", height: "40px", lineHeight: "40px" });
    document.body.appendChild(a);
  });
  const seen = (event) => {
    const a = event.target.closest("a");
    navigator.sendBeacon(reportUrl, JSON.stringify({
        who: "click-" + (a ? a.id : "elsewhere"), page, type: event.type, button: event.button,
        prevented: event.defaultPrevented, alt: event.altKey, ctrl: event.ctrlKey, shift: event.shiftKey }));
  };
  addEventListener("click", seen);
  addEventListener("auxclick", seen);
  const places = {};
  for (const [id] of links) {
    const box = document.getElementById(id).getBoundingClientRect();
    places[id] = { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
  }
  t.report({ who: "links", page, places });
)JS";
}

TEST_F(LinksAndDialogsIntegration, LinkInterceptorHandsOverOnlyQualifyingClicks) {
  ASSERT_NO_FATAL_FAILURE(hand_off_to_recorder());
  const std::vector<LinkClick> links{
      {"alt", "https://example.invalid/alt", "_blank", 1, {"alt"}},
      {"middle", "https://example.invalid/milieu", "_blank", 2},
      {"file", "file:///etc/hostname", "_blank"},
      {"blank", "https://example.invalid/onglet", "_blank"},
      {"mail", "mailto:equipe@example.invalid", "", 1, {"ctrl"}},
      {"tel", "tel:+33100000000", "", 1, {"shift"}},
      {"plain", trusted->url("/landed"), ""},
  };
  trusted->serve("/links", trusted_page(links_script(links, trusted->url("/report"))));
  trusted->serve("/landed", trusted_page("t.report({ who: 'landed', href: location.href });"));
  start_program(trusted->url("/links"));
  const auto layout = await_report("links");
  ASSERT_TRUE(layout);
  const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(window);
  const XInput input(x->display());

  const auto click = [&](const LinkClick& link) -> std::optional<nlohmann::json> {
    const auto& place = layout->at("places").at(link.id);
    if (!input.click(*window, {place.at("x").get<int>(), place.at("y").get<int>()}, link.button, link.modifiers)) {
      ADD_FAILURE() << "xdotool could not click " << link.id;
      return std::nullopt;
    }
    auto seen = await_report("click-" + link.id);
    if (seen) {
      EXPECT_EQ(seen->at("page"), layout->at("page")) << link.id << ": the window navigated";
    }
    return seen;
  };
  const auto& [alt, middle, file, blank, mail, tel, plain] =
      std::tie(links[0], links[1], links[2], links[3], links[4], links[5], links[6]);

  // Left to the web view: Alt held, the middle button, a scheme outside
  // the four.
  const auto alt_seen = click(alt);
  ASSERT_TRUE(alt_seen);
  EXPECT_EQ(alt_seen->at("type"), "click");
  EXPECT_EQ(alt_seen->at("alt"), true);
  EXPECT_EQ(alt_seen->at("prevented"), false);
  const auto middle_seen = click(middle);
  ASSERT_TRUE(middle_seen);
  EXPECT_EQ(middle_seen->at("type"), "auxclick");
  EXPECT_EQ(middle_seen->at("button"), 1);
  EXPECT_EQ(middle_seen->at("prevented"), false);
  const auto file_seen = click(file);
  ASSERT_TRUE(file_seen);
  EXPECT_EQ(file_seen->at("prevented"), false);

  // A new-window target with the primary button: cancelled and handed
  // over. Its hand-off also marks the end of the three above: none of them
  // was handed over before it.
  const auto blank_seen = click(blank);
  ASSERT_TRUE(blank_seen);
  EXPECT_EQ(blank_seen->at("prevented"), true);
  ASSERT_TRUE(handler->await(blank.href, step_deadline()));
  EXPECT_EQ(handler->addresses(), std::vector<std::string>{blank.href});

  // Ctrl or Shift held instead of a new-window target.
  const auto mail_seen = click(mail);
  ASSERT_TRUE(mail_seen);
  EXPECT_EQ(mail_seen->at("ctrl"), true);
  EXPECT_EQ(mail_seen->at("prevented"), true);
  EXPECT_TRUE(handler->await(mail.href, step_deadline()));
  const auto tel_seen = click(tel);
  ASSERT_TRUE(tel_seen);
  EXPECT_EQ(tel_seen->at("shift"), true);
  EXPECT_EQ(tel_seen->at("prevented"), true);
  EXPECT_TRUE(handler->await(tel.href, step_deadline()));

  // A plain click: the web view follows the link itself.
  const auto plain_seen = click(plain);
  ASSERT_TRUE(plain_seen);
  EXPECT_EQ(plain_seen->at("prevented"), false);
  const auto landed = await_report("landed");
  ASSERT_TRUE(landed);
  EXPECT_EQ(landed->at("href"), plain.href);
  EXPECT_EQ(handler->addresses(), (std::vector<std::string>{blank.href, mail.href, tel.href}));
}

// A plain mailto: link, and the page sending itself to one on a click,
// go to the desktop's mail handler; an address of a scheme nothing can
// show is not followed. The application's document stays throughout.
TEST_F(LinksAndDialogsIntegration, MailAddressesLeaveTheApplicationWhereItIs) {
  ASSERT_NO_FATAL_FAILURE(hand_off_to_recorder());
  const std::vector<LinkClick> links{
      {"mail", "mailto:equipe@example.invalid", ""},
      {"script-mail", "#courriel", ""},
      {"unknown", "foo:bar", ""},
      {"check", "#fin", ""},
  };
  const std::string by_script = "mailto:script@example.invalid";
  trusted->serve("/links", trusted_page(links_script(links, trusted->url("/report")) + R"JS(
    document.getElementById("script-mail").addEventListener("click", (event) => {
      event.preventDefault();
      location.href = )JS" + js(by_script) + R"JS(;
    });
  )JS"));
  start_program(trusted->url("/links"));
  const auto layout = await_report("links");
  ASSERT_TRUE(layout);
  const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(window);
  const XInput input(x->display());
  // Each click is reported by the document that got it: the first one's.
  const auto click = [&](const LinkClick& link) {
    const auto& place = layout->at("places").at(link.id);
    ASSERT_TRUE(input.click(*window, {place.at("x").get<int>(), place.at("y").get<int>()})) << link.id;
    const auto seen = await_report("click-" + link.id);
    ASSERT_TRUE(seen) << link.id;
    EXPECT_EQ(seen->at("page"), layout->at("page")) << link.id << ": the window left the application";
  };

  ASSERT_NO_FATAL_FAILURE(click(links[0]));
  EXPECT_TRUE(handler->await(links[0].href, step_deadline()));
  ASSERT_NO_FATAL_FAILURE(click(links[1]));
  EXPECT_TRUE(handler->await(by_script, step_deadline()));
  ASSERT_NO_FATAL_FAILURE(click(links[2]));
  // Time for a departure, had there been one.
  iterate_until([] { return false; }, Deadline(std::chrono::milliseconds(500)));
  ASSERT_NO_FATAL_FAILURE(click(links[3]));
  EXPECT_EQ(handler->addresses(), (std::vector<std::string>{links[0].href, by_script}));
}

TEST_F(LinksAndDialogsIntegration, AlertReturnsAtOnceAndConfirmReturnsTheAnswer) {
  TopLevelWatch watch(x->display());
  trusted->serve("/app", trusted_page(R"JS(
    let returned = false;
    alert("Bonjour de la page");
    returned = true;
    t.report({ who: "alert", returned });

    // Not a button: a repeated Return must not click it again.
    const button = document.createElement("div");
    Object.assign(button, { textContent: "Supprimer" });
    Object.assign(button.style, { position: "absolute", left: "40px", top: "600px", width: "200px", height: "40px" });
    document.body.appendChild(button);
    let count = 0;
    button.addEventListener("click", () => {
      const answer = confirm("Supprimer ?");
      t.report({ who: "confirm-" + ++count, answer });
    });
    t.report({ who: "button", x: 140, y: 620 });
  )JS"));
  start_program(trusted->url("/app"));
  const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(window);

  // alert() went on at once, while its message box stays open until the
  // user closes it.
  const auto alerted = await_report("alert");
  ASSERT_TRUE(alerted);
  EXPECT_EQ(alerted->at("returned"), true);
  const auto box = watch.await_shown([&](WindowId shown) { return watch.transient_for(shown) == *window; },
                                     step_deadline());
  ASSERT_TRUE(box) << "no message box";
  EXPECT_EQ(watch.window_type(*box), "_NET_WM_WINDOW_TYPE_DIALOG");
  XClient(x->display()).request_close(*box);
  EXPECT_TRUE(watch.await_gone(*box, step_deadline()));

  // confirm() is the engine's own prompt, drawn inside the web view: no
  // window tells when it is up, so the answer key is pressed again after
  // each short wait until the page reports.
  const auto button = await_report("button");
  ASSERT_TRUE(button);
  const XInput input(x->display());
  ASSERT_TRUE(input.focus(*window, false));
  const auto answer_with = [&](std::string_view key, std::string_view who) -> std::optional<nlohmann::json> {
    if (!input.click(*window, {button->at("x").get<int>(), button->at("y").get<int>()})) return std::nullopt;
    for (const Deadline deadline = step_deadline(); !deadline.passed();) {
      if (!input.key(key)) return std::nullopt;
      if (auto report = reports.await(who, Deadline(1s))) {
        if (!report->body.contains("script_error")) return report->body;
        ADD_FAILURE() << "page script error: " << report->body.dump();
        return std::nullopt;
      }
    }
    return std::nullopt;
  };
  const auto accepted = answer_with("Return", "confirm-1");
  ASSERT_TRUE(accepted) << "the prompt was not answered";
  EXPECT_EQ(accepted->at("answer"), true);
  const auto declined = answer_with("Escape", "confirm-2");
  ASSERT_TRUE(declined) << "the prompt was not answered";
  EXPECT_EQ(declined->at("answer"), false);
}

}  // namespace
}  // namespace brindlex::integration
