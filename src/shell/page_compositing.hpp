#pragma once
// Whether the engine composites pages with OpenGL, decided from what the
// display offers before the engine starts. Where OpenGL can only be drawn
// by the processor (no GPU, or an X server without direct rendering, as
// Xvfb, VNC and remote desktops are), compositing costs more than it
// gives: loading the software renderer delays the start by about 100 ms
// and adds some 90 MiB to the web process, and painting a large page
// takes several times longer than without compositing. There the engine
// draws pages without it. Anywhere else, and whenever the user has made
// the choice, the engine's own default stands.

#include <optional>

namespace brindlex {

struct DisplayFacts {
  bool user_chose = false;       // WEBKIT_DISABLE_COMPOSITING_MODE is set, to anything
  bool software_forced = false;  // LIBGL_ALWAYS_SOFTWARE asks for the software renderer
  bool gpu_device = false;       // a GPU render node, or NVIDIA's device, is there
  // On X11: whether the X server offers direct rendering (DRI3, DRI2 or
  // NVIDIA's GLX); nothing when the display is not an X server's, or was
  // not asked.
  std::optional<bool> direct_rendering;
};

enum class PageCompositing { engine_default, off };

PageCompositing choose_page_compositing(const DisplayFacts& facts);

}  // namespace brindlex
