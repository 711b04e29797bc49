// Menus and tray icons asked for by an embedded page: built, read back,
// changed and removed; the window's menu bar and pop-ups driven with real
// pointer and key input; a tray icon as a tray host on the test's own
// session bus sees it. Choices must reach the page as events.
#include <gio/gio.h>

#include "harness/tray_watcher.hpp"
#include "harness/x_input.hpp"
#include "integration_test.hpp"

namespace brindlex::integration {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The refusal a tray icon gets when no tray host is on the session bus, compared word for word.
// The first test starts no TrayWatcher and so meets it; the tray test starts one before its
// program and gets its icon. A malformed or unknown argument is reported before this, as the last
// tray cases of the first test show.
const std::string no_tray_host =
    "Pas de zone de notification sur ce bureau (aucun hôte StatusNotifierItem sur le bus de session)";

// Reports every choice the page hears of as {who: "chosen", payload}.
constexpr const char* report_choices = R"JS(
const menu = window.__BRINDLEX__.menu;
const tray = window.__BRINDLEX__.tray;
const onChoice = {};  // item id → what the page does next, after reporting
await window.__BRINDLEX__.event.listen("brindlex://menu-item", async (event) => {
  await t.report({ who: "chosen", payload: event.payload });
  if (onChoice[event.payload.id]) await onChoice[event.payload.id]();
});
)JS";

// Each test hands start() the JavaScript its page runs, then waits for the page's reports by their
// `who`. Choices made in menus come back through next_choice(), in the order the test makes them.
class MenusAndTrayIntegration : public WindowTest {
 protected:
  // Puts the shared listener in front of the test's script as plain text, so `menu`, `tray` and
  // `onChoice` are in scope there and must not be declared again at the same level. The listener
  // is awaited before the script runs its first line, so it is in place before any menu exists to
  // choose from.
  void start(std::string_view script) {
    serve_embedded_script(std::string(report_choices) + std::string(script));
    start_program(untrusted->url("/never-loaded"), test_pages_program());
  }

  // The payload of the next choice the page reports.
  json next_choice() {
    // Gives a null value when no report comes in time. The caller's EXPECT_EQ then fails with a
    // readable comparison instead of reading an empty optional. Call it once for each input that
    // makes a choice.
    const auto report = await_report("chosen");
    return report ? report->at("payload") : json();
  }

  // Gives 0 when the window does not appear. ASSERT_TRUE cannot be used here because it returns
  // from a void function only, so the failure is recorded and the test goes on.
  WindowId main_window() {
    const auto window = find_window(x->display(), "Brindlex Vellumory", step_deadline());
    if (!window) ADD_FAILURE() << "no window";
    return window.value_or(0);
  }
};

// An entry as the program describes it when it is read back, with the values it has if the page
// gave none. Keys in `extra` replace these or are added: entry("grid", "Grille", {kind: check,
// checked: true}) keeps five of the six defaults, replaces `kind` and gains `checked`.
json entry(std::string id, std::string text, json extra = json::object()) {
  json item{{"id", std::move(id)}, {"kind", "item"}, {"text", std::move(text)}, {"enabled", true},
            {"accelerator", nullptr}, {"has_icon", false}};
  item.update(extra);
  return item;
}

