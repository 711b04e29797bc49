#include "shell/download_texts.hpp"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <iterator>

namespace brindlex {
namespace {

// French typography: a no-break space before units and "%".
constexpr std::string_view nbsp = "\u00A0";

// Rounds to one decimal and drops a zero one: 1.5 becomes "1,5", 2.04 becomes "2". The largest
// input from byte_size_text is 2^64 bytes in To, 16777216, which fits the buffer easily.
std::string decimal(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  std::string text = buffer;
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  for (char& c : text) {
    if (c == '.') c = ',';
  }
  return text;
}

std::string quoted(std::string_view name) { return "« " + std::string(name) + " »"; }

}  // namespace

std::string byte_size_text(std::uint64_t bytes) {
  constexpr std::string_view units[] = {"Ko", "Mo", "Go", "To"};
  // French keeps the singular for 0 as well as 1.
  if (bytes < 1024) return std::to_string(bytes) + std::string(nbsp) + (bytes < 2 ? "octet" : "octets");
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  // The first division already made Ko, so 1572864 bytes is 1536 Ko here and leaves as 1.5 Mo. The
  // bound stops at To, however large the value.
  while (value >= 1024 && unit + 1 < std::size(units)) {
    value /= 1024;
    ++unit;
  }
  return decimal(value) + std::string(nbsp) + std::string(units[unit]);
}

std::string download_progress_text(std::string_view name, std::optional<double> fraction, std::uint64_t received) {
  std::string text = std::string(name) + " — ";
  if (fraction) {
    // Rounded down so that 100 % does not show early: 0.999 gives 99. Clamping comes first, to
    // keep a fraction outside 0 to 1 from showing as a percentage outside 0 to 100.
    const int percent = static_cast<int>(std::floor(std::clamp(*fraction, 0.0, 1.0) * 100));
    return text + std::to_string(percent) + std::string(nbsp) + "%";
  }
  return text + byte_size_text(received) + " reçus";
}

std::string download_bar_name(std::string_view name) { return "Téléchargement de " + quoted(name); }

std::string download_done_text(std::string_view name) { return "Téléchargement terminé : " + quoted(name); }

std::string download_failed_text(std::string_view name, DownloadProblem problem) {
  std::string why;
  switch (problem) {
    case DownloadProblem::network: why = "la connexion a été interrompue"; break;
    case DownloadProblem::destination: why = "le fichier n'a pas pu être écrit"; break;
    case DownloadProblem::other: why = "une erreur est survenue"; break;
  }
  return "Échec du téléchargement de " + quoted(name) + " : " + why + ". Aucun fichier n'a été modifié.";
}

// `code` is the value move_into_place returns; its failure leaves the destination as it was, which
// the last sentence relies on.
std::string download_not_saved_text(std::string_view name, int code) {
  std::string why;
  switch (code) {
    case EACCES:
    case EPERM: why = "accès refusé"; break;
    case ENOSPC: why = "plus de place sur le disque"; break;
    case EROFS: why = "le support est en lecture seule"; break;
    case EISDIR: why = "un dossier porte ce nom"; break;
    case ENOENT: why = "le dossier n'existe plus"; break;
    // Copied into `why` at once, since a later strerror call may overwrite the text it points to.
    default: why = std::strerror(code); break;
  }
  return "Échec du téléchargement de " + quoted(name) + " : " + why + ". Aucun fichier n'a été modifié.";
}

}  // namespace brindlex
