// Test helper run under Wine: shows one picker through the program's own
// dialogs and prints the answer as "FORM VALUE" in UTF-8, while a second
// thread plays the user: it types NAME into the dialog's name field and
// presses its default button, or cancels when NAME is "-".
//   file_dialog_probe.exe folder|open|save NAME [SUGGESTED]
// Exit status: 0 when the dialog answered, 2 when no dialog appeared.

#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <string>
#include <thread>

#include "base/wide_text.hpp"
#include "host/webview2/habits/item_dialogs.hpp"

namespace {

std::atomic<bool> dialog_seen{false};

struct Search {
  DWORD process;
  HWND found = nullptr;
};

BOOL CALLBACK keep_dialog(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t class_name[16] = {};
  GetClassNameW(window, class_name, static_cast<int>(std::size(class_name)));
  if (owner == search.process && IsWindowVisible(window) && std::wstring(class_name) == L"#32770") {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK keep_first_edit(HWND child, LPARAM data) {
  wchar_t class_name[16] = {};
  GetClassNameW(child, class_name, static_cast<int>(std::size(class_name)));
  if (_wcsicmp(class_name, L"Edit") != 0 || !IsWindowVisible(child)) return TRUE;
  *reinterpret_cast<HWND*>(data) = child;
  return FALSE;
}

void play_the_user(std::wstring name) {
  for (int tries = 0; tries < 300; ++tries) {
    Search search{GetCurrentProcessId()};
    EnumWindows(keep_dialog, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      dialog_seen = true;
      Sleep(300);  // let the dialog fill its fields first
      if (name == L"-") {
        PostMessageW(search.found, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      HWND edit = nullptr;
      EnumChildWindows(search.found, keep_first_edit, reinterpret_cast<LPARAM>(&edit));
      if (edit != nullptr) SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
      PostMessageW(search.found, WM_COMMAND, IDOK, 0);
      return;
    }
    Sleep(100);
  }
}

void write_out(const std::string& bytes) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using namespace brindlex;
  if (argc < 3) {
    write_out("usage: file_dialog_probe folder|open|save NAME [SUGGESTED]\n");
    return 64;
  }
  const std::wstring kind = argv[1];
  DialogRequest request{.kind = kind == L"folder" ? DialogKind::folder
                                : kind == L"save" ? DialogKind::save_file
                                                  : DialogKind::open_file,
                        .filters = {{"Classeur", {"md", "txt"}}},
                        .suggested_name = std::nullopt};
  if (argc > 3) request.suggested_name = utf8_from_wide(argv[3]);

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::thread user(play_the_user, std::wstring(argv[2]));
  std::string printed;
  windows::ItemDialogs(nullptr).show(std::move(request), [&](DialogAnswer answer) {
    printed = answer.form == DialogAnswer::Form::local_path ? "local_path " + answer.value : "nothing";
  });
  user.join();
  CoUninitialize();
  write_out(printed + "\n");
  return dialog_seen ? 0 : 2;
}