// The cases share one program and one set of menus, so each expected value depends on the calls
// listed before it. Moving a case, or adding one that creates an entry or menu without an id,
// changes later answers, generated ids and entry counts included.
TEST_F(MenusAndTrayIntegration, MenusAreBuiltReadBackChangedAndRemoved) {
  // `save` has no `kind` and no `enabled`, so reading it back also checks that these default to
  // "item" and true.
  const std::string built = R"({ id: "m", items: [
    { id: "save", text: "_Enregistrer", accelerator: "Ctrl+S" },
    { id: "grid", kind: "check", text: "Grille", checked: true },
    { id: "sep", kind: "separator" },
    { id: "more", kind: "submenu", text: "Plus", items: [{ id: "about", text: "À propos", enabled: false }] } ] })";
  const json check_entry = entry("grid", "Grille", {{"kind", "check"}, {"checked", true}});
  // A separator is read back with these two keys only, so it is not built with entry().
  const json separator{{"id", "sep"}, {"kind", "separator"}};
  const json about = entry("about", "À propos", {{"enabled", false}});
  // The braces around `about` make an array of one entry. nlohmann::json builds an object from
  // braces only when every element is a pair that starts with a string, and `about` is itself an
  // object.
  const json more = entry("more", "Plus", {{"kind", "submenu"}, {"items", {about}}});
  // The page gives only an id and the action "copy" for this one. The label and the shortcut
  // expected here are filled in by the program from the action.
  const json copy = entry("copy", "_Copier", {{"accelerator", "Ctrl+C"}, {"action", "copy"}});
  // `save` as it stands between the two set_icon calls. The later read of the whole menu expects
  // it without an icon, after the call with `icon: null`.
  const json changed_save =
      entry("save", "Enregistrer _sous", {{"enabled", false}, {"accelerator", "Ctrl+Shift+S"}, {"has_icon", true}});
  const json unchecked = entry("grid", "Grille", {{"kind", "check"}, {"checked", false}});
  // The entry is added without an id and gets a generated one. Entries and menus draw on the same
  // counter: this takes 1, the separator of the default menu `app` takes 2, and the next menu
  // without an id is therefore "menu-3".
  const json help = entry("item-1", "Aide");
  // The text of a refused argument. The command is passed with its "host:" prefix, as the page
  // calls it, since the message quotes it whole.
  const auto args_text = [](std::string key, std::string command, std::string what) {
    return "invalid args `" + key + "` for command `" + command + "`: " + what;
  };
  // The command appears twice in the result: missing("menu", "host:menu|items") gives "invalid
  // args `menu` for command `host:menu|items`: command host:menu|items missing required key menu".
  const auto missing = [&](std::string key, std::string command) {
    return args_text(key, command, "command " + command + " missing required key " + key);
  };

  // `m` starts as save, grid, sep, more. Appending copy, prepending first and inserting mid at
  // position 2 gives first, save, mid, grid, sep, more, copy: positions count from 0, after the
  // prepend. Removing mid, first and more leaves save, grid, sep, copy, the 4 entries quoted by
  // the position refusals. Removing the submenu entry `more` also removes the menu of that name
  // and its entry `about`. Refused calls must change nothing, or that count would differ from one
  // refusal to the next.
  const std::vector<CallCase> cases{
      {"host:menu|new", built, resolved("m")},
      {"host:menu|items", "{ menu: 'm' }",
       resolved({entry("save", "_Enregistrer", {{"accelerator", "Ctrl+S"}}), check_entry, separator, more})},
      {"host:menu|append", "{ menu: 'm', item: { id: 'copy', action: 'copy' } }", resolved("copy")},
      {"host:menu|prepend", "{ menu: 'm', item: { id: 'first', text: 'Premier' } }", resolved("first")},
      {"host:menu|insert", "{ menu: 'm', item: { id: 'mid', text: 'Milieu' }, position: 2 }", resolved("mid")},
      {"host:menu|append", "{ menu: 'more', item: { text: 'Aide' } }", resolved("item-1")},
      {"host:menu|set_text", "{ id: 'save', text: 'Enregistrer _sous' }", resolved(nullptr)},
      {"host:menu|text", "{ id: 'save' }", resolved("Enregistrer _sous")},
      {"host:menu|set_enabled", "{ id: 'save', enabled: false }", resolved(nullptr)},
      {"host:menu|is_enabled", "{ id: 'save' }", resolved(false)},
      {"host:menu|is_enabled", "{ id: 'grid' }", resolved(true)},
      {"host:menu|set_checked", "{ id: 'grid', checked: false }", resolved(nullptr)},
      {"host:menu|is_checked", "{ id: 'grid' }", resolved(false)},
      {"host:menu|set_icon", "{ id: 'save', icon: image }", resolved(nullptr)},
      {"host:menu|set_accelerator", "{ id: 'save', accelerator: 'Ctrl+Shift+S' }", resolved(nullptr)},
      {"host:menu|get", "{ id: 'm' }",
       resolved({{"id", "m"},
                 {"items",
                  {entry("first", "Premier"), changed_save, entry("mid", "Milieu"), unchecked, separator,
                   entry("more", "Plus", {{"kind", "submenu"}, {"items", {about, help}}}), copy}}})},
      {"host:menu|get", "{ id: 'more' }", resolved({{"id", "more"}, {"items", {about, help}}})},
      {"host:menu|get", "{ id: 'nothing' }", resolved(nullptr)},
      {"host:menu|set_icon", "{ id: 'save', icon: null }", resolved(nullptr)},
      {"host:menu|remove", "{ menu: 'm', item: 'mid' }", resolved(nullptr)},
      {"host:menu|remove_at", "{ menu: 'm', position: 0 }", resolved("first")},
      {"host:menu|text", "{ id: 'mid' }", rejected("Entrée de menu inconnue : mid")},
      {"host:menu|remove", "{ menu: 'm', item: 'more' }", resolved(nullptr)},
      {"host:menu|get", "{ id: 'more' }", resolved(nullptr)},
      {"host:menu|text", "{ id: 'about' }", rejected("Entrée de menu inconnue : about")},
      {"host:menu|items", "{ menu: 'm' }",
       resolved({entry("save", "Enregistrer _sous", {{"enabled", false}, {"accelerator", "Ctrl+Shift+S"}}), unchecked,
                 separator, copy})},
      {"host:menu|create_default", "{ id: 'app' }", resolved("app")},
      {"host:menu|text", "{ id: 'app.quit' }", resolved("_Quitter")},
      {"host:menu|text", "{ id: 'app.edit' }", resolved("É_dition")},
      {"host:menu|is_enabled", "{ id: 'app.paste' }", resolved(true)},
      // Its separator took "item-2".
      {"host:menu|create_default", "{}", resolved("menu-3")},
      // Refusals, each with its text.
      {"host:menu|new", "{ id: 'm' }", rejected("Identifiant de menu déjà pris : m")},
      {"host:menu|new", "{ items: [{ kind: 'radio', text: 'x' }] }", rejected("Sorte d'entrée de menu inconnue : radio")},
      {"host:menu|items", "{}", rejected(missing("menu", "host:menu|items"))},
      {"host:menu|items", "{ menu: 3 }", rejected(args_text("menu", "host:menu|items", "expected a string, found the number 3"))},
      {"host:menu|append", "{ menu: 'nope', item: { text: 'x' } }", rejected("Menu inconnu : nope")},
      {"host:menu|append", "{ menu: 'm' }", rejected(missing("item", "host:menu|append"))},
      {"host:menu|append", "{ menu: 'm', item: {} }", rejected(missing("item.text", "host:menu|append"))},
      {"host:menu|insert", "{ menu: 'm', item: { text: 'x' }, position: 1.5 }",
       rejected(args_text("position", "host:menu|insert", "expected an integer, found the number 1.5"))},
      {"host:menu|insert", "{ menu: 'm', item: { text: 'x' }, position: 1e300 }",
       rejected(args_text("position", "host:menu|insert", "expected an integer, found the number 1e+300"))},
      {"host:menu|insert", "{ menu: 'm', item: { text: 'x' }, position: 99 }",
       rejected("Position hors du menu m : 99 (4 entrées)")},
      {"host:menu|remove_at", "{ menu: 'm', position: -1 }", rejected("Position hors du menu m : -1 (4 entrées)")},
      {"host:menu|remove", "{ menu: 'app.file', item: 'save' }", rejected("L'entrée save n'est pas dans le menu app.file")},
      {"host:menu|set_checked", "{ id: 'save', checked: true }", rejected("Entrée sans coche : save")},
      {"host:menu|set_checked", "{ id: 'grid', checked: 'oui' }",
       rejected(args_text("checked", "host:menu|set_checked", "expected a boolean, found a string"))},
      {"host:menu|set_accelerator", "{ id: 'save', accelerator: 'S' }", rejected("Raccourci clavier invalide : S")},
      {"host:menu|set_accelerator", "{ id: 'app.file', accelerator: 'Ctrl+F' }",
       rejected("Une entrée de sous-menu n'a pas de raccourci : app.file")},
      {"host:menu|set_icon", "{ id: 'save', icon: 999 }", rejected("Ressource inconnue : 999")},
      {"host:menu|set_icon", "{ id: 'save' }", rejected(missing("icon", "host:menu|set_icon"))},
      {"host:menu|text", "{ id: 'sep' }", rejected("Un séparateur n'a ni texte, ni état, ni icône, ni raccourci : sep")},
      {"host:menu|popup", "{ menu: 'nope' }", rejected("Menu inconnu : nope")},
      {"host:menu|popup", "{ menu: 'm', x: 10 }", rejected(missing("y", "host:menu|popup"))},
      {"host:menu|popup", "{ menu: 'm', x: 1e9, y: 0 }", rejected("Position hors de la fenêtre : x = 1000000000.0")},
      {"host:menu|set_as_window_menu", "{ menu: 'nope' }", rejected("Menu inconnu : nope")},
      {"host:menu|set_as_window_menu", "{}", rejected(missing("menu", "host:menu|set_as_window_menu"))},
      {"host:menu|set_as_app_menu", "{ menu: 'm' }",
       rejected("Opération sans équivalent sur ce bureau : host:menu|set_as_app_menu")},
      {"host:menu|set_as_help_menu", "{ menu: 'm' }",
       rejected("Opération sans équivalent sur ce bureau : host:menu|set_as_help_menu")},
      {"host:menu|set_as_windows_menu", "{ menu: 'm' }",
       rejected("Opération sans équivalent sur ce bureau : host:menu|set_as_windows_menu")},
      // Nothing on this session bus shows tray icons.
      {"host:tray|new", "{ id: 't', title: 'x' }", rejected(no_tray_host)},
      {"host:tray|get", "{ id: 't' }", resolved(nullptr)},
      {"host:tray|set_title", "{ id: 't', title: 'x' }", rejected("Icône de zone de notification inconnue : t")},
      {"host:tray|remove", "{ id: 't' }", rejected("Icône de zone de notification inconnue : t")},
      {"host:tray|set_visible", "{ id: 't' }", rejected(missing("visible", "host:tray|set_visible"))},
      {"host:tray|set_icon_path", "{ id: 't', path: '/nowhere/icon.png' }",
       rejected("Icône de zone de notification inconnue : t")},
      {"host:tray|set_icon_bytes", "{ id: 't', bytes: [] }", rejected("Icône de zone de notification inconnue : t")},
      {"host:tray|set_menu", "{ id: 't', menu: null }", rejected("Icône de zone de notification inconnue : t")},
      {"host:tray|new", "{ menu: 'nope' }", rejected("Menu inconnu : nope")},
      {"host:tray|new", "{ icon_path: '/nowhere/icon.png' }", {}, "Image illisible : "},
      {"host:tray|new", "{ icon_path: '/nowhere/icon.png', icon_image: image }",
       rejected("Une seule image à la fois : icon_path, icon_bytes ou icon_image")},
      {"host:tray|new", "{ icon_bytes: [1, 256] }",
       rejected(args_text("icon_bytes", "host:tray|new", "expected an array of bytes, found an array"))},
  };
  // The arguments of the cases are JavaScript source evaluated in the page, so `image` must be
  // declared ahead of them. Its pixels are 4 × 4 with four bytes each, hence the array of 64.
  start("const image = (await t.call('host:image|from_rgba', { rgba: Array(64).fill(200), width: 4, height: 4 })).value;\n" +
        call_cases_script(cases, "menus"));
  const auto report = await_report("menus");
  ASSERT_TRUE(report);
  expect_outcomes(cases, *report);
}

