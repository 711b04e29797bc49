#pragma once
// The files the window benchmarks work on, in folders of their own.

#include <cstddef>
#include <filesystem>
#include <string>

namespace brindlex::bench::window {

// A new folder named after `pattern`, whose name ends in XXXXXX.
std::filesystem::path make_folder(const std::filesystem::path& pattern);

// A folder removed with everything in it when the bench ends, however it ends.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::filesystem::path& pattern) : m_path(make_folder(pattern)) {}
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// The last `count` lines of `text`, for showing why a launch failed.
std::string last_lines(const std::string& text, int count);

// A Markdown table with accented French text, cut to exactly `size` bytes
// on a whole character. Returns its length in UTF-16 units, what the page
// sees as `text.length`.
std::size_t write_table_file(const std::filesystem::path& path, std::size_t size);

// `count` empty ".md" files, created in a shuffled order with one name in
// ten accented, as the listing benchmark of the command itself has them.
void write_list_folder(const std::filesystem::path& folder, int count);

// `text` as one component of an address's query.
std::string url_encode(const std::string& text);

}  // namespace brindlex::bench::window
