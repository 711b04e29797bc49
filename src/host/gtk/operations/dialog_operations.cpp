// The dialog facility offered to pages: a message box that answers as
// soon as it is shown, and open and save dialogs that answer when closed.
#include <memory>

#include "base/utf8.hpp"
#include "host/gtk/habits/gtk_file_dialogs.hpp"
#include "host/gtk/operations/operation_call.hpp"

namespace brindlex::host {
namespace {

// Both arguments are read before the box is made, so a refused call shows nothing.
void message(OperationCall& call) {
  const auto text = call.string("message");
  if (!check(call, text)) return;
  const auto title = call.optional_string("title");
  if (!check(call, title)) return;

  // The text goes through "%s" so that a percent sign in it is shown, not read as a format.
  GtkWidget* box = gtk_message_dialog_new(call.host.window, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                          GTK_BUTTONS_OK, "%s", text->c_str());
  if (title->has_value()) gtk_window_set_title(GTK_WINDOW(box), (*title)->c_str());
  // The box is not run modally; it frees itself on its response, whether by the button or by
  // closing the window.
  g_signal_connect(box, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(box);
  call.answer(nullptr);
}

// Reads the optional filter list. One bad entry refuses the whole list: {"name": "Images"} fails
// for want of extensions, while {"name": "Images", "extensions": ["png", "jpg"]} passes. Empty
// lists pass too.
Argument<std::vector<FileFilter>> filters_of(const OperationCall& call) {
  const auto member = call.optional_value("filters");
  if (!member) return std::unexpected(member.error());
  std::vector<FileFilter> filters;
  // A null pointer means no filters were given, which is not an error.
  if (*member == nullptr) return filters;
  const auto& value = **member;
  const auto valid = [](const nlohmann::json& filter) {
    // contains comes before the lookup, because operator[] on a const object requires the key to
    // exist.
    if (!filter.is_object() || !filter.contains("name") || !filter["name"].is_string()) return false;
    const auto ext = filter.find("extensions");
    return ext != filter.end() && ext->is_array() && std::ranges::all_of(*ext, &nlohmann::json::is_string);
  };
  if (!value.is_array() || !std::ranges::all_of(value, valid)) {
    return std::unexpected(type_mismatch_text(call.name, "filters", value, "a list of {name, extensions}"));
  }
  for (const auto& filter : value) {
    filters.push_back({filter["name"].get<std::string>(), filter["extensions"].get<std::vector<std::string>>()});
  }
  return filters;
}

// With multiple the answer is an array even for one file, ["/a.png"]; without it, the bare
// "/a.png", or null when there is none.
nlohmann::json chosen_paths(GtkFileChooser* chooser, bool multiple) {
  GSList* files = gtk_file_chooser_get_files(chooser);
  nlohmann::json paths = nlohmann::json::array();
  for (GSList* item = files; item != nullptr; item = item->next) {
    const GCharPtr path(g_file_get_path(G_FILE(item->data)));
    const GCharPtr uri(g_file_get_uri(G_FILE(item->data)));
    // A file with no local path, such as one on a remote share, is given by its URI. Local names
    // need not be UTF-8, which JSON text requires.
    paths.push_back(path ? lossy_utf8(path.get()) : std::string(uri.get()));
  }
  // The chooser hands over both the list and a reference to each file.
  g_slist_free_full(files, g_object_unref);
  if (multiple) return paths;
  return paths.empty() ? nlohmann::json() : paths.front();
}

// Kept on the heap from showing the chooser until its response, because the operation returns long
// before the user answers.
struct PendingChooser {
  Responder responder;
  bool multiple;
};

// Runs once for each chooser and frees what it was given: the pending state and the dialog's
// reference, which is held until the function returns, past the destroy below.
void on_chooser_response(GtkNativeDialog* native, gint response, gpointer data) {
  const std::unique_ptr<PendingChooser> pending(static_cast<PendingChooser*>(data));
  const auto owned = adopt(native);
  // The paths are read while the dialog still exists. Any response but accept answers null.
  pending->responder.answer(response == GTK_RESPONSE_ACCEPT ? chosen_paths(GTK_FILE_CHOOSER(native), pending->multiple)
                                                            : nlohmann::json());
  gtk_native_dialog_destroy(native);
}

// Shows the chooser and answers with the chosen path(s), or null.
void run_chooser(OperationCall& call, GtkFileChooserNative* dialog, bool multiple) {
  // The responder moves out of the call here, so the call itself must not be answered afterwards.
  g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response),
                   (new PendingChooser{std::move(call.responder), multiple}));
  gtk_native_dialog_set_transient_for(GTK_NATIVE_DIALOG(dialog), call.host.window);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void open(OperationCall& call) {
  const auto directory = call.optional_bool("directory", false);
  if (!check(call, directory)) return;
  const auto multiple = call.optional_bool("multiple", false);
  if (!check(call, multiple)) return;
  auto filters = filters_of(call);
  if (!check(call, filters)) return;

  // The chooser is created only after every argument has passed, so the early returns above have
  // no dialog to release.
  GtkFileChooserNative* dialog = create_file_chooser(
      {*directory ? DialogKind::folder : DialogKind::open_file, std::move(*filters), std::nullopt});
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), *multiple);
  run_chooser(call, dialog, *multiple);
}

// A default path that is an existing folder is opened with no name suggested. Otherwise it is
// split: "/home/a/notes.txt" opens "/home/a" and suggests "notes.txt".
void save(OperationCall& call) {
  const auto default_path = call.optional_string("default_path");
  if (!check(call, default_path)) return;
  auto filters = filters_of(call);
  if (!check(call, filters)) return;

  GtkFileChooserNative* dialog = create_file_chooser({DialogKind::save_file, std::move(*filters), std::nullopt});
  if (default_path->has_value()) {
    const std::string& path = **default_path;
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, path.c_str());
    } else {
      const GCharPtr folder(g_path_get_dirname(path.c_str()));
      const GCharPtr name(g_path_get_basename(path.c_str()));
      // For a relative path such as "notes.txt" the folder part is ".", which would depend on the
      // program's working directory, so only the name is used.
      if (g_path_is_absolute(path.c_str())) gtk_file_chooser_set_current_folder(chooser, folder.get());
      gtk_file_chooser_set_current_name(chooser, name.get());
    }
  }
  // A save has one target, so the answer is a single path or null.
  run_chooser(call, dialog, false);
}

constexpr Operation operations[] = {
    {"host:dialog|message", message},
    {"host:dialog|open", open},
    {"host:dialog|save", save},
};

}  // namespace

std::span<const Operation> dialog_operations() { return operations; }

}  // namespace brindlex::host
