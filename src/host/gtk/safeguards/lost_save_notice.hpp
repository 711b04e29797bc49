#pragma once
// Tells the user that a save was not made: its page went before it had
// sent all the content, and the file was left as it was.

#include <gtk/gtk.h>

namespace brindlex::host {

inline constexpr const char* save_not_made_title = "L'enregistrement n'a pas été fait";
inline constexpr const char* save_not_made_detail =
    "La page a été quittée avant d'avoir envoyé tout le contenu à enregistrer : le fichier n'a pas été modifié.";

// A message over `window`, closed by the user; the window stays usable.
void tell_save_not_made(GtkWindow* window);

}  // namespace brindlex::host
