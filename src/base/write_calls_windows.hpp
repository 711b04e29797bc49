#pragma once
// The calls through which the whole-file writer stores data and makes it
// final, Windows build. Tests replace them to make one fail, or to act
// between two steps, at a chosen point. Each answers false with the
// system's error code left for GetLastError, as the calls themselves do.
// No <windows.h> here: a handle is a void*.

#include <cstdint>
#include <functional>

#include "base/scratch_journal.hpp"

namespace brindlex {

namespace system_calls {
bool write(void* file, const char* data, std::uint32_t size, std::uint32_t* written);
bool flush(void* file);
bool close(void* file);
// ReplaceFileW of `replacement` over `replaced`, the old file kept under
// `backup` until the call ends.
bool replace(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup);
// MoveFileExW with write-through, and without replacing an existing file.
bool move_to_free_name(const wchar_t* from, const wchar_t* to);
}  // namespace system_calls

struct WriteCalls {
  std::function<bool(void* file, const char* data, std::uint32_t size, std::uint32_t* written)> write =
      system_calls::write;
  std::function<bool(void* file)> flush = system_calls::flush;
  std::function<bool(void* file)> close = system_calls::close;
  std::function<bool(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup)> replace =
      system_calls::replace;
  std::function<bool(const wchar_t* from, const wchar_t* to)> move_to_free_name = system_calls::move_to_free_name;
  // Where the hidden files holding new content, and the copies put aside
  // before a rewrite in place, are noted while they exist; none by default.
  const ScratchJournal* journal = nullptr;
};

}  // namespace brindlex
