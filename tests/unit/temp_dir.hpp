#pragma once
// A fresh folder under the system's temporary folder, removed with
// everything in it at the end of the test.

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include "file_bytes.hpp"

namespace brindlex::testing {

class TempDir {
 public:
#if defined(_WIN32)
  // No mkdtemp on Windows: a random name, created only where it is free.
  TempDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      auto path = std::filesystem::temp_directory_path() / ("brindlex-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(path)) {
        m_path = std::move(path);
        return;
      }
    }
    throw std::runtime_error("no free name for a temporary folder");
  }
#else
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brindlex-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
  }
#endif
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_path, ignored);
  }

  const std::filesystem::path& path() const { return m_path; }
  std::string operator/(std::string_view name) const { return utf8_text(m_path / utf8_path(name)); }

 private:
  std::filesystem::path m_path;
};

}  // namespace brindlex::testing
