// Test helper run under Wine beside the program: waits for a message box
// with the given title, prints its text as UTF-8 on standard output, and
// presses its OK button.
//   message_box_reader.exe TITLE SECONDS
// Exit status: 0 when a box was read and closed, 2 when none came in time.

#include <windows.h>

#include <cwchar>
#include <string>

namespace {

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

std::wstring window_text(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A message box's text is the static control with id 0xFFFF; when a
// system draws it otherwise, the longest static text among its children.
BOOL CALLBACK keep_longest_static(HWND child, LPARAM found) {
  wchar_t class_name[16] = {};
  GetClassNameW(child, class_name, static_cast<int>(std::size(class_name)));
  if (_wcsicmp(class_name, L"Static") != 0) return TRUE;
  std::wstring& longest = *reinterpret_cast<std::wstring*>(found);
  std::wstring text = window_text(child);
  if (text.size() > longest.size()) longest = std::move(text);
  return TRUE;
}

std::wstring message_text(HWND box) {
  if (const HWND text = GetDlgItem(box, 0xFFFF); text != nullptr) return window_text(text);
  std::wstring longest;
  EnumChildWindows(box, keep_longest_static, reinterpret_cast<LPARAM>(&longest));
  return longest;
}

void write_out(const std::string& bytes) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    write_out("usage: message_box_reader TITLE SECONDS\n");
    return 64;
  }
  const std::wstring title = argv[1];
  const ULONGLONG deadline = GetTickCount64() + 1000ULL * std::wcstoul(argv[2], nullptr, 10);
  while (GetTickCount64() < deadline) {
    // #32770 is the window class of dialogs, message boxes among them.
    if (const HWND box = FindWindowW(L"#32770", title.c_str()); box != nullptr) {
      write_out(utf8(message_text(box)) + "\n");
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      return 0;
    }
    Sleep(100);
  }
  return 2;
}
