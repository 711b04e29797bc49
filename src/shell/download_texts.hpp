#pragma once
// What the window says about a download, in French.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brindlex {

enum class DownloadProblem {
  network,      // the transfer broke off
  destination,  // the file could not be written
  other,
};

// "1,5 Mo": sizes in the units a French desktop shows.
std::string byte_size_text(std::uint64_t bytes);

// "rapport.csv — 42 %", or the bytes received so far when the size is
// not known.
std::string download_progress_text(std::string_view name, std::optional<double> fraction, std::uint64_t received);

std::string download_done_text(std::string_view name);
// What a screen reader calls the row's progress bar.
std::string download_bar_name(std::string_view name);
std::string download_failed_text(std::string_view name, DownloadProblem problem);
// The move into place failed with the system's error `code` (errno).
std::string download_not_saved_text(std::string_view name, int code);

inline constexpr std::string_view save_dialog_title = "Enregistrer le fichier";
inline constexpr std::string_view cancel_label = "Annuler";
inline constexpr std::string_view open_folder_label = "Ouvrir le dossier";

}  // namespace brindlex