TEST_F(MenusAndTrayIntegration, MenuBarChoicesReachThePage) {
  // The handler for `grid` is set before "bar" is reported, and the test sends no input until it
  // has that report, so the handler cannot be late. Both loops ask for the page's position every
  // 20 ms because the calls that install and remove the bar answer before the new layout is in
  // effect. A layout that never comes shows up in the test as a report that is missing.
  start(R"JS(
    await menu.create_default({ id: "app" });
    await menu.prepend({ menu: "app.file", item: { id: "save", text: "_Enregistrer", accelerator: "Ctrl+S" } });
    await menu.append({ menu: "app.view", item: { id: "grid", kind: "check", text: "_Grille" } });
    const before = await t.call("host:webview|position");
    const installed = await t.call("host:menu|set_as_window_menu", { menu: "app" });
    // The window lays the bar out at its next frame.
    let at = await t.call("host:webview|position");
    while (at.ok && at.value.y === 0) {
      await new Promise((resolve) => setTimeout(resolve, 20));
      at = await t.call("host:webview|position");
    }
    onChoice.grid = async () => {
      const checked = await t.call("host:menu|is_checked", { id: "grid" });
      const removed = await t.call("host:menu|set_as_window_menu", { menu: null });
      let at = await t.call("host:webview|position");
      while (at.ok && at.value.y !== 0) {
        await new Promise((resolve) => setTimeout(resolve, 20));
        at = await t.call("host:webview|position");
      }
      t.report({ who: "bar-removed", checked, removed, at });
    };
    t.report({ who: "bar", before, installed, at });
  )JS");
  const auto bar = await_report("bar");
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->at("before"), resolved({{"x", 0}, {"y", 0}}));
  // Must hold before the position is used, since a refused installation leaves no bar to measure
  // or click.
  ASSERT_EQ(bar->at("installed"), resolved(nullptr));
  // The page now starts under the menu bar.
  const int bar_height = bar->at("at").at("value").at("y");
  EXPECT_GT(bar_height, 10);

  // Looked up after the bar is in place. The clicks below are relative to this window, whose top
  // strip of `bar_height` pixels is the bar.
  const WindowId window = main_window();
  XInput input(x->display());
  TopLevelWatch watch(x->display());
  // The keys sent below reach the program only while its window has the keyboard.
  ASSERT_TRUE(input.focus(window, false));

  // A click on « Fichier » opens it; the arrow key goes down into it and
  // Return chooses « Enregistrer ».
  ASSERT_TRUE(input.click(window, {20, bar_height / 2}));
  // The keys must wait for the menu. Sent earlier, they would go to the page and choose nothing.
  ASSERT_TRUE(watch.await_menu(step_deadline())) << "the menu did not open";
  screenshot("fichier");
  // Down lands on `save` because the page prepended it to `app.file`. An entry placed before it
  // would change what Return chooses.
  ASSERT_TRUE(input.key("Down"));
  ASSERT_TRUE(input.key("Return"));
  // `menu` names the menu that directly holds the entry, here `app.file` and not the bar `app`. A
  // plain entry reports no `checked`, and a choice made outside the tray no `tray`.
  EXPECT_EQ(next_choice(), json({{"id", "save"}, {"menu", "app.file"}}));
  // Waits for the menu to close, because an open one would take the shortcut sent next.
  EXPECT_TRUE(watch.await_no_menu(step_deadline()));

  // Its shortcut works while the page has the keyboard.
  ASSERT_TRUE(input.key("ctrl+s"));
  // The same payload as from the click, so the page cannot tell a shortcut from a choice in the
  // menu.
  EXPECT_EQ(next_choice(), json({{"id", "save"}, {"menu", "app.file"}}));

  // Alt and an access key open « Affichage »; a check entry reports its mark.
  ASSERT_TRUE(input.key("alt+a"));
  ASSERT_TRUE(watch.await_menu(step_deadline())) << "the menu did not open";
  screenshot("affichage");
  // The underscore in "_Grille" makes g its access key, which works without Alt once the menu is
  // open.
  ASSERT_TRUE(input.key("g"));
  // The entry was created without `checked`, so it starts unmarked and its first choice turns it
  // on. The payload carries the state after the change.
  EXPECT_EQ(next_choice(), json({{"id", "grid"}, {"menu", "app.view"}, {"checked", true}}));
  // The page's listener reports the choice first and runs the handler for `grid` afterwards, so
  // this report follows the one just read.
  const auto removed = await_report("bar-removed");
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->at("checked"), resolved(true));
  EXPECT_EQ(removed->at("removed"), resolved(nullptr));
  // The page is back where it was before the bar was installed, with no strip left above it.
  EXPECT_EQ(removed->at("at"), resolved({{"x", 0}, {"y", 0}}));
}

