#pragma once
// What the window shows while closing waits for a save already under way:
// the user sees why it has not gone yet, and a screen reader says so.

#include <gtk/gtk.h>

namespace brindlex::host {

class SavingNotice {
 public:
  explicit SavingNotice(GtkOverlay* overlay);
  SavingNotice(const SavingNotice&) = delete;
  SavingNotice& operator=(const SavingNotice&) = delete;

  void show();

  static constexpr const char* title = "Enregistrement en cours…";
  static constexpr const char* explanation = "La fenêtre se fermera dès que l'enregistrement sera terminé.";

 private:
  GtkWidget* m_page;  // the overlay's web view
  GtkWidget* m_panel;
  GtkSpinner* m_spinner;
};

}  // namespace brindlex::host
