#include "host/gtk/habits/download_panel.hpp"

#include "shell/download_texts.hpp"
#include "host/gtk/gobject_ptr.hpp"
#include "host/gtk/widgets/page_layers.hpp"

namespace brindlex::host {
namespace {

// A finished download's row goes by itself after a while, unless it has
// the focus; a failure stays until the user has seen it.
constexpr guint done_row_lifetime_s = 15;

constexpr const char* panel_style = R"CSS(
.brindlex-download { background-color: #ffffff; color: #1f2328; border: 1px solid #d0d7de; border-radius: 8px;
                     padding: 10px 12px; box-shadow: 0 2px 6px rgba(0, 0, 0, 0.15); }
.brindlex-download.failed { border-color: #cf222e; }
)CSS";

// Screen readers speak a notification when it comes on the screen: the
// row is hidden and shown again, within one frame, to be heard anew.
void announce_again(GtkWidget* row) {
  gtk_widget_hide(row);
  gtk_widget_show(row);
}

bool holds_focus(GtkWidget* row) {
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(gtk_widget_get_toplevel(row)));
  return focus != nullptr && (focus == row || gtk_widget_is_ancestor(focus, row));
}

GtkWidget* text_button(const char* label) {
  GtkWidget* button = gtk_button_new_with_mnemonic(label);
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  return button;
}

}  // namespace

class DownloadPanel::Row {
 public:
  GtkWidget* box;
  GtkLabel* label;
  GtkProgressBar* bar;
  GtkWidget* cancel;
  GtkWidget* open_folder;
  GtkWidget* dismiss;
  GtkWidget* page;
  GObjectPtr<WebKitDownload> download;
  std::filesystem::path folder{};
  guint expiry = 0;
};

namespace {

// A row that ends hides its Annuler and is shown again: a focus on it
// would land nowhere, and keys typed would be lost. The user stays on the
// row, on its Fermer, which then takes them back to the page.
void keep_keyboard_in(DownloadPanel::Row* row, bool focused) {
  if (focused) gtk_widget_grab_focus(row->dismiss);
}

}  // namespace

