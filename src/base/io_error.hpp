#pragma once
// The I/O error text appended to every French failure message: the
// system's description of an error code with " (os error N)", or one of
// the fixed texts for faults the program finds itself.

#include <expected>
#include <string>
#include <string_view>

namespace brindlex {

inline constexpr std::string_view invalid_utf8_text = "stream did not contain valid UTF-8";
inline constexpr std::string_view short_write_text = "failed to write whole buffer";
inline constexpr std::string_view out_of_memory_text = "out of memory";
// A file replacing the one being saved while it was written, by another
// program (a sync client, an editor): it is left as that program made it.
inline constexpr std::string_view replaced_meanwhile_text = "file was replaced by another program during the write";
// A NUL inside a path would silently name another file, so such a path
// never reaches the system.
inline constexpr std::string_view nul_in_path_text = "file name contained an unexpected NUL byte";

// `code` is errno on Linux and GetLastError's code on Windows. Uses the
// English wording whatever the user's language where the system has it, so
// messages do not change language halfway through a French sentence.
std::string os_error_text(int code);

// The system's code for a file larger than the program will read: EFBIG
// on Linux, ERROR_FILE_TOO_LARGE on Windows.
extern const int file_too_large_error;

template <typename T>
using IoResult = std::expected<T, std::string>;

inline std::unexpected<std::string> os_failure(int code) { return std::unexpected(os_error_text(code)); }
inline std::unexpected<std::string> fixed_failure(std::string_view text) {
  return std::unexpected(std::string(text));
}

}  // namespace brindlex
