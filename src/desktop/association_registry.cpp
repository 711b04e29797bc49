#include "desktop/association_registry.hpp"

#include <windows.h>
#include <shlobj.h>

#include <array>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/io_error.hpp"
#include "base/wide_text.hpp"

namespace brindlex {
namespace {

constexpr std::array<std::string_view, 2> extensions{".md", ".txt"};
constexpr std::string_view fallback_executable = "brindlex-quorvy";
constexpr std::string_view display_name = "Brindlex Quorvy";

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using OwnedKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

// Opens `path` under HKEY_CURRENT_USER, creating what is missing.
IoResult<OwnedKey> create_key(const std::string& path) {
  HKEY key = nullptr;
  const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, wide_from_utf8(path).c_str(), 0, nullptr,
                                         REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return os_failure(static_cast<int>(status));
  return OwnedKey(key);
}

// Sets the string value `name` (empty: the key's default) of `path`.
IoResult<void> set_text(const std::string& path, std::string_view name, std::string_view value) {
  auto key = create_key(path);
  if (!key) return std::unexpected(key.error());
  const std::wstring wide_name = wide_from_utf8(name);
  const std::wstring wide_value = wide_from_utf8(value);
  const auto bytes = static_cast<DWORD>((wide_value.size() + 1) * sizeof(wchar_t));
  const LSTATUS status = RegSetValueExW(key->get(), wide_name.empty() ? nullptr : wide_name.c_str(), 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(wide_value.c_str()), bytes);
  if (status != ERROR_SUCCESS) return os_failure(static_cast<int>(status));
  return {};
}

std::string executable_text() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (got == 0) return std::string(fallback_executable);
    if (got < buffer.size()) {
      buffer.resize(got);
      return utf8_from_wide(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

// What the registry receives, in the order it is written: the class first,
// so that an extension never names a class that is not there yet.
struct RegistryValue {
  std::string path;
  std::string name;
  std::string value;
};

std::vector<RegistryValue> association_values(const RegistryAssociationSetup& setup) {
  const std::string classes = setup.classes_key + "\\";
  const std::string program = classes + std::string(program_class);
  // Windows paths hold no quote, so quoting is all the command line needs.
  std::vector<RegistryValue> values{
      {program, "", std::string(display_name)},
      {program + "\\DefaultIcon", "", setup.executable + ",0"},
      {program + "\\shell\\open\\command", "", "\"" + setup.executable + "\" \"%1\""},
  };
  for (const std::string_view extension : extensions) {
    const std::string key = classes + std::string(extension);
    values.push_back({key + "\\OpenWithProgids", std::string(program_class), ""});
    values.push_back({key, "", std::string(program_class)});
  }
  return values;
}

}  // namespace

CommandResult associate_files_in_registry(const RegistryAssociationSetup& setup) {
  for (const RegistryValue& value : association_values(setup)) {
    if (auto written = set_text(value.path, value.name, value.value); !written) {
      return command_failure("écriture registre : " + written.error());
    }
  }
  // Posted, not waited for: Explorer refreshes its icons and menus itself.
  if (setup.notify_shell) SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  return nlohmann::json("Associations créées : HKEY_CURRENT_USER\\" + setup.classes_key + "\\" +
                        std::string(program_class) + " (relancez le gestionnaire de fichiers)");
}

CommandResult associate_files() { return associate_files_in_registry({.executable = executable_text()}); }

}  // namespace brindlex
