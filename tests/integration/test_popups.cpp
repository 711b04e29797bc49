// window.open as a web application uses it: a sign-in window through an
// identity provider on another origin and back, window.opener both ways,
// window.close(); blocked without a click; mailto: to the desktop.
#include "harness/desktop_handlers.hpp"
#include "harness/x_input.hpp"
#include "integration_test.hpp"

namespace brindlex::integration {
namespace {

// A page script that lays out one button per entry (id → JavaScript run on
// its click, with `button` bound), then runs `rest`; the places of the
// buttons' centres are in `places`.
std::string buttons_script(const std::vector<std::pair<std::string, std::string>>& buttons, std::string_view rest) {
  // `places` lives in the same scope as `rest`, so `rest` can report it but must not declare that
  // name again.
  std::string script = "document.body.style.margin = '0';\nconst places = {};\n";
  // Rows are 80 px apart and buttons 50 px high, so none overlap: the first button's top is 40 and
  // its centre (190, 65), the second's top is 120 and its centre (190, 145).
  int row = 0;
  for (const auto& [id, on_click] : buttons) {
    // The block around each button keeps its `button` and `box` apart from the next one's. An id
    // goes in as a quoted string, while `on_click` goes in as code; the async handler lets that
    // code use await.
    script += "{ const button = document.createElement('button'); button.id = " + js(id) +
              "; button.textContent = " + js(id) +
              ";\n  Object.assign(button.style, { position: 'absolute', left: '40px', top: '" +
              std::to_string(40 + row++ * 80) +
              "px', width: '300px', height: '50px', font: '20px sans-serif' });\n"
              "  button.addEventListener('click', async () => { " +
              on_click +
              " });\n  document.body.appendChild(button);\n"
              "  const box = button.getBoundingClientRect();\n  places[button.id] = { x: Math.round(box.left + "
              "box.width / 2), y: Math.round(box.top + box.height / 2) }; }\n";
  }
  // Coming last, `rest` finds every button laid out and `places` complete.
  return script + std::string(rest);
}

// The point is relative to the viewport of the page that measured it, so for a page in a frame the
// caller has to add the frame's offset. A missing id or coordinate throws, which fails the test
// instead of clicking at a made-up place.
Point place_of(const nlohmann::json& report, const std::string& id) {
  const auto& place = report.at("places").at(id);
  return {place.at("x").get<int>(), place.at("y").get<int>()};
}

class PopupIntegration : public WindowTest {};

TEST_F(PopupIntegration, SignInWindowOpensOnAClickAndClosesItself) {
  RecordingHandler handler(*home, {"mailto"});
  // Checked up front: were another program the default for mailto:, the wait for the address at
  // the end would fail without showing why.
  ASSERT_EQ(RecordingHandler::default_handler("mailto", program_env(std::nullopt)), RecordingHandler::desktop_id);
  const std::string app_origin = trusted->origin();

  // The application: a window.open without a click at load, one on the
  // button, and a mailto: address given to window.open.
  trusted->serve("/app", trusted_page(buttons_script(
                             {{"connexion",
                               "window.signIn = window.open('/signin', 'connexion', 'width=520,height=420');"
                               "t.report({ who: 'opened', got: window.signIn !== null });"},
                              {"courriel",
                               "const w = window.open('mailto:equipe@example.invalid');"
                               "t.report({ who: 'mail', got: w !== null });"}},
                             R"JS(
    const unasked = window.open("/signin?sans-clic", "sans-clic");
    addEventListener("message", (event) => {
      t.report({ who: "signed-in", data: event.data, origin: event.origin, from_popup: event.source === window.signIn });
      const watch = setInterval(() => {
        if (!window.signIn.closed) return;
        clearInterval(watch);
        t.report({ who: "popup-closed" });
      }, 50);
    });
    t.report({ who: "app", blocked: unasked === null, places });
  )JS")));
  // In the popup: the application's page, then the provider's on another
  // origin, then the application's again, which answers the opener.
  trusted->serve("/signin", trusted_page(R"JS(
    document.title = "Connexion";
    const call = await t.call("get_server_url", {});
    await t.report({ who: "signin", opener: window.opener !== null, opener_path: window.opener.location.pathname,
                     search: location.search, call });
    location.href = )JS" + js(untrusted->url("/idp")) + ";"));
  // A frame callback runs before its frame is painted, so the page waits for a second one, by
  // which time the first frame has been drawn. The button leads back to the application with
  // code=42, the value expected in the message at the end.
  untrusted->serve("/idp", untrusted_page(buttons_script({{"autoriser", "location.href = " +
                                                                           js(trusted->url("/callback?code=42")) + ";"}},
                                                         R"JS(
    document.title = "Fournisseur";
    const call = await t.call("get_server_url", {});
    // Reported once painted, for a picture of the window.
    await new Promise((painted) => requestAnimationFrame(() => requestAnimationFrame(painted)));
    t.report({ who: "idp", opener: window.opener !== null, call, places });
  )JS")));
  // The order matters: the report is awaited and the message posted before window.close() ends the
  // page. The target origin lets the message through only while the opener still shows a page of
  // the application.
  trusted->serve("/callback", trusted_page(R"JS(
    const call = await t.call("get_server_url", {});
    await t.report({ who: "callback", call });
    window.opener.postMessage({ code: new URLSearchParams(location.search).get("code") }, location.origin);
    window.close();
  )JS"));

  start_program(trusted->url("/app"));
  const auto app = await_report("app");
  ASSERT_TRUE(app);
  EXPECT_EQ(app->at("blocked"), true) << "window.open without a click must answer null";
  const auto main_window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(main_window);
  const XInput input(x->display());
  // Made before the first click, so that the popup both appears and goes while it watches.
  TopLevelWatch windows(x->display());

  // A real pointer click gives the page the user activation that window.open needs; a click made
  // by script would not.
  ASSERT_TRUE(input.click(*main_window, place_of(*app, "connexion")));
  const auto opened = await_report("opened");
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->at("got"), true);
  const auto signin = await_report("signin");
  ASSERT_TRUE(signin);
  EXPECT_EQ(signin->at("opener"), true);
  // Readable only because popup and opener share an origin at this point.
  EXPECT_EQ(signin->at("opener_path"), "/app");
  // The unasked window would have loaded the same page with "?sans-clic", so an empty search tells
  // the two apart.
  EXPECT_EQ(signin->at("search"), "") << "the window opened without a click came up after all";
  // The answer is the address the program was started with, not the popup's own /signin.
  EXPECT_EQ(signin->at("call"), resolved(trusted->url("/app"))) << "the application's page in the popup";

  // The provider's page, judged by its own origin, in a window of its own.
  const auto idp = await_report("idp");
  ASSERT_TRUE(idp);
  // The link to the opener outlives the move to another origin.
  EXPECT_EQ(idp->at("opener"), true);
  EXPECT_EQ(idp->at("call"), rejected("Command get_server_url not allowed by ACL"));
  // The popup was titled "Connexion" before, so it can be found under this name only once the
  // provider's page has run.
  const auto popup = find_window(x->display(), "Fournisseur", step_deadline());
  ASSERT_TRUE(popup);
  EXPECT_NE(*popup, *main_window);
  XClient client(x->display());
  // The size asked for in the features given to window.open.
  EXPECT_EQ(client.size(*popup), (WindowSize{520, 420}));
  screenshot("popup");

  ASSERT_TRUE(input.click(*popup, place_of(*idp, "autoriser")));
  const auto callback = await_report("callback");
  ASSERT_TRUE(callback);
  // The same window may call again: permission follows the page it shows now.
  EXPECT_EQ(callback->at("call"), resolved(trusted->url("/app")));
  const auto signed_in = await_report("signed-in");
  ASSERT_TRUE(signed_in);
  EXPECT_EQ(signed_in->at("data"), (nlohmann::json{{"code", "42"}}));
  EXPECT_EQ(signed_in->at("origin"), app_origin);
  // The handle kept from window.open still names the popup after its trips across origins.
  EXPECT_EQ(signed_in->at("from_popup"), true);
  // This is the script's view, polled through `closed`; the next check looks at the screen.
  EXPECT_TRUE(await_report("popup-closed"));
  EXPECT_TRUE(windows.await_gone(*popup, step_deadline())) << "window.close() left the window on the screen";
  EXPECT_EQ(windows.shown(), std::vector<WindowId>{*main_window});

  // mailto: given to window.open: the desktop's mail handler, no window.
  ASSERT_TRUE(input.click(*main_window, place_of(*app, "courriel")));
  const auto mail = await_report("mail");
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->at("got"), false);
  EXPECT_TRUE(handler.await("mailto:equipe@example.invalid", step_deadline()));
  EXPECT_EQ(windows.shown(), std::vector<WindowId>{*main_window});
}

// A page of another origin gets no popup, even on a click: neither as the
// top page nor in a frame of the application's page.
TEST_F(PopupIntegration, OtherOriginsCannotOpenWindows) {
  trusted->serve("/app", trusted_page(buttons_script({{"suivant", "location.href = " + js(untrusted->url("/other")) + ";"}},
                                                     R"JS(
    const frame = document.createElement("iframe");
    frame.src = )JS" + js(untrusted->url("/other")) + R"JS(;
    Object.assign(frame.style, { position: "absolute", left: "400px", top: "0", width: "400px", height: "200px",
                                 border: "0" });
    document.body.appendChild(frame);
    t.report({ who: "app", places });
  )JS")));
  // `where` is put in front of the whole script, so the click handler and the final report both
  // see it. One page thus serves both cases, reporting as "frame" and "frame-opened" or as "top"
  // and "top-opened".
  untrusted->serve("/other", untrusted_page(buttons_script(
                                 {{"ouvrir", "const w = window.open('/x', 'x'); t.report({ who: where + '-opened', got: w !== null });"}},
                                 "t.report({ who: where, places });").insert(0, "const where = window === top ? 'top' : 'frame';\n")));
  start_program(trusted->url("/app"));
  const auto app = await_report("app");
  ASSERT_TRUE(app);
  const auto framed = await_report("frame");
  ASSERT_TRUE(framed);
  const auto main_window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(main_window);
  const XInput input(x->display());

  // The frame starts at x = 400, y = 0 without a border, so a centre of (190, 65) inside it is
  // (590, 65) in the window.
  const Point in_frame = place_of(*framed, "ouvrir");
  ASSERT_TRUE(input.click(*main_window, {400 + in_frame.x, in_frame.y}));
  const auto from_frame = await_report("frame-opened");
  ASSERT_TRUE(from_frame);
  EXPECT_EQ(from_frame->at("got"), false);

  // Done after the frame's turn, since leaving the page takes the frame with it.
  ASSERT_TRUE(input.click(*main_window, place_of(*app, "suivant")));
  // "ouvrir" lies where "suivant" lay, so without this wait the next click could hit the old
  // page's button.
  const auto other = await_report("top");
  ASSERT_TRUE(other);
  ASSERT_TRUE(input.click(*main_window, place_of(*other, "ouvrir")));
  const auto from_top = await_report("top-opened");
  ASSERT_TRUE(from_top);
  EXPECT_EQ(from_top->at("got"), false);
  // Looked at last, so one check covers both refused attempts.
  EXPECT_EQ(TopLevelWatch(x->display()).shown(), std::vector<WindowId>{*main_window});
}

// A frame of the server inside a popup calls as a document of the popup:
// its large write and read work, and never hold the main window's calls.
TEST_F(PopupIntegration, AFrameInAPopupReadsAndWritesLargeFilesOfItsOwn) {
  const std::string folder = home->files().string();
  const std::string saved = (home->files() / "depuis-le-cadre.md").string();
  trusted->serve("/app", trusted_page(buttons_script(
                             {{"ouvrir", "window.open('/fenetre', 'fenetre', 'width=500,height=400');"}}, R"JS(
    window.checkMain = async () => {
      t.report({ who: "main-exists", exists: await t.call("dir_exists", { path: )JS" + js(folder) + R"JS( }) });
    };
    t.report({ who: "app", places });
  )JS")));
  trusted->serve("/fenetre", trusted_page(R"JS(
    document.title = "Fenêtre";
    const frame = document.createElement("iframe");
    frame.src = "/cadre";
    document.body.appendChild(frame);
  )JS"));
  trusted->serve("/cadre", trusted_page(R"JS(
    const content = "ligne écrite depuis le cadre\n".repeat(40000);
    const writing = t.call("write_text_file", { path: )JS" + js(saved) + R"JS(, content });
    window.top.opener.checkMain();
    const written = await writing;
    const read = await t.call("read_text_file", { path: )JS" + js(saved) + R"JS( });
    t.report({ who: "frame", written, length: content.length,
               read: read.ok ? (read.value === content ? "same" : "different") : read });
  )JS"));

  start_program(trusted->url("/app"));
  const auto app = await_report("app");
  ASSERT_TRUE(app);
  const auto main_window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(main_window);
  const XInput input(x->display());
  ASSERT_TRUE(input.click(*main_window, place_of(*app, "ouvrir")));

  // Well before a held upload's ticket would expire (30 s).
  const auto main_exists = await_report("main-exists", Deadline(std::chrono::seconds(10)));
  ASSERT_TRUE(main_exists) << "the main window's call waited behind the popup frame's";
  EXPECT_EQ(main_exists->at("exists"), resolved(true));
  const auto frame = await_report("frame", Deadline(std::chrono::seconds(40)));
  ASSERT_TRUE(frame);
  EXPECT_GT(frame->at("length").get<int>(), 1000000);
  EXPECT_EQ(frame->at("written"), resolved(nullptr));
  EXPECT_EQ(frame->at("read"), "same");
}

// Each window has its own file calls: the main window's reload drops what
// its own page left waiting, never a popup's. The popup's calls wait
// behind a long read of its own while the main window reloads.
TEST_F(PopupIntegration, PopupsCallsOutliveTheMainWindowsReload) {
  const std::filesystem::path long_read = home->files() / "long.txt";
  const std::filesystem::path small = home->files() / "petit.md";
  const std::filesystem::path saved = home->files() / "depuis-la-fenetre.md";
  // Read whole before it is found not to be UTF-8: long to read, short to answer.
  write_file(long_read, std::string(std::size_t{300} << 20, 'x') + "\xff");
  write_file(small, "petit");
  trusted->serve("/app", trusted_page(buttons_script(
                             {{"ouvrir", "window.open('/travail', 'travail', 'width=400,height=300');"}}, R"JS(
    addEventListener("message", async (event) => {
      if (event.data !== "queued") return;
      await t.report({ who: "reloading" });
      location.reload();
    });
    t.report({ who: "app", places });
  )JS")));
  trusted->serve("/travail", trusted_page(R"JS(
    const long = t.call("read_text_file", { path: )JS" + js(long_read.string()) + R"JS( });
    const save = t.call("write_text_file", { path: )JS" + js(saved.string()) + R"JS(, content: "depuis la fenêtre" });
    const read = t.call("read_text_file", { path: )JS" + js(small.string()) + R"JS( });
    window.opener.postMessage("queued", location.origin);
    t.report({ who: "popup-calls", long: (await long).ok, save: await save, read: await read });
  )JS"));

  start_program(trusted->url("/app"));
  const auto app = await_report("app");
  ASSERT_TRUE(app);
  const auto main_window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(main_window);
  ASSERT_TRUE(XInput(x->display()).click(*main_window, place_of(*app, "ouvrir")));
  ASSERT_TRUE(await_report("reloading"));
  ASSERT_TRUE(await_report("app")) << "the main window did not reload";

  const auto calls = await_report("popup-calls");
  ASSERT_TRUE(calls);
  EXPECT_EQ(calls->at("long"), false);
  EXPECT_EQ(calls->at("save"), resolved(nullptr));
  EXPECT_EQ(calls->at("read"), resolved("petit")) << "the popup's read went with the main window's page";
  EXPECT_EQ(read_file(saved), "depuis la fenêtre");
}

// A save whose content never comes (the page's own policy forbids the
// transfer) holds that page's later calls, never another window's.
TEST_F(PopupIntegration, AWithheldSaveInTheMainWindowDoesNotDelayAPopupsCall) {
  const std::filesystem::path saved = home->files() / "classeur.md";
  write_file(saved, "ancien");
  const std::string folder = home->files().string();
  trusted->respond(
      "/app",
      Response{.body = trusted_page(buttons_script(
                   {{"ouvrir", "window.open('/travail', 'travail', 'width=400,height=300');"}}, R"JS(
    const save = await t.call("write_text_file", { path: )JS" + js(saved.string()) + R"JS(, content: "x".repeat(1 << 20) });
    window.laterCall = "en attente";
    t.call("dir_exists", { path: )JS" + js(folder) + R"JS( }).then(() => { window.laterCall = "répondu"; });
    t.report({ who: "app", save, places });
  )JS")),
               .headers = {{"Content-Security-Policy", "connect-src 'self'"}}});
  trusted->serve("/travail", trusted_page(R"JS(
    const exists = await t.call("dir_exists", { path: )JS" + js(folder) + R"JS( });
    t.report({ who: "popup", exists, opener_later_call: window.opener.laterCall });
  )JS"));

  start_program(trusted->url("/app"));
  const auto app = await_report("app");
  ASSERT_TRUE(app);
  EXPECT_EQ(app->at("save").at("ok"), false) << "the transfer was not withheld";
  const auto main_window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(main_window);
  ASSERT_TRUE(XInput(x->display()).click(*main_window, place_of(*app, "ouvrir")));

  // Well before the withheld content's ticket expires, 30 s after the save.
  const auto popup = await_report("popup", Deadline(std::chrono::seconds(10)));
  ASSERT_TRUE(popup) << "the popup's call waited on the main window's save";
  EXPECT_EQ(popup->at("exists"), resolved(true));
  EXPECT_EQ(popup->at("opener_later_call"), "en attente") << "the main window's later call went ahead of its save";
  EXPECT_EQ(read_file(saved), "ancien");
}


// A mail link in a popup's page goes to the desktop's mail handler,
// judged by the click in the popup itself, and the popup keeps its page;
// one it follows as it loads, on no click of its own but just after the
// main window's, stays.
// What a popup's input watch tells reaches the main window's handler (as
// the bridge's calls do): its popup's mark sends it on to the popup.
TEST_F(PopupIntegration, AMailLinkInAPopupGoesToTheDesktop) {
  RecordingHandler handler(*home, {"mailto"});
  ASSERT_EQ(RecordingHandler::default_handler("mailto", program_env(std::nullopt)), RecordingHandler::desktop_id);
  const std::string address = "mailto:depuis-la-fenetre@example.invalid";
  const std::string unasked = "mailto:sans-clic@example.invalid";
  trusted->serve("/app", trusted_page(buttons_script(
                             {{"ouvrir", "window.open('/fenetre', 'fenetre', 'width=500,height=400');"}},
                             "t.report({ who: 'app', places });")));
  trusted->serve("/fenetre", trusted_page(buttons_script(
                                 {{"courriel", "location.href = " + js(address) + ";"},
                                  {"verifier", "t.report({ who: 'still', page: window.page });"}},
                                 R"JS(
    document.title = "Fenêtre";
    window.page = String(Math.random());
    location.href = )JS" + js(unasked) + R"JS(;
    t.report({ who: "popup", page: window.page, places });
  )JS")));

  const auto window_manager = start_window_manager();
  start_program(trusted->url("/app"));
  const auto app = await_report("app");
  ASSERT_TRUE(app);
  const auto main_window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(main_window);
  const XInput input(x->display());
  ASSERT_TRUE(input.click(*main_window, place_of(*app, "ouvrir")));
  const auto shown = await_report("popup");
  ASSERT_TRUE(shown);
  const auto popup = find_window(x->display(), "Fenêtre", step_deadline());
  ASSERT_TRUE(popup);
  ASSERT_TRUE(input.focus(*popup, true));
  ASSERT_TRUE(input.click(*popup, place_of(*shown, "courriel")));
  EXPECT_TRUE(handler.await(address, step_deadline())) << "the mail link never reached the desktop";
  ASSERT_TRUE(input.click(*popup, place_of(*shown, "verifier")));
  const auto still = await_report("still");
  ASSERT_TRUE(still) << "the popup left its page";
  EXPECT_EQ(still->at("page"), shown->at("page"));
  EXPECT_EQ(handler.addresses(), std::vector<std::string>{address}) << "a link followed on no click went out";
}

// How a popup goes: its page closes it, the user closes its window, or
// the user closes the main window it belongs to.
enum class PopupClose { by_its_page, by_the_user, with_the_main_window };

class PopupCloseIntegration : public PopupIntegration, public ::testing::WithParamInterface<PopupClose> {};

// What a popup's page saves as it goes, from pagehide, lands: a short
// save and a large one, as a page leaving keeps its saves.
TEST_P(PopupCloseIntegration, SavesSentAsThePopupGoesLand) {
  const std::string small = (home->files() / "note.md").string();
  const std::string large = (home->files() / "fenetre.md").string();
  trusted->serve("/app", trusted_page(buttons_script(
                             {{"ouvrir", "window.open('/fenetre', 'fenetre', 'width=500,height=400');"}},
                             "t.report({ who: 'app', places });")));
  trusted->serve("/fenetre", trusted_page(buttons_script({{"fermer", "window.close();"}}, R"JS(
    document.title = "Fenêtre";
    addEventListener("pagehide", () => {
      t.call("write_text_file", { path: )JS" + js(small) + R"JS(, content: "en partant" });
      t.call("write_text_file", { path: )JS" + js(large) + R"JS(, content: "é".repeat(1000000) });
    });
    t.report({ who: "popup", places });
  )JS")));

  const auto window_manager = start_window_manager();
  start_program(trusted->url("/app"));
  const auto app = await_report("app");
  ASSERT_TRUE(app);
  const auto main_window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(main_window);
  ASSERT_TRUE(XInput(x->display()).click(*main_window, place_of(*app, "ouvrir")));
  const auto shown = await_report("popup");
  ASSERT_TRUE(shown);
  const auto popup = find_window(x->display(), "Fenêtre", step_deadline());
  ASSERT_TRUE(popup);
  TopLevelWatch watch(x->display());
  if (GetParam() == PopupClose::by_the_user) {
    XClient(x->display()).request_close(*popup);
  } else if (GetParam() == PopupClose::with_the_main_window) {
    XClient(x->display()).request_close(*main_window);
  } else {
    ASSERT_TRUE(XInput(x->display()).click(*popup, place_of(*shown, "fermer")));
  }
  ASSERT_TRUE(watch.await_gone(*popup, step_deadline())) << "the popup stayed open";

  const bool landed = iterate_until(
      [&] {
        return std::filesystem::exists(small) && std::filesystem::exists(large) &&
               std::filesystem::file_size(large) == 2000000;
      },
      Deadline(std::chrono::seconds(10)));
  ASSERT_TRUE(landed) << "a save sent as the popup went was lost";
  EXPECT_EQ(read_file(small), "en partant");
}

INSTANTIATE_TEST_SUITE_P(, PopupCloseIntegration,
                         ::testing::Values(PopupClose::by_its_page, PopupClose::by_the_user,
                                           PopupClose::with_the_main_window),
                         [](const auto& test) -> std::string {
                           switch (test.param) {
                             case PopupClose::by_its_page: return "ClosedByItsPage";
                             case PopupClose::by_the_user: return "ClosedByTheUser";
                             case PopupClose::with_the_main_window: return "ClosedWithTheMainWindow";
                           }
                           return "";
                         });

}  // namespace
}  // namespace brindlex::integration
