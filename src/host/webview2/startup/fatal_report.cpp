/*
 * Reports a start-up failure on standard error and in a message box, then hands back the exit
 * status. The line is written first because the box blocks until it is dismissed.
 */
#include "host/webview2/startup/fatal_report.hpp"

#include <windows.h>

#include "base/identity.hpp"
#include "base/wide_text.hpp"

namespace brindlex::windows {
namespace {

constexpr int fatal_exit_status = 101;

void write_standard_error(const std::wstring& line) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  // A console takes UTF-16 as is; a pipe or file gets UTF-8, as on Linux.
  DWORD mode = 0;
  DWORD written = 0;
  // Succeeds only for a console handle, which is how a redirected stream is told apart.
  if (GetConsoleMode(error, &mode)) {
    WriteConsoleW(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return;
  }
  // WriteFile counts bytes, so the size is taken after conversion: "é" is one wchar_t but two
  // bytes.
  const std::string bytes = utf8_from_wide(line);
  WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

int report_fatal_startup(const std::wstring& description) {
  const std::wstring message = L"erreur lors de l'exécution de l'application: " + description;
  write_standard_error(message + L"\n");
  MessageBoxW(nullptr, message.c_str(), wide_from_utf8(product_name).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  return fatal_exit_status;
}

}  // namespace brindlex::windows
