/*
 * Reads and writes whole files in binary mode, so bytes pass unchanged; a stream that fails raises
 * no exception.
 */
#include "support/text_files.hpp"

#include <fstream>
#include <sstream>

namespace brindlex::support {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, std::string_view content) {
  // Throws if a folder cannot be created.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

}  // namespace brindlex::support
