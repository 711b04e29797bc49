#include "host/gtk/engine/display_facts.hpp"

#include <X11/Xlib.h>

#include <filesystem>
#include <memory>
#include <string_view>

#include <glib.h>

namespace brindlex::host {
namespace {

// As the OpenGL library reads it: set, and not one of its words for no.
bool software_renderer_asked() {
  const char* value = g_getenv("LIBGL_ALWAYS_SOFTWARE");
  if (value == nullptr) return false;
  for (const char* no : {"0", "n", "no", "f", "false"}) {
    if (g_ascii_strcasecmp(value, no) == 0) return false;
  }
  return true;
}

// Without throwing: a folder that cannot be read counts as no GPU.
bool gpu_device_present() {
  std::error_code error;
  if (std::filesystem::exists("/dev/nvidiactl", error)) return true;
  for (std::filesystem::directory_iterator entry("/dev/dri", error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

// GTK's choice, in short: the first backend GDK_BACKEND names, otherwise
// Wayland wherever a Wayland display is named.
bool display_is_x11() {
  const char* named = g_getenv("GDK_BACKEND");
  const std::string_view backend = named != nullptr ? named : "";
  if (backend.starts_with("x11")) return true;
  if (!backend.empty() && !backend.starts_with("*")) return false;
  const char* wayland = g_getenv("WAYLAND_DISPLAY");
  return wayland == nullptr || *wayland == '\0';
}

std::optional<bool> x_server_offers_direct_rendering() {
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return std::nullopt;
  int opcode = 0, event = 0, error = 0;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    if (XQueryExtension(display.get(), extension, &opcode, &event, &error)) return true;
  }
  return false;
}

}  // namespace

DisplayFacts read_display_facts() {
  DisplayFacts facts;
  facts.user_chose = g_getenv("WEBKIT_DISABLE_COMPOSITING_MODE") != nullptr;
  facts.software_forced = software_renderer_asked();
  facts.gpu_device = gpu_device_present();
  if (!facts.user_chose && !facts.software_forced && facts.gpu_device && display_is_x11()) {
    facts.direct_rendering = x_server_offers_direct_rendering();
  }
  return facts;
}

}  // namespace brindlex::host
