#include "commands/text_files.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>

#include "base/unique_fd.hpp"
#include "base/utf8.hpp"

namespace brindlex {
namespace {

bool contains_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

// Sizes a string without zero-filling it: the read overwrites every byte.
// The requested size is returned rather than the callback's argument,
// which g++ 12's library sets to the new capacity.
void resize_uninitialised(std::string& buffer, std::size_t size) {
  buffer.resize_and_overwrite(size, [size](char*, std::size_t) { return size; });
}

// From this size on a read buffer asks for huge pages. Faulting in a big
// fresh buffer 4 KiB at a time, once as the read fills it and again as the
// UTF-8 check first touches it, can cost several times the copy itself
// (markedly so in virtual machines).
constexpr std::size_t huge_page_threshold = std::size_t{4} << 20;

void advise_huge_pages(char* data, std::size_t size) {
  if (size < huge_page_threshold) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
  const std::uintptr_t end = (start + size) & ~(page - 1);
  // Only advice: where it is refused the read works the same, just slower.
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

IoResult<std::string> read_all(int fd) {
  struct stat info {};
  const std::size_t size_hint =
      ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;

  std::string buffer;
  std::size_t filled = 0;
  try {
    // One spare byte lets the read that finds the end of file land inside
    // the buffer instead of needing a second allocation.
    resize_uninitialised(buffer, size_hint + 1);
    advise_huge_pages(buffer.data(), buffer.size());
    for (;;) {
      if (filled == buffer.size()) resize_uninitialised(buffer, buffer.size() * 2 + 4096);
      const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
      if (got < 0) {
        if (errno == EINTR) continue;
        return os_failure(errno);
      }
      if (got == 0) break;
      filled += static_cast<std::size_t>(got);
    }
  } catch (const std::bad_alloc&) {
    return fixed_failure(out_of_memory_text);
  } catch (const std::length_error&) {
    return fixed_failure(out_of_memory_text);
  }
  buffer.resize(filled);
  return buffer;
}

// Reserves the new length so that a full disk, a quota or a file-size
// limit is found before the old content is touched. Filesystems that
// cannot reserve space are written to all the same.
IoResult<void> reserve_length(int fd, std::size_t length) {
  if (length == 0) return {};
  while (::fallocate(fd, 0, 0, static_cast<off_t>(length)) != 0) {
    if (errno == EINTR) continue;
    if (errno == EOPNOTSUPP || errno == ENOSYS || errno == ENODEV || errno == ESPIPE) return {};
    return os_failure(errno);
  }
  return {};
}

IoResult<void> write_all_at_start(int fd, std::string_view content) {
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t put = ::pwrite(fd, content.data() + written, content.size() - written,
                                 static_cast<off_t>(written));
    if (put < 0) {
      if (errno == EINTR) continue;
      // Devices and pipes cannot seek; they take a plain write.
      if (errno == ESPIPE) {
        const ssize_t plain = ::write(fd, content.data() + written, content.size() - written);
        if (plain < 0) {
          if (errno == EINTR) continue;
          return os_failure(errno);
        }
        if (plain == 0) return fixed_failure(short_write_text);
        written += static_cast<std::size_t>(plain);
        continue;
      }
      return os_failure(errno);
    }
    if (put == 0) return fixed_failure(short_write_text);
    written += static_cast<std::size_t>(put);
  }
  return {};
}

}  // namespace

IoResult<std::string> read_utf8_file(const std::string& path) {
  if (contains_nul(path)) return fixed_failure(nul_in_path_text);
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return os_failure(errno);
  auto text = read_all(fd.get());
  if (!text) return text;
  if (!is_valid_utf8(*text)) return fixed_failure(invalid_utf8_text);
  return text;
}

IoResult<void> write_file_in_place(const std::string& path, std::string_view content) {
  if (contains_nul(path)) return fixed_failure(nul_in_path_text);
  const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  if (!fd) return os_failure(errno);

  struct stat info {};
  const bool regular = ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode);
  if (regular) {
    if (auto reserved = reserve_length(fd.get(), content.size()); !reserved) return reserved;
  }
  if (auto written = write_all_at_start(fd.get(), content); !written) return written;
  // Only now drop the old tail: the new content is complete.
  if (regular && ::ftruncate(fd.get(), static_cast<off_t>(content.size())) != 0) return os_failure(errno);
  return {};
}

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
  return nlohmann::json(std::move(*text));
}

CommandResult write_text_file(const std::string& path, const std::string& content) {
  if (auto written = write_file_in_place(path, content); !written) {
    return command_failure("Écriture impossible : " + written.error());
  }
  return nullptr;
}

}  // namespace brindlex
