#pragma once
// Whole files read and written by the tests, byte for byte.

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace brindlex::testing {

inline void write_bytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace brindlex::testing
