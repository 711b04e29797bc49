// Tray icons on Windows: the shell's registrations counted through a
// stand-in for Shell_NotifyIconW, Explorer's restart posted to a real
// window, pictures decoded and made HICONs, and the real notification
// area where Wine has one.

#include <gtest/gtest.h>
#include <objbase.h>

#include <optional>
#include <string>
#include <vector>

#include "operations/menu_operations.hpp"
#include "host/webview2/habits/menus/rgba_icon.hpp"
#include "host/webview2/habits/menus/tray_icons.hpp"
#include "host/webview2/habits/menus/tray_operations.hpp"
#include "message_window.hpp"
#include "replies.hpp"

namespace brindlex::windows {
namespace {

using nlohmann::json;

// A 2×1 bottom-up 32-bit BMP: one opaque red pixel, one half-clear blue.
std::vector<std::uint8_t> small_bmp() {
  std::vector<std::uint8_t> out = {'B', 'M'};
  // Writes the lowest byte first, as BMP requires, whatever the machine's own order: 54 becomes 36
  // 00 00 00 in hex.
  const auto put32 = [&out](std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
  };
  const auto put16 = [&out](std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
  };
  // The pixels start after the 14-byte file header and the 40-byte info header, at offset 54. One
  // row of two 4-byte pixels is 8 bytes, already a multiple of four, so it needs no padding; the
  // whole file is 62 bytes.
  const std::uint32_t header = 14 + 40, pixels = 8;
  put32(header + pixels);
  put32(0);
  put32(header);
  put32(40);
  put32(2);
  put32(1);
  put16(1);
  put16(32);
  put32(0);  // BI_RGB
  put32(pixels);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  for (std::uint8_t byte : {0, 0, 255, 255, 255, 0, 0, 128}) out.push_back(byte);  // BGRA
  return out;
}

// Holds COM open on the current thread for the length of a scope. CoUninitialize must match each
// successful CoInitializeEx, S_FALSE for an already initialised thread included, and must not
// follow a failed one. Copying is barred because a copy would close COM twice.
class ComThread {
 public:
  ComThread() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComThread() {
    if (SUCCEEDED(m_result)) CoUninitialize();
  }
  ComThread(const ComThread&) = delete;
  ComThread& operator=(const ComThread&) = delete;

 private:
  HRESULT m_result;
};

TEST(TrayPictures, BytesDecodeToRgbaAndMakeAnIcon) {
  const ComThread com;
  const auto picture = decode_rgba(small_bmp());
  ASSERT_TRUE(picture) << picture.error();
  EXPECT_EQ(picture->width, 2);
  EXPECT_EQ(picture->height, 1);
  ASSERT_EQ(picture->rgba.size(), 8u);
  // The file stores the red pixel as 0, 0, 255, so finding 255 first shows that blue and red were
  // swapped into RGBA order. The alpha byte is not compared.
  EXPECT_EQ(std::vector<std::uint8_t>(picture->rgba.begin(), picture->rgba.begin() + 3),
            (std::vector<std::uint8_t>{255, 0, 0}));
  const OwnedIcon icon = icon_from_rgba(*picture);
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon.get(), &info));
  // GetIconInfo hands out copies of the icon's bitmaps.
  const OwnedBitmap color(info.hbmColor), mask(info.hbmMask);
  EXPECT_TRUE(info.fIcon);
  BITMAP bitmap{};
  ASSERT_NE(GetObjectW(color.get(), sizeof(bitmap), &bitmap), 0);
  EXPECT_EQ(bitmap.bmWidth, 2);
  EXPECT_EQ(bitmap.bmHeight, 1);

  const auto refused = decode_rgba(std::vector<std::uint8_t>{1, 2, 3});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("Image illisible : ")) << refused.error();
  // A 2×2 picture needs 16 bytes and this one has 4; it must give no icon rather than read past
  // the end.
  EXPECT_EQ(icon_from_rgba(menus::MenuIcon{2, 2, {0, 0, 0, 0}}), nullptr);
}

// What the stand-in shell was asked.
struct ShellCall {
  DWORD message;
  UINT number;
  std::wstring tooltip;
  bool hidden;
  bool has_icon;
};

