/*
 * Turns a DialogRequest into a native GTK chooser and hands the user's choice to a one-shot
 * callback. show puts the callback on the heap as the signal's user data and returns while the
 * dialog is still open; on_response later takes back both the callback and the dialog's reference,
 * reads the answer and calls the callback last.
 */
#include "host/gtk/habits/gtk_file_dialogs.hpp"

#include "host/gtk/gobject_ptr.hpp"

namespace brindlex::host {
namespace {

using OnClosed = std::move_only_function<void(DialogAnswer)>;

GtkFileChooserAction action_for(DialogKind kind) {
  switch (kind) {
    case DialogKind::folder: return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    case DialogKind::open_file: return GTK_FILE_CHOOSER_ACTION_OPEN;
    case DialogKind::save_file: return GTK_FILE_CHOOSER_ACTION_SAVE;
  }
  return GTK_FILE_CHOOSER_ACTION_OPEN;
}

void add_filter(GtkFileChooser* chooser, const FileFilter& filter) {
  GtkFileFilter* gtk_filter = gtk_file_filter_new();  // floating; the chooser sinks it
  gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
  for (const std::string& extension : filter.extensions) {
    // Extensions carry no dot of their own: "png" gives the pattern "*.png".
    gtk_file_filter_add_pattern(gtk_filter, ("*." + extension).c_str());
  }
  gtk_file_chooser_add_filter(chooser, gtk_filter);
}

DialogAnswer answer_of(GtkFileChooser* chooser, gint response) {
  if (response != GTK_RESPONSE_ACCEPT) return {};
  // A choice with no local path falls through to its URI; with neither, the answer is empty, just
  // as for a cancelled dialog.
  if (const GCharPtr path{gtk_file_chooser_get_filename(chooser)}) {
    return {DialogAnswer::Form::local_path, path.get()};
  }
  if (const GCharPtr uri{gtk_file_chooser_get_uri(chooser)}) return {DialogAnswer::Form::url, uri.get()};
  return {};
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Taking back both references here ends the dialog's life with its answer.
  std::unique_ptr<OnClosed> on_closed(static_cast<OnClosed*>(data));
  const auto owned = adopt(dialog);
  // Read before the destroy, while the chooser still holds its selection.
  DialogAnswer answer = answer_of(GTK_FILE_CHOOSER(dialog), response);
  gtk_native_dialog_destroy(dialog);
  (*on_closed)(std::move(answer));
}

}  // namespace

GtkFileChooserNative* create_file_chooser(const DialogRequest& request) {
  // No title, starting folder or owner window: the desktop's defaults.
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, nullptr, action_for(request.kind), nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  for (const FileFilter& filter : request.filters) add_filter(chooser, filter);
  // A proposed name has a meaning only when saving; for the other kinds it is ignored.
  if (request.kind == DialogKind::save_file && request.suggested_name) {
    gtk_file_chooser_set_current_name(chooser, request.suggested_name->c_str());
  }
  return dialog;
}

void GtkFileDialogs::show(DialogRequest request, OnClosed on_closed) {
  GtkFileChooserNative* dialog = create_file_chooser(request);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), new OnClosed(std::move(on_closed)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace brindlex::host
