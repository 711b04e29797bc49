/*
 * Checks the two halves of page zoom: which key presses count as zoom commands, and which level a
 * new PageZoom reads from its file. Text that is not a number, an absent file and no path at all
 * each give level 1.0.
 */
#include "host/webview2/habits/page_zoom.hpp"

#include <gtest/gtest.h>

#include "temp_dir.hpp"

namespace brindlex::windows {
namespace {

struct KeyCase {
  UINT key;
  bool ctrl;
  bool alt;
  // Empty when the press is not a zoom command.
  std::optional<ZoomKey> zoom;
};

TEST(ZoomKeys, CtrlWithPlusMinusAndZeroOnBothKeyboards) {
  const KeyCase cases[] = {
      {VK_OEM_PLUS, true, false, ZoomKey::zoom_in},  {VK_ADD, true, false, ZoomKey::zoom_in},
      {VK_OEM_MINUS, true, false, ZoomKey::zoom_out}, {VK_SUBTRACT, true, false, ZoomKey::zoom_out},
      {'0', true, false, ZoomKey::reset},             {VK_NUMPAD0, true, false, ZoomKey::reset},
      {VK_OEM_PLUS, false, false, std::nullopt},      // typing "=" in a cell
      {VK_OEM_PLUS, true, true, std::nullopt},        // AltGr is Ctrl+Alt: "}" on a French keyboard
      {'1', true, false, std::nullopt},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(zoom_key_of(c.key, c.ctrl, c.alt), c.zoom) << "touche " << c.key;
  }
}

TEST(PageZoomFile, TheLevelKeptLastTimeIsTheOneThisRunStartsAt) {
  const testing::TempDir dir;
  testing::write_bytes(dir / "zoom", "1.2\n");
  // A fresh PageZoom on the same path plays the next run; the newline after the number does not
  // disturb the reading.
  EXPECT_DOUBLE_EQ(PageZoom(dir / "zoom").level(), 1.2);
  testing::write_bytes(dir / "zoom", "beaucoup\n");
  EXPECT_DOUBLE_EQ(PageZoom(dir / "zoom").level(), 1.0);
  EXPECT_DOUBLE_EQ(PageZoom(dir / "absent").level(), 1.0);
  EXPECT_DOUBLE_EQ(PageZoom(std::nullopt).level(), 1.0);
}

}  // namespace
}  // namespace brindlex::windows