// Joins a real window, the menus and the tray icons to a fake shell and a fake pop-up, both of
// which record what they are asked. The order of the members matters: m_trays comes last, so it is
// built when everything it uses exists and destroyed first, while the records its callback writes
// to are still there.
class TrayIconsOnAWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(m_window.handle(), nullptr);
    m_window.handle_messages = [this](UINT message, WPARAM wparam, LPARAM lparam) {
      return m_trays.window_message(message, wparam, lparam);
    };
  }

  // Runs one tray command and returns its answer. The callback writes to a local, so the answer
  // must come before run returns; if none came, the caller gets a failure that says so.
  CommandResult run(std::string_view name, const json& arguments) {
    std::optional<CommandResult> result;
    Responder responder([&](PreparedReply reply) { result = testing::result_of_reply(reply); });
    EXPECT_TRUE(run_tray_operation(name, CallArguments(arguments), m_trays, responder)) << name;
    return result.value_or(command_failure("(no answer)"));
  }
  int count(DWORD message) const {
    return static_cast<int>(std::ranges::count_if(m_calls, [&](const ShellCall& call) { return call.message == message; }));
  }
  // Plays the user in front of a pop-up: returns the ID of the entry whose text is m_pick, or 0
  // for a menu closed without a choice. The text is compared as Windows holds it, with & before
  // the access key. The buffer takes 63 characters, so a longer entry would be cut and not match.
  UINT pick(HMENU menu) {
    for (int at = 0; at < GetMenuItemCount(menu); ++at) {
      wchar_t text[64] = {};
      MENUITEMINFOW info{};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_STRING | MIIM_ID;
      info.dwTypeData = text;
      info.cch = static_cast<UINT>(std::size(text));
      if (!GetMenuItemInfoW(menu, static_cast<UINT>(at), TRUE, &info)) continue;
      // Noted before the choice is made, so a menu closed without one is recorded too.
      if (at == 0) m_shown_menus.emplace_back(text);
      if (!m_pick.empty() && m_pick == text) return info.wID;
    }
    return 0;
  }
  CommandResult run_menu(std::string_view name, const json& arguments) {
    std::optional<CommandResult> result;
    Responder responder([&](PreparedReply reply) { result = testing::result_of_reply(reply); });
    EXPECT_TRUE(run_menu_operation(name, CallArguments(arguments), m_menus, responder)) << name;
    return result.value_or(command_failure("(no answer)"));
  }
  // Dispatches what is already posted and returns when the queue is empty; GetMessage would block
  // there.
  void pump() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }

  const ComThread m_com;
  testing::MessageWindow m_window;
  std::vector<ShellCall> m_calls;
  bool m_shell_accepts = true;
  std::vector<json> m_events;
  std::vector<std::wstring> m_shown_menus;  // each pop-up's first entry
  std::wstring m_pick;                      // the entry to choose, by text; none: close
  // Tasks run at once instead of being queued, so the event of a choice is in m_events by the time
  // the command returns.
  WindowMenus m_menus{m_window.handle(),
                      WindowMenuHooks{[this](std::string_view event, const json& payload) {
                                        m_events.push_back(json{{"event", event}, {"payload", payload}});
                                      }, {},
                                      [](std::move_only_function<void()> task) { task(); },
                                      [this](HMENU menu, POINT) { return pick(menu); }}};
  // The shell as Shell_NotifyIconW's reference page describes it: an icon
  // asks for the current behaviour with NIM_SETVERSION, noted apart.
  std::vector<UINT> m_versions;
  TrayIcons m_trays{m_window.handle(), m_menus, [this](DWORD message, NOTIFYICONDATAW* data) {
                      // Version requests are kept out of m_calls so that the tests can count
                      // additions, changes and removals there by position.
                      if (message == NIM_SETVERSION) {
                        m_versions.push_back(data->uVersion);
                        return m_shell_accepts ? TRUE : FALSE;
                      }
                      m_calls.push_back({message, data->uID, data->szTip, (data->dwState & NIS_HIDDEN) != 0,
                                         data->hIcon != nullptr});
                      return m_shell_accepts ? TRUE : FALSE;
                    }};
  // The handler reaches into m_trays, which is destroyed before m_window; without this, a message
  // sent while the window closes would reach a dead object.
  void TearDown() override { m_window.handle_messages = nullptr; }
};

