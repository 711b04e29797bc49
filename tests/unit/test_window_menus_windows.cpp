// The page's menus as Win32 menus, read back through the system's own
// calls: texts with their access keys and shortcuts, states, separators,
// submenus and the numbers WM_COMMAND carries back to the page's entries.

#include <gtest/gtest.h>

#include "host/webview2/habits/menus/shortcut_keys.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "operations/menu_operations.hpp"
#include "case_names.hpp"
#include "menus/menu_item_spec.hpp"
#include "host/webview2/operations/windows_host_operations.hpp"
#include "host/webview2/habits/menus/menu_building.hpp"
#include "host/webview2/habits/menus/menu_text.hpp"
#include "message_window.hpp"
#include "replies.hpp"

namespace brindlex::windows {
namespace {

using nlohmann::json;

// Checks the path from a page's menu description to a live Win32 menu and back. Descriptions are
// parsed into item specs, held in a model and built into menus whose command numbers come from
// CommandIds; the tests then read the result through the system's calls. The fixture drives the
// host operations as a page would, sends WM_COMMAND to its window and records the events and edit
// commands that come out. Further tests cover where pop-ups are placed, how virtual keys are named
// and when a key press matches a shortcut.
struct TextCase {
  const char* name;
  const char* text;
  const wchar_t* shown;
};

class AccessKeys : public ::testing::TestWithParam<TextCase> {};

TEST_P(AccessKeys, BecomeWin32Ampersands) {
  EXPECT_EQ(access_key_text(GetParam().text), GetParam().shown);
}

// A single underscore marks the access key and becomes an ampersand, and a doubled one stands for
// itself. A literal ampersand must be doubled, or Win32 would take it for a mark: "Noir & _blanc"
// gives "Noir && &blanc". An underscore with no letter after it is still converted, so "fin_"
// gives "fin&".
INSTANTIATE_TEST_SUITE_P(Cases, AccessKeys,
                         ::testing::Values(TextCase{"Plain", "Grille", L"Grille"},
                                           TextCase{"AccessKey", "_Fichier", L"&Fichier"},
                                           TextCase{"DoubleUnderscore", "mon__fichier", L"mon_fichier"},
                                           TextCase{"LiteralAmpersand", "Noir & _blanc", L"Noir && &blanc"},
                                           TextCase{"Accented", "_Édition", L"&Édition"},
                                           TextCase{"TrailingUnderscore", "fin_", L"fin&"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct ShortcutCase {
  const char* name;
  const char* accelerator;
  const wchar_t* shown;
};

class Shortcuts : public ::testing::TestWithParam<ShortcutCase> {};

// The accelerator goes through the same parser the menu items use, so the text is made from the
// parsed shortcut and not from the page's spelling. The assertion guards the dereference below it.
TEST_P(Shortcuts, AreWrittenAsFrenchMenusWriteThem) {
  const auto parsed = menus::parse_accelerator(GetParam().accelerator);
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(shortcut_text(*parsed), GetParam().shown);
}

// A letter is shown in upper case however it was written, so "Ctrl+Shift+z" gives "Ctrl+Maj+Z".
// The named key "plus" is shown as its sign, hence the two plus signs in "Ctrl++".
INSTANTIATE_TEST_SUITE_P(Cases, Shortcuts,
                         ::testing::Values(ShortcutCase{"CtrlLetter", "Ctrl+S", L"Ctrl+S"},
                                           ShortcutCase{"ShiftIsMaj", "Ctrl+Shift+z", L"Ctrl+Maj+Z"},
                                           ShortcutCase{"FunctionKey", "F11", L"F11"},
                                           ShortcutCase{"Named", "Alt+Return", L"Alt+Entrée"},
                                           ShortcutCase{"Plus", "Ctrl+plus", L"Ctrl++"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// One entry of a Win32 menu as the system gives it back.
struct ReadEntry {
  // The raw menu text: access key ampersands, and a tab before the shortcut when there is one.
  std::wstring text;
  UINT type = 0;
  UINT state = 0;
  UINT id = 0;
  // Null for an entry that opens nothing.
  HMENU submenu = nullptr;
};

// Entries are addressed by position, not by command number, so separators count too. A failed read
// is reported without stopping the test, and the entry then comes back with empty text.
ReadEntry read_entry(HMENU menu, int position) {
  wchar_t text[256] = {};
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
  info.dwTypeData = text;
  // Counted in characters with the closing null, so a text longer than 255 characters would be
  // cut.
  info.cch = static_cast<UINT>(std::size(text));
  EXPECT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) << position;
  return {text, info.fType, info.fState, info.wID, info.hSubMenu};
}

// GoogleTest's fatal assertions need a function returning void, so a parse error is only recorded
// here and the caller gets an empty list.
std::vector<menus::ItemSpec> entries_of(const char* text) {
  auto entries = menus::parse_item_specs(json::parse(text), "host:menu|new", "items");
  EXPECT_TRUE(entries) << entries.error();
  return entries ? *entries : std::vector<menus::ItemSpec>{};
}

// The tests below reach these entries by position: under "file", save is 0, the separator 1, grid
// 2, old 3 and empty 4. Reordering or inserting entries means changing those numbers as well.
constexpr const char* sample_menu = R"([
  {"id": "file", "kind": "submenu", "text": "_Fichier", "items": [
    {"id": "save", "text": "_Enregistrer", "accelerator": "Ctrl+S"},
    {"kind": "separator"},
    {"id": "grid", "kind": "check", "text": "Grille & axes", "checked": true},
    {"id": "old", "text": "Ancien", "enabled": false},
    {"id": "empty", "kind": "submenu", "text": "Vide", "items": []}
  ]},
  {"id": "help", "text": "Aide"}
])";

TEST(WindowMenuBuilding, ReadsBackTextsStatesSeparatorsSubmenusAndIds) {
  menus::MenuModel model;
  ASSERT_TRUE(model.create("bar", entries_of(sample_menu)));
  // One table serves both builds in this test; that is what lets the second build find the numbers
  // given in the first.
  CommandIds ids;
  const auto bar = build_menu(model, **model.find_menu("bar"), ids, MenuForm::bar);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar.get()), 2);

  const ReadEntry file = read_entry(bar.get(), 0);
  EXPECT_EQ(file.text, L"&Fichier");
  ASSERT_NE(file.submenu, nullptr);
  EXPECT_EQ(read_entry(bar.get(), 1).text, L"Aide");
  EXPECT_EQ(ids.item_for(read_entry(bar.get(), 1).id), "help");

  // Win32 destroys submenus along with their parent, so this handle is good only while bar is.
  HMENU inner = file.submenu;
  ASSERT_EQ(GetMenuItemCount(inner), 5);
  const ReadEntry save = read_entry(inner, 0);
  // The tab makes Windows put the shortcut in its own column at the right.
  EXPECT_EQ(save.text, L"&Enregistrer\tCtrl+S");
  EXPECT_EQ(save.state & (MFS_CHECKED | MFS_DISABLED), 0u);
  EXPECT_EQ(ids.item_for(save.id), "save");
  EXPECT_NE(read_entry(inner, 1).type & MFT_SEPARATOR, 0u);
  const ReadEntry grid = read_entry(inner, 2);
  EXPECT_EQ(grid.text, L"Grille && axes");
  EXPECT_NE(grid.state & MFS_CHECKED, 0u);
  EXPECT_EQ(ids.item_for(grid.id), "grid");
  EXPECT_NE(read_entry(inner, 3).state & MFS_DISABLED, 0u);
  // Nothing to open: greyed out, with no submenu.
  const ReadEntry empty = read_entry(inner, 4);
  EXPECT_NE(empty.state & MFS_DISABLED, 0u);
  EXPECT_EQ(empty.submenu, nullptr);

  // A rebuild keeps every entry's number.
  const auto again = build_menu(model, **model.find_menu("bar"), ids, MenuForm::popup);
  ASSERT_NE(again, nullptr);
  // The second build is a pop-up instead of a bar, yet save must have the same number: it follows
  // the entry's id, not the menu handle or the form.
  EXPECT_EQ(read_entry(GetSubMenu(again.get(), 0), 0).id, save.id);
}

TEST(CommandIds, KeepNumbersWhileEntriesExistAndFreeThemAfter) {
  CommandIds ids;
  const UINT a = ids.id_for("a"), b = ids.id_for("b");
  EXPECT_NE(a, b);
  EXPECT_GE(a, CommandIds::first);
  EXPECT_EQ(ids.id_for("a"), a);
  // Entries for which the predicate is false lose their number. Here a goes and b stays with the
  // number it had; nothing is renumbered.
  ids.keep_only([](const std::string& item) { return item == "b"; });
  EXPECT_EQ(ids.item_for(a), std::nullopt);
  EXPECT_EQ(ids.item_for(b), "b");
  // Zero must never name an entry: TrackPopupMenu returns it for a menu closed without a choice
  // when asked to return the command.
  EXPECT_EQ(ids.item_for(0), std::nullopt);
}

// The Windows host's operations in a real window: the page builds a menu,
// makes it the window's bar, and a WM_COMMAND of one of its entries comes
// back to the page as the same event as on Linux.
class WindowMenuBar : public ::testing::Test {
 protected:
  // Runs one operation as an embedded page would. The responder writes into a local, so the
  // operation has to answer before this returns; with no answer by then, the caller gets a failure
  // saying so.
  CommandResult run(std::string_view name, const json& arguments) {
    std::optional<CommandResult> result;
    m_operations.run(name, CallArguments(arguments), PageClass::embedded,
                     Responder([&](PreparedReply reply) { result = testing::result_of_reply(reply); }));
    return result.value_or(command_failure("(no answer yet)"));
  }
  // The menu must exist before it can be named as the window's bar. A fatal assertion here leaves
  // only this helper, not the test that called it.
  void build_bar() {
    ASSERT_TRUE(run("host:menu|new", {{"id", "bar"}, {"items", json::parse(sample_menu)}}));
    ASSERT_TRUE(run("host:menu|set_as_window_menu", {{"menu", "bar"}}));
    ASSERT_NE(GetMenu(m_window.handle()), nullptr);
  }
  // Numbers are handed out while the menu is built, so they are read from the live bar and not
  // written into the tests.
  UINT id_of(int top, int inner) const {
    return read_entry(GetSubMenu(GetMenu(m_window.handle()), top), inner).id;
  }

  // Declaration order matters: m_operations takes this window's handle and m_page_events when it
  // is constructed, so both must come before it. It is also destroyed ahead of them.
  testing::MessageWindow m_window;
  std::vector<json> m_events;
  std::vector<std::string> m_edits;
  PageEvents m_page_events{[this](const json& message) { m_events.push_back(message); }};
  // Tasks run at once instead of being queued, so effects can be checked without a message loop.
  // The last callback records edit commands in place of an engine that would carry them out.
  WindowsHostOperations m_operations{m_window.handle(), [](std::move_only_function<void()> task) { task(); },
                                     m_page_events,
                                     [this](std::string_view command) { m_edits.emplace_back(command); }};
  void SetUp() override {
    ASSERT_NE(m_window.handle(), nullptr);
    // The page listens for its menus' choices, as a page does.
    ASSERT_TRUE(run("host:event|listen", {{"event", "brindlex://menu-item"}}));
    // Without this route a WM_COMMAND sent to the window would never reach the operations under
    // test.
    m_window.handle_messages = [this](UINT message, WPARAM wparam, LPARAM lparam) {
      return m_operations.window_message(message, wparam, lparam);
    };
  }
  // m_operations is destroyed before m_window, so a message arriving in between must not find a
  // handler that calls into it.
  void TearDown() override { m_window.handle_messages = nullptr; }
};

TEST_F(WindowMenuBar, CommandsReachThePageAsMenuItemEvents) {
  build_bar();
  // SendMessageW returns only after the window has handled the message, so the event can be
  // checked on the next line.
  SendMessageW(m_window.handle(), WM_COMMAND, MAKEWPARAM(id_of(0, 0), 0), 0);
  ASSERT_EQ(m_events.size(), 1u);
  // The payload's menu is "file", the submenu that directly holds the entry, not "bar".
  EXPECT_EQ(m_events[0], (json{{"event", "brindlex://menu-item"}, {"payload", {{"id", "save"}, {"menu", "file"}}}}));

  // Windows turns no check mark by itself: the host does, and the bar shows it.
  SendMessageW(m_window.handle(), WM_COMMAND, MAKEWPARAM(id_of(0, 2), 0), 0);
  ASSERT_EQ(m_events.size(), 2u);
  // The grid starts checked, so one click must report false. Unlike the event for save, this one
  // carries the state.
  EXPECT_EQ(m_events[1]["payload"], (json{{"id", "grid"}, {"menu", "file"}, {"checked", false}}));
  EXPECT_EQ(read_entry(GetSubMenu(GetMenu(m_window.handle()), 0), 2).state & MFS_CHECKED, 0u);
  // The default is true so that a call that fails cannot pass for an unchecked entry.
  EXPECT_EQ(run("host:menu|is_checked", {{"id", "grid"}}).value_or(true), false);

  // Numbers no entry holds are not the menus'.
  SendMessageW(m_window.handle(), WM_COMMAND, MAKEWPARAM(0x0FFF, 0), 0);
  EXPECT_EQ(m_events.size(), 2u);
}

TEST_F(WindowMenuBar, ChangesShowOnTheBarAndItCanBeTakenAway) {
  build_bar();
  ASSERT_TRUE(run("host:menu|set_text", {{"id", "save"}, {"text", "_Sauver"}}));
  ASSERT_TRUE(run("host:menu|set_enabled", {{"id", "save"}, {"enabled", false}}));
  const ReadEntry save = read_entry(GetSubMenu(GetMenu(m_window.handle()), 0), 0);
  // Only the label was replaced; the accelerator given at creation must survive the change.
  EXPECT_EQ(save.text, L"&Sauver\tCtrl+S");
  EXPECT_NE(save.state & MFS_DISABLED, 0u);
  ASSERT_TRUE(run("host:menu|append", {{"menu", "bar"}, {"item", {{"id", "view"}, {"text", "_Affichage"}}}}));
  // The sample has two top-level entries, so the appended one makes three. The bar is fetched
  // afresh, as a change may have replaced its handle.
  EXPECT_EQ(GetMenuItemCount(GetMenu(m_window.handle())), 3);
  // A null menu name takes the bar off the window.
  ASSERT_TRUE(run("host:menu|set_as_window_menu", {{"menu", nullptr}}));
  EXPECT_EQ(GetMenu(m_window.handle()), nullptr);
}

TEST_F(WindowMenuBar, DefaultMenuEntriesActInsteadOfTellingThePage) {
  ASSERT_TRUE(run("host:menu|create_default", {{"id", "d"}}));
  ASSERT_TRUE(run("host:menu|set_as_window_menu", {{"menu", "d"}}));
  // Édition is the second menu; its entries' ids are fixed ("d.copy").
  HMENU edit = GetSubMenu(GetMenu(m_window.handle()), 1);
  ASSERT_NE(edit, nullptr);
  bool found = false;
  for (int at = 0; at < GetMenuItemCount(edit); ++at) {
    const ReadEntry entry = read_entry(edit, at);
    // The entry is found by its label, since its number is known only once the menu is built. The
    // prefix leaves out the shortcut, which is checked separately.
    if (entry.text.starts_with(L"&Copier")) {
      found = true;
      EXPECT_EQ(entry.text, L"&Copier\tCtrl+C");
      SendMessageW(m_window.handle(), WM_COMMAND, MAKEWPARAM(entry.id, 0), 0);
    }
  }
  EXPECT_TRUE(found);
  // Exactly one command must come out of the click. The page has listened for menu events since
  // SetUp, so the empty event list shows that the entry kept its choice to itself.
  EXPECT_EQ(m_edits, std::vector<std::string>{"copy"});
  EXPECT_TRUE(m_events.empty());
}

// A handled accelerator never reaches the page (AcceleratorKeyPressed's
// reference page), and execCommand("paste") does nothing in WebView2
// (WebView2Feedback #1945): the default menu's editing keys are left to
// the page and the engine, and only a click on the entry acts.
TEST_F(WindowMenuBar, TheDefaultMenusEditingKeysStayThePagesAndTheEngines) {
  ASSERT_TRUE(run("host:menu|create_default", {{"id", "d"}}));
  ASSERT_TRUE(run("host:menu|set_as_window_menu", {{"menu", "d"}}));
  // For letters, the virtual key code is the upper-case character itself.
  for (const UINT key : {'C', 'V', 'X', 'Z', 'A'}) {
    // False leaves the key unhandled. The empty lists checked after the loop show that the refusal
    // had no side effect either.
    EXPECT_FALSE(m_operations.shortcut(key, true, false, false)) << "Ctrl+" << static_cast<char>(key);
  }
  EXPECT_TRUE(m_edits.empty());
  EXPECT_TRUE(m_events.empty());
}

// A pop-up asked for at the page's (x, y) opens there at any zoom: the
// page's CSS pixels grow with it.
TEST(WindowMenuPopups, ArePlacedWithThePagesZoom) {
  testing::MessageWindow window;
  std::vector<POINT> shown;
  double zoom = 2.0;
  WindowMenus menus(window.handle(), WindowMenuHooks{{}, {}, [](std::move_only_function<void()> task) { task(); },
                                                     [&shown](HMENU, POINT at) {
                                                       shown.push_back(at);
                                                       return UINT{0};
                                                     },
                                                     [&zoom] { return zoom; }});
  const auto items = menus::parse_item_specs(nlohmann::json::parse(R"([{"id": "a", "text": "Un"}])"), "test", "items");
  ASSERT_TRUE(items);
  ASSERT_TRUE(menus.model().create(std::string("m"), *items));
  std::optional<nlohmann::json> answer;
  const auto popup = [&] {
    menus.popup("m", std::pair{10.0, 20.0}, Responder([&answer](PreparedReply) { answer = nlohmann::json(); }));
  };
  popup();
  zoom = 1.0;
  popup();
  ASSERT_EQ(shown.size(), 2u);
  const UINT dpi = GetDpiForWindow(window.handle());
  // Windows counts 96 dots per inch as a scale of 1, and a reading of 0 falls back to that. At 144
  // the scale is 1.5, so x = 10 at zoom 2 lands 10 * 2 * 1.5 = 30 pixels from the origin.
  const double scale = dpi == 0 ? 1.0 : dpi / 96.0;
  POINT origin{};
  // The recorded points are in screen coordinates while the page's are relative to the client
  // area, so the client origin is subtracted before comparing.
  ClientToScreen(window.handle(), &origin);
  EXPECT_EQ(shown[0].x - origin.x, std::lround(20 * scale));
  EXPECT_EQ(shown[0].y - origin.y, std::lround(40 * scale));
  EXPECT_EQ(shown[1].x - origin.x, std::lround(10 * scale));
}

TEST_F(WindowMenuBar, AppMenusAnswerAsOnLinux) {
  const auto refused = run("host:menu|set_as_help_menu", {{"menu", "x"}});
  ASSERT_FALSE(refused);
  // The menu "x" was never created, yet the refusal names the operation: the answer does not
  // depend on the menu existing.
  EXPECT_EQ(refused.error(), "Opération sans équivalent sur ce bureau : host:menu|set_as_help_menu");
}

}  // namespace
}  // namespace brindlex::windows

namespace brindlex::windows {
namespace {

TEST(ShortcutKeys, KeysAreReadAsShortcutsWriteThem) {
  EXPECT_EQ(shortcut_key_names('S'), std::vector<std::string>{"s"});
  EXPECT_EQ(shortcut_key_names('7'), std::vector<std::string>{"7"});
  EXPECT_EQ(shortcut_key_names(VK_F11), std::vector<std::string>{"F11"});
  EXPECT_EQ(shortcut_key_names(VK_RETURN), std::vector<std::string>{"Return"});
  EXPECT_EQ(shortcut_key_names(VK_NEXT), std::vector<std::string>{"Page_Down"});
  // The keypad's minus has two spellings, the key's name and its sign, so a shortcut written
  // either way can match.
  EXPECT_EQ(shortcut_key_names(VK_SUBTRACT), (std::vector<std::string>{"minus", "-"}));
  // A modifier alone names no key, so holding Shift cannot match a shortcut.
  EXPECT_TRUE(shortcut_key_names(VK_SHIFT).empty());
}

// On a French keyboard the digit row types "&", "é", "\"" ... without
// Shift, and "-" is on the 6: Ctrl+1 and Ctrl+minus are still found.
TEST(ShortcutKeys, DigitsAndMinusDoNotDependOnTheLayout) {
  const HKL before = GetKeyboardLayout(0);
  const HKL french = LoadKeyboardLayoutW(L"0000040C", KLF_ACTIVATE);
  // Loading may succeed without the layout taking effect. On a French layout the 1 key types "&",
  // so getting "1" back means the test would prove nothing, and it is skipped once the former
  // layout is restored.
  if (french == nullptr || MapVirtualKeyW('1', MAPVK_VK_TO_CHAR) == '1') {
    ActivateKeyboardLayout(before, 0);
    GTEST_SKIP() << "no French layout here";
  }
  const auto names_of = [](UINT key) { return shortcut_key_names(key); };
  // The names depend on the active layout, so both keys are read before the former one comes back.
  // The checks come after that, with the thread's layout already restored.
  const auto one = names_of('1');
  const auto six = names_of('6');
  ActivateKeyboardLayout(before, 0);
  EXPECT_NE(std::ranges::find(one, "1"), one.end());
  EXPECT_NE(std::ranges::find(six, "6"), six.end());
  EXPECT_NE(std::ranges::find(six, "minus"), six.end()) << "the key that types \"-\" there";
}

// The three flags are Ctrl, Shift and Alt, in that order. One too many refuses the match just as
// one missing does.
TEST(ShortcutKeys, ModifiersMustBeExactlyThoseWritten) {
  const auto ctrl_s = *menus::parse_accelerator("Ctrl+S");
  EXPECT_TRUE(is_pressed(ctrl_s, 'S', true, false, false));
  EXPECT_FALSE(is_pressed(ctrl_s, 'S', true, true, false));
  EXPECT_FALSE(is_pressed(ctrl_s, 'S', false, false, false));
  // AltGr is Ctrl+Alt on Windows: typing "@" on a French keyboard is no Ctrl shortcut.
  EXPECT_FALSE(is_pressed(ctrl_s, 'S', true, false, true));
  EXPECT_TRUE(is_pressed(*menus::parse_accelerator("F5"), VK_F5, false, false, false));
}

TEST_F(WindowMenuBar, AShortcutOfTheBarActsAsAClickOnItsEntry) {
  build_bar();
  // True means the key was taken as a click on the entry and should not go on to the page.
  EXPECT_TRUE(m_operations.shortcut('S', true, false, false));
  ASSERT_EQ(m_events.size(), 1u);
  EXPECT_EQ(m_events[0]["payload"], (json{{"id", "save"}, {"menu", "file"}}));
  EXPECT_FALSE(m_operations.shortcut('S', false, false, false)) << "plain typing stays the page's";
  ASSERT_TRUE(run("host:menu|set_enabled", {{"id", "save"}, {"enabled", false}}));
  // The refused key must also send nothing, so the event count below stays at the one from the
  // first press.
  EXPECT_FALSE(m_operations.shortcut('S', true, false, false)) << "a disabled entry takes no key";
  EXPECT_EQ(m_events.size(), 1u);
}

}  // namespace
}  // namespace brindlex::windows
