/*
 * Shared half of the journal, with no system calls of its own beyond making the folder: it
 * recognises the writer's hidden names and splits a note's text into fields.
 */
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/scratch_journal.hpp"

namespace brindlex {
namespace {

constexpr std::size_t scratch_random_digits = 12;

}  // namespace

bool is_scratch_name(std::string_view name) {
  constexpr std::string_view tail = ".tmp";
  // Shortest name is 19 characters, as in ".a.0123456789ab.tmp"; the check also keeps the
  // subtractions below from wrapping.
  if (name.size() < 1 + 1 + 1 + scratch_random_digits + tail.size()) return false;
  if (!name.starts_with('.') || !name.ends_with(tail) || name.find('/') != std::string_view::npos) return false;
  const std::string_view digits = name.substr(name.size() - tail.size() - scratch_random_digits, scratch_random_digits);
  if (name[name.size() - tail.size() - scratch_random_digits - 1] != '.') return false;
  return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::optional<std::filesystem::path> ScratchJournal::own_folder() const {
  std::error_code error;
  std::filesystem::create_directories(m_folder, error);
  if (error) return std::nullopt;
  return m_folder;
}

// The text after the last NUL is a field too, even when empty: "new\0/a" gives two fields and an
// empty text gives one, so callers can check the count.
std::vector<std::string> note_fields(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
    fields.push_back(text.substr(start, end - start));
  }
  fields.push_back(text.substr(start));
  return fields;
}

}  // namespace brindlex
