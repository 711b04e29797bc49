/*
 * Turns whole-file reads and writes into command results: the text or null on success, a French
 * message ending in the I/O error on failure.
 */
#include "commands/text_files.hpp"

#include "base/file_reader.hpp"
#include "base/file_writer.hpp"

namespace brindlex {

std::string read_failure_text(std::string_view path, std::string_view io_error) {
  std::string text = "Lecture impossible de ";
  text += path;
  text += " : ";
  text += io_error;
  return text;
}

CommandResult read_text_file(const std::string& path) {
  auto text = read_utf8_file(path);
  if (!text) return command_failure(read_failure_text(path, text.error()));
  // Moved into the JSON string, so a large file's text is not copied again here.
  return nlohmann::json(std::move(*text));
}

CommandResult write_text_file(const std::string& path, const std::string& content, const ScratchJournal* journal) {
  WriteCalls calls;
  calls.journal = journal;
  if (auto written = write_whole_file(path, content, calls); !written) {
    return command_failure("Écriture impossible : " + written.error());
  }
  return nullptr;
}

}  // namespace brindlex