DownloadPanel::DownloadPanel(GtkOverlay* overlay) {
  m_rows = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_halign(m_rows, GTK_ALIGN_END);
  gtk_widget_set_valign(m_rows, GTK_ALIGN_END);
  gtk_widget_set_margin_end(m_rows, 16);
  gtk_widget_set_margin_bottom(m_rows, 16);
  m_page = gtk_bin_get_child(GTK_BIN(overlay));
  add_layer_over_page(overlay, m_rows);
  gtk_widget_show(m_rows);

  const auto provider = adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), panel_style, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(m_rows), GTK_STYLE_PROVIDER(provider.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

DownloadPanel::Row* DownloadPanel::add(WebKitDownload* download, std::string_view name) {
  auto* row = new Row{};
  row->download = retain(download);
  row->page = m_page;
  row->box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  atk_object_set_role(gtk_widget_get_accessible(row->box), ATK_ROLE_NOTIFICATION);
  gtk_style_context_add_class(gtk_widget_get_style_context(row->box), "brindlex-download");
  gtk_widget_set_size_request(row->box, 440, -1);

  GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_hexpand(texts, TRUE);
  gtk_widget_set_valign(texts, GTK_ALIGN_CENTER);
  row->label = GTK_LABEL(gtk_label_new(nullptr));
  gtk_label_set_xalign(row->label, 0);
  gtk_label_set_line_wrap(row->label, TRUE);
  gtk_label_set_max_width_chars(row->label, 48);
  row->bar = GTK_PROGRESS_BAR(gtk_progress_bar_new());
  atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(row->bar)), download_bar_name(name).c_str());
  gtk_container_add(GTK_CONTAINER(texts), GTK_WIDGET(row->label));
  gtk_container_add(GTK_CONTAINER(texts), GTK_WIDGET(row->bar));

  row->cancel = text_button(("_" + std::string(cancel_label)).c_str());
  row->open_folder = text_button(("_" + std::string(open_folder_label)).c_str());
  row->dismiss = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_valign(row->dismiss, GTK_ALIGN_CENTER);
  gtk_widget_set_tooltip_text(row->dismiss, "Fermer");
  // An icon button is otherwise named after its icon, in English.
  atk_object_set_name(gtk_widget_get_accessible(row->dismiss), "Fermer");
  gtk_button_set_relief(GTK_BUTTON(row->dismiss), GTK_RELIEF_NONE);

  gtk_container_add(GTK_CONTAINER(row->box), texts);
  gtk_container_add(GTK_CONTAINER(row->box), row->cancel);
  gtk_container_add(GTK_CONTAINER(row->box), row->open_folder);
  gtk_container_add(GTK_CONTAINER(row->box), row->dismiss);
  gtk_widget_show_all(row->box);
  gtk_widget_hide(row->open_folder);
  gtk_widget_hide(row->dismiss);
  gtk_container_add(GTK_CONTAINER(m_rows), row->box);

  g_signal_connect_swapped(row->cancel, "clicked", G_CALLBACK(+[](Row* self) {
                             webkit_download_cancel(self->download.get());
                           }),
                           row);
  g_signal_connect_swapped(row->dismiss, "clicked", G_CALLBACK(+[](Row* self) { remove(self); }), row);
  g_signal_connect_swapped(row->open_folder, "clicked", G_CALLBACK(+[](Row* self) {
                             const auto folder = adopt(g_file_new_for_path(self->folder.c_str()));
                             const GCharPtr uri(g_file_get_uri(folder.get()));
                             GdkAppLaunchContext* context =
                                 gdk_display_get_app_launch_context(gtk_widget_get_display(self->box));
                             const auto owned_context = adopt(context);
                             g_autoptr(GError) error = nullptr;
                             if (!g_app_info_launch_default_for_uri(uri.get(), G_APP_LAUNCH_CONTEXT(context),
                                                                    &error)) {
                               gtk_label_set_text(self->label, ("Aucun programme n'a pu ouvrir le dossier « " +
                                                                self->folder.string() + " ».")
                                                                   .c_str());
                             }
                           }),
                           row);
  // The row's memory goes with its widgets.
  g_object_set_data_full(G_OBJECT(row->box), "brindlex-row", row, [](gpointer data) {
    auto* self = static_cast<Row*>(data);
    if (self->expiry != 0) g_source_remove(self->expiry);
    delete self;
  });
  return row;
}

void DownloadPanel::show_progress(Row* row, const std::string& text, std::optional<double> fraction) {
  gtk_label_set_text(row->label, text.c_str());
  if (fraction) {
    gtk_progress_bar_set_fraction(row->bar, *fraction);
  } else {
    gtk_progress_bar_pulse(row->bar);
  }
}

void DownloadPanel::show_done(Row* row, const std::string& text, const std::filesystem::path& folder) {
  const bool focused = holds_focus(row->box);
  gtk_label_set_text(row->label, text.c_str());
  row->folder = folder;
  gtk_widget_hide(GTK_WIDGET(row->bar));
  gtk_widget_hide(row->cancel);
  gtk_widget_show(row->open_folder);
  gtk_widget_show(row->dismiss);
  announce_again(row->box);
  keep_keyboard_in(row, focused);
  row->expiry = g_timeout_add_seconds(done_row_lifetime_s, +[](gpointer self) -> gboolean {
    auto* done = static_cast<Row*>(self);
    // Not from under the keyboard of a user who is on it.
    if (holds_focus(done->box)) return G_SOURCE_CONTINUE;
    done->expiry = 0;
    remove(done);
    return G_SOURCE_REMOVE;
  }, row);
}

void DownloadPanel::show_failed(Row* row, const std::string& text) {
  const bool focused = holds_focus(row->box);
  gtk_label_set_text(row->label, text.c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(row->box), "failed");
  gtk_widget_hide(GTK_WIDGET(row->bar));
  gtk_widget_hide(row->cancel);
  gtk_widget_show(row->dismiss);
  announce_again(row->box);
  keep_keyboard_in(row, focused);
}

void DownloadPanel::remove(Row* row) {
  // Focus in a widget that goes would land nowhere, out of the keyboard's
  // reach; it moves before the row goes, so that nothing is told of focus
  // on a widget that is gone.
  if (holds_focus(row->box)) gtk_widget_grab_focus(row->page);
  gtk_widget_destroy(row->box);
}

}  // namespace brindlex::host
