#pragma once
// Whole files read and written by the tests, byte for byte, under paths
// given as UTF-8.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace brindlex::testing {

// Paths in the tests are UTF-8, as the program's are; the path type would
// read plain text in the Windows code page.
inline std::filesystem::path utf8_path(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}
inline std::string utf8_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline void write_bytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(utf8_path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(utf8_path(path), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace brindlex::testing