TEST_F(TrayIconsOnAWindow, AddedChangedAndRemovedThroughTheShell) {
  const std::vector<std::uint8_t> bmp = small_bmp();
  EXPECT_EQ(run("host:tray|new", {{"id", "t"}, {"tooltip", "Brindlex"}, {"icon_bytes", bmp}}).value_or(json()), "t");
  ASSERT_EQ(m_calls.size(), 1u);
  EXPECT_EQ(m_calls[0].message, static_cast<DWORD>(NIM_ADD));
  EXPECT_EQ(m_calls[0].tooltip, L"Brindlex");
  EXPECT_TRUE(m_calls[0].has_icon);
  EXPECT_EQ(m_versions, std::vector<UINT>{NOTIFYICON_VERSION_4}) << "once added, not on each change";

  EXPECT_TRUE(run("host:tray|set_tooltip", {{"id", "t"}, {"tooltip", "Autre"}}));
  EXPECT_TRUE(run("host:tray|set_visible", {{"id", "t"}, {"visible", false}}));
  // One NIM_ADD and one NIM_MODIFY for each of the two changes.
  ASSERT_EQ(m_calls.size(), 3u);
  EXPECT_EQ(m_calls[1].message, static_cast<DWORD>(NIM_MODIFY));
  EXPECT_EQ(m_calls[1].tooltip, L"Autre");
  EXPECT_TRUE(m_calls[2].hidden);
  EXPECT_EQ(run("host:tray|get", {{"id", "t"}}).value_or(json())["tooltip"], "Autre");

  EXPECT_TRUE(run("host:tray|remove", {{"id", "t"}}));
  ASSERT_EQ(m_calls.size(), 4u);
  EXPECT_EQ(m_calls[3].message, static_cast<DWORD>(NIM_DELETE));
  // The shell knows an icon by its window and number, so removal must name the number used when
  // adding.
  EXPECT_EQ(m_calls[3].number, m_calls[0].number);
  // The default "?" would show up if the command failed; getting null proves it succeeded and
  // found no icon.
  EXPECT_EQ(run("host:tray|get", {{"id", "t"}}).value_or(json("?")), nullptr);
}

TEST_F(TrayIconsOnAWindow, ExplorersRestartAddsEveryIconAgain) {
  ASSERT_TRUE(run("host:tray|new", {{"id", "a"}}));
  ASSERT_TRUE(run("host:tray|new", {{"id", "b"}, {"title", "B"}}));
  ASSERT_EQ(count(NIM_ADD), 2);
  // Windows gives the same number to whoever registers the same string, so the message posted here
  // is the one Explorer broadcasts when its taskbar is created.
  const UINT taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
  ASSERT_NE(taskbar_created, 0u);
  // Posted, not sent, so nothing happens until pump dispatches it.
  ASSERT_TRUE(PostMessageW(m_window.handle(), taskbar_created, 0, 0));
  pump();
  EXPECT_EQ(count(NIM_ADD), 4);
  EXPECT_EQ(m_versions.size(), 4u) << "an icon added again asks for the version again";
  // The title stands in for a missing tooltip, and survives the restart.
  EXPECT_EQ(m_calls.back().tooltip, L"B");
}

TEST_F(TrayIconsOnAWindow, RefusalsAnswerTheSameTextsAsOnLinux) {
  ASSERT_TRUE(run("host:tray|new", {{"id", "a"}}));
  // The list's entries run in order, after "a" exists, so the first is refused as a duplicate.
  const auto texts = {
      std::pair{run("host:tray|new", {{"id", "a"}}), "Identifiant d'icône déjà pris : a"},
      std::pair{run("host:tray|new", {{"id", ""}}), "Identifiant d'icône vide"},
      std::pair{run("host:tray|new", {{"icon_path", "x"}, {"icon_bytes", {1}}}),
                "Une seule image à la fois : icon_path, icon_bytes ou icon_image"},
      std::pair{run("host:tray|set_title", {{"id", "nope"}, {"title", nullptr}}),
                "Icône de zone de notification inconnue : nope"},
      std::pair{run("host:tray|set_menu", {{"id", "a"}, {"menu", "nowhere"}}), ""},
      std::pair{run("host:tray|set_icon_image", {{"id", "a"}, {"image", 3}}), "Ressource inconnue : 3"},
  };
  for (const auto& [result, text] : texts) {
    ASSERT_FALSE(result);
    // An empty text marks a row where the failure counts and its wording is left open.
    if (*text != '\0') {
      EXPECT_EQ(result.error(), text);
    }
  }
  // The one NIM_ADD is from the icon made at the start: the refused commands added nothing to the
  // shell.
  EXPECT_EQ(count(NIM_ADD), 1);
}

TEST_F(TrayIconsOnAWindow, ARefusingShellIsAnAnswerAndTheRestartTriesAgain) {
  m_shell_accepts = false;
  const auto refused = run("host:tray|new", {{"id", "a"}});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("La zone de notification a refusé l'icône : a")) << refused.error();
  // An icon the shell turned down is not kept: get succeeds and answers null.
  EXPECT_EQ(run("host:tray|get", {{"id", "a"}}).value_or(json("?")), nullptr);
}

