#include "host/gtk/window/desktop_identity.hpp"

#include <gtk/gtk.h>

#include <string>

#include "base/identity.hpp"

namespace brindlex::host {

void name_program_after_desktop_entry() {
  // The entry's own name rather than the reverse-domain identifier: the
  // entry that associate_files writes is "brindlex-quorvy.desktop" and
  // carries no StartupWMClass line, so the id must equal its name.
  const std::string entry(desktop_entry_id);
  g_set_prgname(entry.c_str());
  // Both halves of WM_CLASS, not the capitalised class GDK would derive.
  gdk_set_program_class(entry.c_str());
  // What the accessibility tree and the desktop show as the program's name.
  g_set_application_name(std::string(product_name).c_str());
}

}  // namespace brindlex::host
