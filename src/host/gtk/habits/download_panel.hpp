#pragma once
// Downloads in the window: one row each at the bottom right, with the
// name and percentage and a cancel button while it runs, then its end:
// done (with "Ouvrir le dossier"), or failed.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>

namespace brindlex::host {

class DownloadPanel {
 public:
  explicit DownloadPanel(GtkOverlay* overlay);

  // A row for `download`, whose cancel button cancels it. Rows belong to
  // the panel's widgets; the returned pointer stays valid until the row is
  // dismissed, and a row kept is told its end only once.
  class Row;
  Row* add(WebKitDownload* download);

  static void show_progress(Row* row, const std::string& text, std::optional<double> fraction);
  static void show_done(Row* row, const std::string& text, const std::filesystem::path& folder);
  static void show_failed(Row* row, const std::string& text);
  static void remove(Row* row);

 private:
  GtkWidget* m_rows;  // owned by the overlay
};

}  // namespace brindlex::host
