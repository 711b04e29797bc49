// What pages are granted without a prompt: the clipboard's text to the
// application, desktop notifications under the program's name to the
// application only, and nothing else (the location here) to anyone.
#include "harness/notification_service.hpp"
#include "harness/x_input.hpp"
#include "integration_test.hpp"

namespace brindlex::integration {
namespace {

// Asks for the location at once; on a click of "notifier", for
// notifications, and shows one if allowed; on a click of "coller" (the
// spreadsheet's paste button), reads the clipboard; "suivant" goes to
// `next`. With `frame`, the page holds that page in a frame.
std::string permissions_script(std::string_view who, const std::string& next, const std::string& frame = "") {
  // `who` goes in front of each report name ("trusted", "trusted-paste", "framed-notifications"),
  // so one script serves three pages and the test can wait for each of them apart. An empty
  // `frame` is false in JavaScript and skips the iframe. The report named `who` comes last, after
  // the frame's load event and the location answer, so once it arrives the buttons are laid out
  // and their places can be clicked.
  return "const who = " + js(std::string(who)) + ", next = " + js(next) + ", frame = " + js(frame) + ";\n" + R"JS(
  document.body.style.margin = "0";
  const places = {};
  const button = (id, top, onClick) => {
    const element = document.createElement("button");
    Object.assign(element, { id, textContent: id });
    Object.assign(element.style, { position: "absolute", left: "40px", top: top + "px", width: "200px", height: "40px" });
    element.addEventListener("click", onClick);
    document.body.appendChild(element);
    const box = element.getBoundingClientRect();
    places[id] = { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
  };
  button("coller", 40, async () => {
    try {
      t.report({ who: who + "-paste", text: await navigator.clipboard.readText() });
    } catch (error) {
      t.report({ who: who + "-paste", error: error.name });
    }
  });
  button("suivant", 120, () => { location.href = next; });
  if (frame) {
    // A frame of another origin inside the page, with its own paste button.
    const element = document.createElement("iframe");
    element.src = frame;
    Object.assign(element.style, { position: "absolute", left: "400px", top: "40px", width: "400px", height: "300px",
                                   border: "0" });
    document.body.appendChild(element);
    await new Promise((loaded) => element.addEventListener("load", loaded, { once: true }));
    places.frame = { x: 400, y: 40 };
  }
  button("notifier", 200, async () => {
    const permission = await Notification.requestPermission();
    if (permission === "granted") {
      const shown = new Notification("Classeur enregistré", { body: "budget.table.md" });
      shown.addEventListener("click", () => t.report({ who: who + "-clicked" }));
    }
    t.report({ who: who + "-notifications", permission });
  });
  const location_answer = await new Promise((answer) =>
      navigator.geolocation.getCurrentPosition(() => answer("granted"), (error) => answer(error.code)));
  t.report({ who, location: location_answer, places });
)JS";
}

// Gives the centre of a button, measured from the top left corner of the document that reported
// it: "coller" at left 40, top 40, 200 by 40 pixels, gives (140, 60). The test passes these to the
// window unchanged, which holds as long as the page fills the window from its corner, unscaled. An
// id missing from the report throws, since `at` does not make up a value.
Point place_of(const nlohmann::json& report, const std::string& id) {
  const auto& place = report.at("places").at(id);
  return {place.at("x").get<int>(), place.at("y").get<int>()};
}

class PermissionsIntegration : public WindowTest {};

TEST_F(PermissionsIntegration, ClipboardAndNotificationsForTheApplicationOnly) {
  // Set up before the program starts, so that the service is already on the bus when the page
  // shows its first notification.
  NotificationService notifications(bus->address());
  // Text copied in another program: xclip keeps the clipboard until it
  // ends, offering it as desktop programs do (WebKit asks for this type).
  const std::string copied = "Copié ailleurs\t42";
  const std::string text_type = "text/plain;charset=utf-8";
  write_file(home->files() / "copied.txt", copied);
  const Environment x_tools{{"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"DISPLAY", x->display()}};
  // With -quiet, xclip stays in the foreground instead of forking away, so this object holds the
  // very process that owns the clipboard. It has to outlive the pastes below.
  Process clipboard_owner(ProcessOptions{
      .argv = {"xclip", "-selection", "clipboard", "-quiet", "-t", text_type, "-i",
               (home->files() / "copied.txt").string()},
      .environment = x_tools,
      .log = home->logs() / "xclip.log",
  });
  // xclip takes the clipboard some time after it starts. Reading the text back until it matches
  // keeps the page's paste from running too early; a failed or different read is simply tried
  // again until the step's deadline.
  ASSERT_TRUE(iterate_until(
      [&] {
        const auto pasted = run_tool({"xclip", "-selection", "clipboard", "-t", text_type, "-o"}, x_tools, Deadline(5s));
        return pasted && pasted->output == copied;
      },
      step_deadline()))
      << "xclip did not take the clipboard";

  // The pages are served before the program starts, because it loads /app at once. Only this page
  // gets a real `next` and a frame; the two others are given about:blank, as the test does not
  // click their "suivant".
  trusted->serve("/app",
                 trusted_page(permissions_script("trusted", untrusted->url("/other"), untrusted->url("/framed"))));
  untrusted->serve("/framed", untrusted_page(permissions_script("framed", "about:blank")));
  untrusted->serve("/other", untrusted_page(permissions_script("other", "about:blank")));
  start_program(trusted->url("/app"));
  const auto app = await_report("trusted");
  ASSERT_TRUE(app);
  // The page sends this report only once the location request has been answered, so a request left
  // waiting on a prompt would already have failed the wait above.
  EXPECT_EQ(app->at("location"), 1) << "PERMISSION_DENIED, at once";
  const auto framed = await_report("framed");
  ASSERT_TRUE(framed);
  const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(window);
  const XInput input(x->display());

  ASSERT_TRUE(input.click(*window, place_of(*app, "notifier")));
  const auto allowed = await_report("trusted-notifications");
  ASSERT_TRUE(allowed);
  EXPECT_EQ(allowed->at("permission"), "granted");
  // The page reports as soon as it has created its Notification, which may be before the service
  // receives it, hence a second wait on the service's side.
  ASSERT_TRUE(notifications.await_shown(1, step_deadline()));
  const ShownNotification& shown = notifications.shown().front();
  EXPECT_EQ(shown.app_name, "Brindlex Vellumory");
  EXPECT_EQ(shown.app_icon, "brindlex-quorvy");
  EXPECT_EQ(shown.desktop_entry, "brindlex-quorvy");
  EXPECT_EQ(shown.summary, "Classeur enregistré");
  EXPECT_EQ(shown.body, "budget.table.md");
  // The click goes the whole way back: from the service, through the program, to the listener the
  // page put on its Notification.
  notifications.click(shown.id);
  EXPECT_TRUE(await_report("trusted-clicked")) << "the page did not hear of the click";

  ASSERT_TRUE(input.click(*window, place_of(*app, "coller")));
  const auto pasted = await_report("trusted-paste");
  ASSERT_TRUE(pasted);
  // A refused paste carries "error" and no "text". The empty default turns that into a failed
  // comparison that prints the report, where `at` would throw.
  EXPECT_EQ(pasted->value("text", ""), copied) << pasted->dump();

  // A frame of another origin in the application's page: refused, as the
  // frame it is, right after the application's own paste.
  const Point frame = place_of(*app, "frame");
  const Point framed_paste = place_of(*framed, "coller");
  // The frame's document measures from its own corner, so the frame's place is added: (400, 40)
  // plus (140, 60) clicks the window at (540, 100).
  ASSERT_TRUE(input.click(*window, {frame.x + framed_paste.x, frame.y + framed_paste.y}));
  const auto refused_in_frame = await_report("framed-paste");
  ASSERT_TRUE(refused_in_frame);
  EXPECT_EQ(refused_in_frame->value("error", ""), "NotAllowedError") << refused_in_frame->dump();
  const Point framed_notifier = place_of(*framed, "notifier");
  ASSERT_TRUE(input.click(*window, {frame.x + framed_notifier.x, frame.y + framed_notifier.y}));
  const auto denied_in_frame = await_report("framed-notifications");
  ASSERT_TRUE(denied_in_frame);
  EXPECT_EQ(denied_in_frame->at("permission"), "denied");

  // Another origin, in the same window: refused, and never shown.
  ASSERT_TRUE(input.click(*window, place_of(*app, "suivant")));
  const auto other = await_report("other");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->at("location"), 1);
  // The navigation stayed in the same window, so its id still holds, but the places now come from
  // the new page's own report.
  ASSERT_TRUE(input.click(*window, place_of(*other, "notifier")));
  const auto denied = await_report("other-notifications");
  ASSERT_TRUE(denied);
  EXPECT_EQ(denied->at("permission"), "denied");
  ASSERT_TRUE(input.click(*window, place_of(*other, "coller")));
  const auto refused = await_report("other-paste");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->value("error", ""), "NotAllowedError") << refused->dump();
  // Checked last, after the frame and the other origin have both reported their answers. The
  // script creates a notification before it reports, so the one counted here is the application's.
  EXPECT_EQ(notifications.shown().size(), 1u);
}

// A service that reads bodies as markup gets the page's text escaped:
// no link to follow, no picture to fetch.
TEST_F(PermissionsIntegration, NotificationBodiesAreTextNeverMarkup) {
  // "body-markup" is the capability by which a notification service declares that it interprets
  // markup in bodies; the escaping expected below depends on it.
  NotificationService notifications(bus->address(), {"actions", "body", "body-markup"});
  // Holds each character that the expected text shows escaped: angle brackets, double quotes and a
  // bare ampersand.
  const std::string body = R"(<a href="http://example.invalid/">ici</a> & <img src="http://example.invalid/x.png">)";
  trusted->serve("/app", trusted_page("const body = " + js(body) + ";\n" + R"JS(
    document.body.style.margin = "0";
    addEventListener("click", async () => {
      const permission = await Notification.requestPermission();
      new Notification("Lien", { body });
      new Notification("Encore", { body });
      t.report({ who: "shown", permission });
    });
    t.report({ who: "app" });
  )JS"));
  start_program(trusted->url("/app"));
  ASSERT_TRUE(await_report("app"));
  const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
  ASSERT_TRUE(window);
  // The listener is on the page's window, not on a button, so any point inside the page will do
  // and no places are reported.
  ASSERT_TRUE(XInput(x->display()).click(*window, {300, 300}));
  const auto shown = await_report("shown");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->at("permission"), "granted");
  // Both must have arrived before the loop, which would otherwise pass without checking anything
  // on an empty list.
  ASSERT_TRUE(notifications.await_shown(2, step_deadline()));
  for (const ShownNotification& notification : notifications.shown()) {
    // Escaped exactly once: `<a href="` becomes `&lt;a href=&quot;` and the lone `&` becomes
    // `&amp;`. A second pass would show as `&amp;lt;`.
    EXPECT_EQ(notification.body,
              "&lt;a href=&quot;http://example.invalid/&quot;&gt;ici&lt;/a&gt; &amp; &lt;img "
              "src=&quot;http://example.invalid/x.png&quot;&gt;");
  }
}

}  // namespace
}  // namespace brindlex::integration
