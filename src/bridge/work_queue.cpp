/*
 * Words the messages about folders that do not answer, and reduces paths to the folder, or place,
 * that such messages name. Paths are handled as text alone: nothing asks the disk, and ".." stays
 * as it is. An empty place means the program's own files; the two place functions never return
 * one, but "." instead.
 */
#include "bridge/work_queue.hpp"

namespace brindlex {
namespace {

#if defined(_WIN32)
constexpr std::string_view separators = "/\\";
#else
constexpr std::string_view separators = "/";
#endif

// Stops at one character, so that "/" survives: "/data//" gives "/data".
std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && separators.find(path.back()) != std::string_view::npos) path.remove_suffix(1);
  return path;
}

// The folder, in quotes; calls that name none are the program's own.
std::string folder_words(std::string_view place) {
  if (place.empty()) return "des fichiers du programme";
  return "« " + std::string(place) + " »";
}

}  // namespace

std::string stuck_call_text(std::string_view place, WorkKind kind, std::chrono::seconds waited) {
  std::string text = "Le dossier " + folder_words(place) + " ne répond pas depuis " + std::to_string(waited.count()) +
                     " s : ";
  // Only a read is given up; a write may still land, so its text must not say that it failed.
  if (kind == WorkKind::reading) return text + "la commande est abandonnée";
  return text +
         "l'enregistrement n'est pas confirmé ; il sera fait si le dossier répond avant la fermeture du programme";
}

std::string unfinished_save_text(std::string_view place) {
  return "Enregistrement non effectué : le programme se ferme avant que le dossier " + folder_words(place) +
         " ne réponde";
}

std::string waiting_saves_text(const std::vector<std::string>& places, bool given_up) {
  if (places.empty()) return {};
  std::string text = given_up ? (places.size() == 1 ? "Non enregistré, faute de réponse du dossier "
                                                    : "Non enregistré, faute de réponse des dossiers ")
                              : (places.size() == 1 ? "En attente du dossier " : "En attente des dossiers ");
  for (std::size_t i = 0; i < places.size(); ++i) {
    // Two places are joined by " et "; of three, the first two by a comma.
    if (i > 0) text += i + 1 == places.size() ? " et " : ", ";
    text += places[i].empty() ? "du programme" : "« " + places[i] + " »";
  }
  return text;
}

std::string place_of_folder(std::string_view path) {
  path = without_trailing_slashes(path);
  return path.empty() ? std::string(".") : std::string(path);
}

std::string place_of_file(std::string_view path) {
  path = without_trailing_slashes(path);
  const std::size_t slash = path.find_last_of(separators);
  if (slash == std::string_view::npos) return ".";
  // For "/notes.txt" the slash itself is kept, giving "/" rather than an empty path, which would
  // become ".". "a//b" gives "a".
  return place_of_folder(path.substr(0, slash == 0 ? 1 : slash));
}

}  // namespace brindlex