TEST_F(MenusAndTrayIntegration, PopupAnswersWithTheChoiceOrNothing) {
  XInput input(x->display());
  TopLevelWatch watch(x->display());
  // Where the second pop-up is to open.
  const Point pointer{300, 200};
  // Done before the program starts. From here on the test sends keys only, so the pointer is still
  // at this place when the second pop-up is asked for.
  ASSERT_TRUE(input.move(pointer));
  // The call for a pop-up answers only once the menu has closed. The second one is therefore not
  // asked for until the first is dismissed, and the two are never open together.
  start(R"JS(
    await menu.new({ id: "context", items: [
      { id: "cut", text: "_Couper" }, { id: "mark", kind: "check", text: "_Marquer" },
      { kind: "separator" }, { id: "more", kind: "submenu", text: "_Plus", items: [{ id: "deep", text: "Profond" }] }] });
    const placed = t.call("host:menu|popup", { menu: "context", x: 100, y: 80 });
    t.report({ who: "popup-1", outcome: await placed });
    const atPointer = t.call("host:menu|popup", { menu: "context" });
    t.report({ who: "popup-2", outcome: await atPointer });
  )JS");

  // At the given place in the page; Escape closes it with no choice.
  const auto placed = watch.await_menu(step_deadline());
  ASSERT_TRUE(placed) << "the pop-up did not open";
  // No menu bar is set in this test, so the page fills the window from its top left corner and the
  // window's origin serves as the page's.
  const Point page = watch.origin(main_window());
  const Point at = watch.origin(*placed);
  // Both origins are on the screen, so their difference is the place in the page. With the window
  // at (50, 40) the pop-up is expected near (150, 120), give or take 8 pixels each way.
  EXPECT_NEAR(at.x - page.x, 100, 8);
  EXPECT_NEAR(at.y - page.y, 80, 8);
  screenshot("popup");
  ASSERT_TRUE(input.key("Escape"));
  const auto first = await_report("popup-1");
  ASSERT_TRUE(first);
  // Closing without a choice is a normal answer of null, not a refusal.
  EXPECT_EQ(first->at("outcome"), resolved(nullptr));

  // At the pointer; an access key chooses the check entry.
  const auto second = watch.await_menu(step_deadline(), *placed);
  ASSERT_TRUE(second) << "the second pop-up did not open";
  const Point opened = watch.origin(*second);
  // Compared with the pointer directly, without the window's origin, because both are screen
  // coordinates.
  EXPECT_NEAR(opened.x, pointer.x, 8);
  EXPECT_NEAR(opened.y, pointer.y, 8);
  ASSERT_TRUE(input.key("m"));
  // One choice is told in two ways: the event carries the whole payload, while the pop-up's own
  // call answers with the bare id, checked below.
  EXPECT_EQ(next_choice(), json({{"id", "mark"}, {"menu", "context"}, {"checked", true}}));
  const auto chosen = await_report("popup-2");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->at("outcome"), resolved("mark"));
  EXPECT_TRUE(watch.await_no_menu(step_deadline()));
}

