/*
 * Builds a warning with a single OK button over the window and returns at once, without waiting
 * for the user.
 */
#include "host/gtk/safeguards/lost_save_notice.hpp"

#include <string>

#include "base/identity.hpp"

namespace brindlex::host {

void tell_save_not_made(GtkWindow* window) {
  GtkWidget* message = gtk_message_dialog_new(window, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                              GTK_BUTTONS_OK, "%s", save_not_made_title);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(message), "%s", save_not_made_detail);
  gtk_window_set_title(GTK_WINDOW(message), std::string(product_name).c_str());
  // OK and closing the dialog both arrive as a response, and either destroys it.
  g_signal_connect(message, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(message);
}

}  // namespace brindlex::host
