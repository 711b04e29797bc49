/*
 * Builds a panel that lies over the page and switches the window between the two. show() makes the
 * page insensitive and moves the focus to the panel; hide() reverses both. The overlay must
 * already hold the page when the notice is made, since it is looked up once; without one, showing
 * and hiding affect the panel alone.
 */
#include "host/gtk/widgets/saving_notice.hpp"

#include "host/gtk/gobject_ptr.hpp"
#include "host/gtk/widgets/page_layers.hpp"

namespace brindlex::host {
namespace {

constexpr const char* panel_style = R"CSS(
.brindlex-saving { background-color: #f3f4f6; color: #1f2328; }
.brindlex-saving .title { font-size: 1.3em; font-weight: bold; }
)CSS";

GtkWidget* styled_label(const char* text, const char* style_class) {
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  if (style_class != nullptr) gtk_style_context_add_class(gtk_widget_get_style_context(label), style_class);
  return label;
}

}  // namespace

// The pointer to the text is kept, not the characters, so the text must outlive the notice, as the
// class's own constants do.
SavingNotice::SavingNotice(GtkOverlay* overlay, const char* detail_text)
    : m_page(gtk_bin_get_child(GTK_BIN(overlay))), m_explanation(detail_text) {
  m_panel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  // An alert, named by its title, which screen readers speak when it takes
  // the focus.
  AtkObject* accessible = gtk_widget_get_accessible(m_panel);
  atk_object_set_role(accessible, ATK_ROLE_ALERT);
  atk_object_set_name(accessible, title);
  atk_object_set_description(accessible, detail_text);
  // A box does not accept the focus by default, and show() needs to give it.
  gtk_widget_set_can_focus(m_panel, TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(m_panel), "brindlex-saving");
  const auto provider = adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), panel_style, -1, nullptr);
  // Added to the screen because a provider on the panel's own context would not reach the labels
  // inside it.
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(m_panel), GTK_STYLE_PROVIDER(provider.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_widget_set_no_show_all(m_panel, TRUE);

  m_spinner = GTK_SPINNER(gtk_spinner_new());
  gtk_widget_set_size_request(GTK_WIDGET(m_spinner), 32, 32);
  gtk_widget_set_valign(GTK_WIDGET(m_spinner), GTK_ALIGN_END);
  gtk_widget_set_vexpand(GTK_WIDGET(m_spinner), TRUE);
  GtkWidget* heading = styled_label(title, "title");
  GtkWidget* detail = styled_label(detail_text, nullptr);
  m_detail = GTK_LABEL(detail);
  gtk_widget_set_valign(detail, GTK_ALIGN_START);
  gtk_widget_set_vexpand(detail, TRUE);
  for (GtkWidget* child : {GTK_WIDGET(m_spinner), heading, detail}) {
    gtk_container_add(GTK_CONTAINER(m_panel), child);
    gtk_widget_show(child);
  }
  add_layer_over_page(overlay, m_panel);
}

// Starts from the explanation each time, so that earlier texts do not pile up: "A" and then "B"
// leaves the explanation with "B" under it, and an empty text leaves the explanation alone. A text
// already shown is not set again.
void SavingNotice::set_waiting(const std::string& text) {
  const std::string shown = text.empty() ? std::string(m_explanation) : std::string(m_explanation) + "\n" + text;
  if (shown != gtk_label_get_text(m_detail)) gtk_label_set_text(m_detail, shown.c_str());
}

void SavingNotice::show() {
  gtk_spinner_start(m_spinner);
  gtk_widget_show(m_panel);
  // The page it covers is out of reach of the keyboard and the pointer
  // meanwhile, as it is out of sight.
  if (m_page != nullptr) gtk_widget_set_sensitive(m_page, FALSE);
  gtk_widget_grab_focus(m_panel);
}

void SavingNotice::hide() {
  gtk_spinner_stop(m_spinner);
  gtk_widget_hide(m_panel);
  if (m_page == nullptr) return;
  // Comes before the focus is moved, since GTK gives no focus to an insensitive widget.
  gtk_widget_set_sensitive(m_page, TRUE);
  gtk_widget_grab_focus(m_page);
}

}  // namespace brindlex::host
