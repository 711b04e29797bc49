#pragma once
// What the window shows while closing, or leaving its page, waits for a
// save already under way: the user sees why nothing happens yet, and a
// screen reader says so.

#include <gtk/gtk.h>

#include <string>

namespace brindlex::host {

class SavingNotice {
 public:
  explicit SavingNotice(GtkOverlay* overlay, const char* detail = explanation);
  SavingNotice(const SavingNotice&) = delete;
  SavingNotice& operator=(const SavingNotice&) = delete;

  void show();
  void hide();
  // Says, under the explanation, which folders the saves wait for (or
  // could not wait for); the text is the caller's.
  void set_waiting(const std::string& text);

  static constexpr const char* title = "Enregistrement en cours…";
  static constexpr const char* explanation = "La fenêtre se fermera dès que l'enregistrement sera terminé.";
  static constexpr const char* leaving_explanation = "La page changera dès que l'enregistrement sera terminé.";

 private:
  GtkWidget* m_page;  // the overlay's web view
  GtkWidget* m_panel;
  GtkSpinner* m_spinner;
  GtkLabel* m_detail;
  const char* m_explanation;
};

}  // namespace brindlex::host
