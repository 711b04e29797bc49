#pragma once
// Downloads in the window: one row each at the bottom right, with the
// name and percentage and a cancel button while it runs, then its end:
// done (with "Ouvrir le dossier"), or failed. Each row is a notification
// for screen readers, shown anew at its end so that the end is heard too;
// a row that goes gives the focus it held back to the page.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brindlex::host {

class DownloadPanel {
 public:
  explicit DownloadPanel(GtkOverlay* overlay);

  // A row for `download`, whose cancel button cancels it. Rows belong to
  // the panel's widgets; the returned pointer stays valid until the row is
  // dismissed, and a row kept is told its end only once.
  class Row;
  Row* add(WebKitDownload* download, std::string_view name);

  static void show_progress(Row* row, const std::string& text, std::optional<double> fraction);
  static void show_done(Row* row, const std::string& text, const std::filesystem::path& folder);
  static void show_failed(Row* row, const std::string& text);
  static void remove(Row* row);

 private:
  GtkWidget* m_rows;  // owned by the overlay
  GtkWidget* m_page;  // the overlay's web view
};

}  // namespace brindlex::host
