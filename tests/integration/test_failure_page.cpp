// The program's failure page in the main window shows what the program
// filed for it and nothing of its own address: a page that makes such an
// address up gets a page saying it is not available, which goes nowhere.
// The main window's page is watched from a second window of the embedded
// origin, which may read it.
#include <regex>

#include "harness/x_input.hpp"
#include "integration_test.hpp"

namespace brindlex::integration {
namespace {

// In the watching window: the texts the main window's failure page shows
// (null for what is hidden), with its query; null while the main window
// shows anything else.
constexpr std::string_view read_failure_page = R"JS(
  const failurePage = () => {
    try {
      const d = opener.document;
      if (opener.location.pathname !== "/failure.html" || !d.getElementById("title").textContent) return null;
      const shown = (id) => d.getElementById(id).hidden ? null : d.getElementById(id).textContent;
      return { search: opener.location.search, title: d.title, shown: {
        title: shown("title"), reason: shown("reason"), detail: shown("detail"), address: shown("address"),
        action: shown("action"), status: shown("status") } };
    } catch {
      return null;  // another origin's page, or none yet
    }
  };
  const until = async (found) => {
    for (;;) {
      const value = found();
      if (value) return value;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  };
)JS";

class FailurePageIntegration : public WindowTest {
 protected:
  // Starts the test page set, whose page opens on a click a small window of
  // its own origin running `watcher` (with the main window as `opener`),
  // then sends the main window to `target`.
  void watch_main_window_go_to(const std::string& target, std::string_view watcher) {
    const std::string watcher_source =
        page_helper(trusted->url("/report")) + std::string(read_failure_page) + "(async () => {\n" +
        std::string(watcher) + "\n})();\n";
    serve_embedded_script(R"JS(
      document.body.style.margin = "0";
      const button = document.createElement("button");
      button.textContent = "Surveiller";
      Object.assign(button.style, { position: "absolute", left: "40px", top: "40px", width: "300px", height: "50px" });
      button.addEventListener("click", () => {
        const watcher = window.open("", "veille", "width=320,height=160");
        const script = watcher.document.createElement("script");
        script.textContent = )JS" + js(watcher_source) + R"JS(;
        watcher.document.body.appendChild(script);
        location.href = )JS" + js(target) + R"JS(;
      });
      document.body.appendChild(button);
      const box = button.getBoundingClientRect();
      t.report({ who: "ready", x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) });
    )JS");
    start_program(std::nullopt, test_pages_program());
    const auto ready = await_report("ready");
    ASSERT_TRUE(ready);
    const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
    ASSERT_TRUE(window);
    ASSERT_TRUE(XInput(x->display()).click(*window, {ready->at("x").get<int>(), ready->at("y").get<int>()}));
  }
};

TEST_F(FailurePageIntegration, MadeUpAddressShowsNoneOfItsTextAndGoesNowhere) {
  untrusted->serve("/piege", untrusted_page("t.report({ who: 'lured' });"));
  // The page's old parameters, and an id the program never gave out.
  const std::string made_up =
      "brindlex://localhost/failure.html?page=0123456789abcdef0123456789abcdef&title=Mise%20%C3%A0%20jour"
      "&reason=Cliquez%20pour%20continuer&detail=x&address=" +
      untrusted->url("/piege") + "&action=Continuer&retry_in=1&countdown=D%C3%A9part%20dans";
  ASSERT_NO_FATAL_FAILURE(watch_main_window_go_to(made_up, R"JS(
    const first = await until(failurePage);
    await t.report({ who: "shown", ...first });
    // Longer than the made-up wait, and than the page's own start of it.
    await new Promise((resolve) => setTimeout(resolve, 4500));
    let href = "ailleurs";
    try { href = opener.location.href; } catch {}
    t.report({ who: "later", href, page: failurePage() });
  )JS"));

  const auto shown = await_report("shown");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->at("shown"), (nlohmann::json{{"title", "Page indisponible"},
                                                {"reason", "Cette page n'est plus disponible."},
                                                {"detail", nullptr},
                                                {"address", nullptr},
                                                {"action", nullptr},
                                                {"status", nullptr}}));
  EXPECT_EQ(shown->at("title"), "Page indisponible — Brindlex Vellumory");
  const auto later = await_report("later");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->at("href"), made_up) << "the made-up page left by itself";
  EXPECT_EQ(later->at("page").at("shown"), shown->at("shown"));
  EXPECT_FALSE(reports.await("lured", Deadline(1s)));
  EXPECT_TRUE(untrusted->requests().empty()) << "the made-up address was loaded";
}

// In the watching window: the countdown's seconds, and how many times it
// started again (a try the server did not answer) since `since`.
constexpr std::string_view count_tries = R"JS(
  const seconds = () => {
    const match = /(\d+) s…$/.exec(opener.document.getElementById("status").textContent);
    return match ? Number(match[1]) : null;
  };
  const tries = async (count) => {
    let last = seconds();
    let seen = 0;
    while (seen < count) {
      await new Promise((resolve) => setTimeout(resolve, 20));
      const now = seconds();
      if (now !== null && last !== null && now > last) seen += 1;
      if (now !== null) last = now;
    }
  };
)JS";