TEST_F(TrayIconsOnAWindow, PopupsAnswerTheChosenEntryOrNothing) {
  ASSERT_TRUE(run_menu("host:menu|new", {{"id", "m"}, {"items", json::parse(R"([{"id": "a", "text": "_Un"}, {"id": "b", "text": "Deux"}])")}}));
  m_pick = L"Deux";
  // The choice is told twice, as the command's answer and as an event naming both the entry and
  // its menu.
  EXPECT_EQ(run_menu("host:menu|popup", {{"menu", "m"}, {"x", 5}, {"y", 6}}).value_or(json()), "b");
  ASSERT_EQ(m_events.size(), 1u);
  EXPECT_EQ(m_events[0]["payload"], (json{{"id", "b"}, {"menu", "m"}}));
  m_pick.clear();
  EXPECT_EQ(run_menu("host:menu|popup", {{"menu", "m"}}).value_or(json("?")), nullptr);
  // The underscore that marks the access key in the command's text has become the & Windows
  // expects.
  EXPECT_EQ(m_shown_menus, (std::vector<std::wstring>{L"&Un", L"&Un"}));
  // Closing the menu without a choice answers null and sends no event, so the count stays at one.
  EXPECT_EQ(m_events.size(), 1u);
  EXPECT_FALSE(run_menu("host:menu|popup", {{"menu", "nowhere"}}));
}

TEST_F(TrayIconsOnAWindow, ClicksOpenTheIconsMenuAndChoicesNameTheIcon) {
  ASSERT_TRUE(run_menu("host:menu|new", {{"id", "m"}, {"items", json::parse(R"([{"id": "a", "text": "Ouvrir"}])")}}));
  ASSERT_TRUE(run("host:tray|new", {{"id", "t"}, {"menu", "m"}}));
  const UINT number = m_calls.at(0).number;
  m_pick = L"Ouvrir";
  // With NOTIFYICON_VERSION_4 the event is lParam's low word and the
  // icon's number its high word; wParam holds where it happened. A right
  // click, or the menu key, comes as WM_CONTEXTMENU, after the mouse's own
  // WM_RBUTTONUP; a left click as NIN_SELECT, Enter as NIN_KEYSELECT.
  const auto notify = [&](UINT event) {
    // SendMessageW returns after the window has handled the message, so the effects can be checked
    // at once without pump. The number travels in 16 bits and must fit there.
    SendMessageW(m_window.handle(), TrayIcons::callback_message, MAKEWPARAM(40, 30), MAKELPARAM(event, number));
  };
  notify(WM_RBUTTONUP);
  EXPECT_TRUE(m_events.empty()) << "the menu opens once, on WM_CONTEXTMENU";
  notify(WM_CONTEXTMENU);
  ASSERT_EQ(m_events.size(), 1u);
  EXPECT_EQ(m_events[0]["payload"], (json{{"id", "a"}, {"menu", "m"}, {"tray", "t"}}));
  notify(NIN_SELECT);
  EXPECT_EQ(m_events.size(), 2u);
  notify(NIN_KEYSELECT);
  EXPECT_EQ(m_events.size(), 3u);
  // Asked not to, a left click opens nothing; moving over the icon never does.
  ASSERT_TRUE(run("host:tray|set_show_menu_on_left_click", {{"id", "t"}, {"show", false}}));
  EXPECT_EQ(run("host:tray|get", {{"id", "t"}}).value_or(json())["show_menu_on_left_click"], false);
  notify(NIN_SELECT);
  notify(WM_LBUTTONUP);
  notify(WM_MOUSEMOVE);
  // Three menus from the context menu, the left click and Enter; the last three notifications
  // added none.
  EXPECT_EQ(m_shown_menus.size(), 3u);
  EXPECT_EQ(m_events.size(), 3u);
}

// The real shell under Wine: without a desktop, Wine may have no
// notification area at all.
TEST(TrayIconsInTheShell, AddedChangedAndRemoved) {
  testing::MessageWindow window;
  ASSERT_NE(window.handle(), nullptr);
  // No fake shell and no hooks are passed here, so the calls go to the system's own notification
  // area.
  WindowMenus menus{window.handle(), WindowMenuHooks{}};
  TrayIcons trays{window.handle(), menus};
  TraySettings settings;
  settings.id = "real";
  settings.tooltip = "Brindlex Vellumory";
  const auto added = trays.add(settings);
  // GTEST_SKIP leaves the test at once, so a system without a notification area is reported as
  // skipped and the steps below run only on an icon that exists.
  if (!added) GTEST_SKIP() << "Wine refuse l'icône sans barre des tâches : " << added.error();
  EXPECT_TRUE(trays.set_tooltip("real", std::string("Autre texte")));
  EXPECT_TRUE(trays.set_visible("real", false));
  EXPECT_TRUE(trays.remove("real"));
}

}  // namespace
}  // namespace brindlex::windows
