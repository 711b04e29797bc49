/*
 * Builds the folders and files the benchmarks work on and removes them afterwards. ScratchFolder
 * takes its path from make_folder and deletes the whole tree in its destructor. The generated
 * names and contents depend only on the size or count asked for, so that runs stay comparable.
 */
#include "scratch_files.hpp"

#include <glib.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace brindlex::bench::window {

std::filesystem::path make_folder(const std::filesystem::path& pattern) {
  std::string name = pattern.string();
  // mkdtemp replaces the XXXXXX in place, so it needs this writable copy, which then holds the
  // real name.
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + name);
  return name;
}

std::string last_lines(const std::string& text, int count) {
  std::size_t at = text.size();
  while (count-- > 0 && at > 0) {
    // Starting at at - 1 skips the newline the last turn stopped on, which would otherwise be
    // found again.
    const std::size_t newline = text.rfind('\n', at - 1);
    at = newline == std::string::npos ? 0 : newline;
  }
  return text.substr(at);
}

std::size_t write_table_file(const std::filesystem::path& path, std::size_t size) {
  static const char* const names[] = {"Élodie Dupré", "Loïc Besançon", "Zoé Lefèvre", "René Müller", "Hélène Crémieux"};
  static const char* const items[] = {"café crème", "crêpe flambée", "pâté en croûte", "gâteau à l'été", "thé glacé"};
  std::string text = "| n° | client | commande | prix | état |\n|---|---|---|---|---|\n";
  text.reserve(size + 256);
  for (std::size_t row = 1; text.size() < size; ++row) {
    text += "| " + std::to_string(row) + " | " + names[row % 5] + " | " + items[(row / 5) % 5] + " | " +
            std::to_string(row % 97) + ",50 € | " + (row % 3 == 0 ? "réservé" : "livré") + " |\n";
  }
  text.resize(size);
  // Never end inside a multi-byte character: pad the cut one with spaces.
  std::size_t lead = text.size();
  while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
  // A cut after the first two bytes of the three-byte € leaves lead just past its first byte, and
  // both become spaces. The file keeps its size; a complete accented letter at the very end is
  // blanked too.
  if (lead > 0 && static_cast<unsigned char>(text[lead - 1]) >= 0xC0) {
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(lead - 1), text.end(), ' ');
  }
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));

  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Continuation bytes add nothing; a four-byte character is a surrogate pair, hence two units.
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

void write_list_folder(const std::filesystem::path& folder, int count) {
  std::filesystem::create_directories(folder);
  std::vector<int> order(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(42));
  for (const int i : order) {
    const std::string name = (i % 10 == 0 ? "r\xC3\xA9sum\xC3\xA9-" : "note-") + std::to_string(i) + ".md";
    std::ofstream(folder / name, std::ios::binary);
  }
}

std::string url_encode(const std::string& text) {
  // With no reserved characters allowed, / becomes %2F; FALSE has é escaped too, as %C3%A9.
  g_autofree gchar* encoded = g_uri_escape_string(text.c_str(), nullptr, FALSE);
  return encoded;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

}  // namespace brindlex::bench::window