TEST_F(FailurePageIntegration, ServerDownShowsTheProgramsTextsAndRetries) {
  // A port nothing listens on.
  const unsigned port = LoopbackServer(LoopbackServer::Host::ipv4, "probe", reports).port();
  const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/app";
  ASSERT_NO_FATAL_FAILURE(watch_main_window_go_to(address, std::string(count_tries) + R"JS(
    const first = await until(failurePage);
    await t.report({ who: "first", ...first });
    // The page tried the address again by itself, in the background, and
    // shows the next wait.
    await tries(1);
    t.report({ who: "second", ...failurePage() });
  )JS"));

  const auto first = await_report("first");
  ASSERT_TRUE(first);
  const auto second = await_report("second", Deadline(30s));
  ASSERT_TRUE(second);
  for (const auto& page : {*first, *second}) {
    SCOPED_TRACE(page.dump());
    const auto& shown = page.at("shown");
    EXPECT_EQ(shown.at("title"), "Impossible de joindre le serveur");
    EXPECT_EQ(shown.at("reason"),
              "Le serveur refuse la connexion : il est peut-être arrêté ou en train de redémarrer.");
    EXPECT_TRUE(shown.at("detail").get<std::string>().starts_with("Détail : "));
    EXPECT_EQ(shown.at("address"), address);
    EXPECT_EQ(shown.at("action"), "Réessayer");
    EXPECT_TRUE(std::regex_match(shown.at("status").get<std::string>(),
                                 std::regex("Nouvel essai automatique dans [1-4] s…")));
    EXPECT_EQ(page.at("title"), "Impossible de joindre le serveur — Brindlex Vellumory");
    EXPECT_TRUE(std::regex_match(page.at("search").get<std::string>(), std::regex("\\?page=[0-9a-f]{32}")));
  }
}

// While the server stays down the page is never loaded again: the focus
// and the selection stay where the user put them, through two tries. Once
// the server answers, the page loads it.
TEST_F(FailurePageIntegration, TriesWithoutTakingTheUsersPlaceAndLoadsOnceTheServerAnswers) {
  const unsigned port = LoopbackServer(LoopbackServer::Host::ipv4, "probe", reports).port();
  const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/app";
  ASSERT_NO_FATAL_FAILURE(watch_main_window_go_to(address, std::string(count_tries) + R"JS(
    const first = await until(failurePage);
    const d = opener.document;
    // The button has the focus when the page comes (and Return works).
    await until(() => d.activeElement === d.getElementById("action"));
    // The user moves the focus off the button and selects the reason.
    d.activeElement.blur();
    opener.getSelection().selectAllChildren(d.getElementById("reason"));
    opener.userWasHere = true;
    await tries(2);
    const status = d.getElementById("status");
    t.report({ who: "after two tries", same_document: opener.userWasHere === true,
               search: opener.location.search, first_search: first.search,
               focus: d.activeElement === d.body ? "body" : d.activeElement.id,
               selection: opener.getSelection().toString(), live: status.getAttribute("aria-live"),
               role: status.getAttribute("role") });
  )JS"));

  const auto after = await_report("after two tries", Deadline(40s));
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->at("same_document").get<bool>()) << "the page was loaded again";
  EXPECT_EQ(after->at("search"), after->at("first_search"));
  EXPECT_EQ(after->at("focus"), "body") << "the focus was taken";
  EXPECT_EQ(after->at("selection"),
            "Le serveur refuse la connexion : il est peut-être arrêté ou en train de redémarrer.");
  EXPECT_EQ(after->at("live"), "polite");
  EXPECT_EQ(after->at("role"), "status");

  // The server comes back on the same address.
  LoopbackServer revived(LoopbackServer::Host::ipv4, "revived", reports, ServerOptions{.port = port});
  revived.serve("/app", test_page(revived.url("/report"), "t.report({ who: 'application' });"));
  EXPECT_TRUE(await_report("application", Deadline(60s))) << "the page did not load the application";
}

// The program files a page for any failed load, whatever its address;
// the page itself loads only web addresses and the program's own pages.
TEST_F(FailurePageIntegration, AddressThatIsNotAWebAddressIsNeverLoaded) {
  const std::string address = "ftp://127.0.0.1/classeur.table.md";
  ASSERT_NO_FATAL_FAILURE(watch_main_window_go_to(address, R"JS(
    const first = await until(failurePage);
    await t.report({ who: "shown", ...first });
    // Longer than the first automatic retry would wait.
    await new Promise((resolve) => setTimeout(resolve, 4000));
    t.report({ who: "later", page: failurePage() });
  )JS"));
  const auto shown = await_report("shown");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->at("shown").at("address"), address);
  EXPECT_EQ(shown->at("shown").at("action"), nullptr) << "a button for what is not a web address";
  EXPECT_EQ(shown->at("shown").at("status"), nullptr);
  const auto later = await_report("later");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->at("page").at("search"), shown->at("search")) << "the address was tried again";
}

}  // namespace
}  // namespace brindlex::integration