TEST_F(MenusAndTrayIntegration, TrayIconShowsOnTheTrayHostAndItsMenuReachesThePage) {
  // Must exist before the page asks for its icon: with no tray host on the bus, the request is
  // refused with `no_tray_host`.
  TrayWatcher watcher(bus->address());
  // The handlers for `mute` and `close-tray` stay idle until the test clicks those entries through
  // the tray host, so each set of changes happens at a moment the test picks. The 24 × 24 PNG is
  // sent as a plain array of bytes. The raw image is 8 × 8 pixels of four bytes each.
  start(R"JS(
    // A real PNG, drawn by the page.
    const canvas = document.createElement("canvas");
    canvas.width = canvas.height = 24;
    const context2d = canvas.getContext("2d");
    context2d.fillStyle = "#2a7";
    context2d.fillRect(0, 0, 24, 24);
    const png = Array.from(new Uint8Array(await (await new Promise((r) => canvas.toBlob(r, "image/png"))).arrayBuffer()));
    const image = (await t.call("host:image|from_rgba", { rgba: Array(4 * 8 * 8).fill(90), width: 8, height: 8 })).value;

    await menu.new({ id: "traymenu", items: [
      { id: "show", text: "Afficher" }, { id: "mute", kind: "check", text: "Muet" }, { kind: "separator" },
      { id: "more", kind: "submenu", text: "Plus", items: [{ id: "close-tray", text: "Retirer" }] }] });
    const created = await t.call("host:tray|new",
        { id: "t", menu: "traymenu", title: "Brindlex", tooltip: "Tableur ouvert", icon_bytes: png });
    onChoice.mute = async () => {
      const shown = (await t.call("host:tray|get", { id: "t" })).value.icon_file;
      const calls = [
        await t.call("host:tray|set_icon_path", { id: "t", path: shown }),
        await t.call("host:tray|set_icon_bytes", { id: "t", bytes: png }),
        await t.call("host:tray|set_icon_bytes", { id: "t", bytes: [1, 2, 3] }),
        await t.call("host:tray|set_menu", { id: "t", menu: null }),
        await t.call("host:tray|set_menu", { id: "t", menu: "traymenu" }),
        await t.call("host:tray|set_title", { id: "t", title: "Autre titre" }),
        await t.call("host:tray|set_tooltip", { id: "t", tooltip: null }),
        await t.call("host:tray|set_visible", { id: "t", visible: false }),
        await t.call("host:tray|set_icon_image", { id: "t", image }),
        await t.call("host:tray|set_temp_dir", { id: "t", path: "icones" }),
        await t.call("host:tray|set_show_menu_on_left_click", { id: "t", show: true }),
        await t.call("host:tray|set_show_menu_on_left_click", { id: "t", show: false }),
      ];
      t.report({ who: "changed", calls, described: await t.call("host:tray|get", { id: "t" }) });
    };
    onChoice["close-tray"] = async () => {
      const removed = await t.call("host:tray|remove", { id: "t" });
      t.report({ who: "removed", removed, described: await t.call("host:tray|get", { id: "t" }) });
    };
    t.report({ who: "tray", created, described: await t.call("host:tray|get", { id: "t" }) });
  )JS");
  const auto created = await_report("tray");
  ASSERT_TRUE(created);
  ASSERT_EQ(created->at("created"), resolved("t"));
  const json described = created->at("described").at("value");
  // The program picks this path, so it is taken from the answer and put back into the expected
  // value. The comparison thus proves only that the key is there; the file's content and the
  // IconName read from the bus check the path itself.
  const fs::path icon_file = described.value("icon_file", "");
  EXPECT_EQ(described, json({{"id", "t"},
                             {"title", "Brindlex"},
                             {"tooltip", "Tableur ouvert"},
                             {"visible", true},
                             {"menu", "traymenu"},
                             {"show_menu_on_left_click", true},
                             {"icon_file", icon_file.string()}}));
  // Every PNG file starts with these eight bytes, so the picture the page sent did reach the disk
  // as one.
  EXPECT_EQ(read_file(icon_file).substr(0, 8), "\x89PNG\r\n\x1a\n");

  // What the tray host reads.
  const auto item = watcher.await_item(0, step_deadline());
  // The properties and the menu below are read through this item, so nothing after this can run
  // without it.
  ASSERT_TRUE(item) << "the icon never registered with the watcher";
  EXPECT_EQ(watcher.property(*item, "Title"), "Brindlex");
  // The tooltip reaches the tray host as the icon's accessible description. A null tooltip is read
  // there as an empty text, as checked after the changes.
  EXPECT_EQ(watcher.property(*item, "IconAccessibleDesc"), "Tableur ouvert");
  EXPECT_EQ(watcher.property(*item, "IconName"), icon_file.string());
  EXPECT_EQ(watcher.property(*item, "Status"), "Active");
  const auto layout = watcher.menu(*item);
  ASSERT_TRUE(layout);
  // Adds the whole layout to the message of any failure from here to the end of the test.
  SCOPED_TRACE(layout->dump());
  const auto show = find_menu_entry(*layout, "Afficher");
  const auto mute = find_menu_entry(*layout, "Muet");
  const auto more = find_menu_entry(*layout, "Plus");
  const auto close = find_menu_entry(*layout, "Retirer");
  ASSERT_TRUE(show && mute && more && close);
  // Afficher, Muet, the separator and Plus. Retirer is found as well but does not count here,
  // being inside Plus.
  EXPECT_EQ(layout->at("children").size(), 4u);
  EXPECT_EQ(layout->at("children")[2].value("type", ""), "separator");
  EXPECT_EQ(mute->value("toggle-type", ""), "checkmark");
  // The fallback -1 keeps a missing property apart from 0, which means unmarked.
  EXPECT_EQ(mute->value("toggle-state", -1), 0);
  EXPECT_EQ(more->value("children-display", ""), "submenu");

  // Clicks as the tray host sends them.
  ASSERT_TRUE(watcher.click(*item, show->at("id")));
  // A choice made from a tray icon also names the icon, under `tray`.
  EXPECT_EQ(next_choice(), json({{"id", "show"}, {"menu", "traymenu"}, {"tray", "t"}}));
  ASSERT_TRUE(watcher.click(*item, mute->at("id")));
  // This choice also starts the page's handler for `mute`, whose results come in the "changed"
  // report.
  EXPECT_EQ(next_choice(), json({{"id", "mute"}, {"menu", "traymenu"}, {"checked", true}, {"tray", "t"}}));

  const auto changed = await_report("changed");
  ASSERT_TRUE(changed);
  const json ok = resolved(nullptr);
  const json calls = changed->at("calls");
  // Guards the indexes below, which follow the order of the calls in the page's script. Adding a
  // call there means changing this count and those positions.
  ASSERT_EQ(calls.size(), 12u);
  // Index 2 is the call with the bytes 1, 2, 3, which form no picture. Only the start of the
  // message is compared, and the calls after it still succeed.
  EXPECT_TRUE(calls[2].value("error", "").starts_with("Image illisible : ")) << calls[2];
  EXPECT_EQ(json({calls[0], calls[1], calls[3], calls[4]}), json({ok, ok, ok, ok}));
  // Positions 5 to 11: title, tooltip, visibility, image, folder and a left click that opens the
  // menu succeed, six in all. Asking for a left click that does not open it is refused.
  EXPECT_EQ(std::vector<json>(calls.begin() + 5, calls.end()),
            std::vector<json>({ok, ok, ok, ok, ok, ok,
                  rejected("Sur ce bureau, un clic gauche sur une icône de zone de notification ouvre toujours son "
                           "menu : host:tray|set_show_menu_on_left_click")}));
  const json now = changed->at("described").at("value");
  // The path after the picture was replaced and the folder changed. The folder was set last, so
  // the file already in use had to move there too.
  const fs::path moved = now.value("icon_file", "");
  EXPECT_EQ(now.at("title"), "Autre titre");
  EXPECT_EQ(now.at("tooltip"), nullptr);
  EXPECT_EQ(now.at("visible"), false);
  // A relative folder is the program's own current folder's.
  EXPECT_EQ(moved.parent_path(), home->work() / "icones");
  EXPECT_TRUE(fs::exists(moved));
  EXPECT_FALSE(fs::exists(icon_file)) << "the old picture stays behind";
  EXPECT_EQ(watcher.property(*item, "Title"), "Autre titre");
  EXPECT_EQ(watcher.property(*item, "IconAccessibleDesc"), "");
  // Hiding the icon makes it Passive but leaves it on the bus, where its title, picture and menu
  // can still be read.
  EXPECT_EQ(watcher.property(*item, "Status"), "Passive");
  EXPECT_EQ(watcher.property(*item, "IconName"), moved.string());
  const auto marked = watcher.menu(*item);
  ASSERT_TRUE(marked);
  // The mark set by the earlier click is still there after the menu was taken off the icon and set
  // again.
  EXPECT_EQ(find_menu_entry(*marked, "Muet").value_or(json()).value("toggle-state", -1), 1);

  // An entry of a submenu (shown anew since the menu was set again), and
  // the icon taken away.
  const auto close_again = find_menu_entry(*marked, "Retirer");
  ASSERT_TRUE(close_again);
  ASSERT_TRUE(watcher.click(*item, close_again->at("id")));
  // `menu` is the submenu `more`, which holds the entry, and not `traymenu`, which the icon was
  // given.
  EXPECT_EQ(next_choice(), json({{"id", "close-tray"}, {"menu", "more"}, {"tray", "t"}}));
  const auto removed = await_report("removed");
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->at("removed"), resolved(nullptr));
  // Asking for an icon that is gone answers null, as for one that never existed, while changing or
  // removing one is refused.
  EXPECT_EQ(removed->at("described"), resolved(nullptr));
  // Removing the icon also deletes its picture from the folder the page chose.
  EXPECT_FALSE(fs::exists(moved));
  EXPECT_EQ(watcher.property(*item, "Title"), std::nullopt) << "the icon still answers on the bus";

  // The private folder goes with the program.
  end_program();
  // This is the folder the first picture was written to, before the page chose `icones`. It can
  // only be checked once the program has ended.
  EXPECT_FALSE(fs::exists(icon_file.parent_path()));
}

}  // namespace
}  // namespace brindlex::integration
