#include "host/webview2/startup/engine_probe.hpp"

#include <windows.h>
#include <objbase.h>

#include <memory>
#include <system_error>
#include <type_traits>

#include "host/webview2/com/task_memory.hpp"

namespace brindlex::windows {
namespace {

// The one loader function needed to know whether the engine is installed.
// A null folder asks about the installed (evergreen) runtime.
using VersionFunction = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, LPWSTR* version);
constexpr const char* version_function_name = "GetAvailableCoreWebView2BrowserVersionString";

struct LibraryRelease {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using Library = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryRelease>;

EngineProbe with_outcome(EngineProbe::Outcome outcome, std::uint32_t code = 0) {
  EngineProbe probe;
  probe.outcome = outcome;
  probe.code = code;
  return probe;
}

}  // namespace

EngineProbe probe_engine(const std::filesystem::path& folder) {
  const std::filesystem::path loader_path = folder / webview2_loader_name;
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(loader_path, ignored)) return with_outcome(EngineProbe::Outcome::loader_missing);

  const Library loader(LoadLibraryExW(loader_path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!loader) return with_outcome(EngineProbe::Outcome::loader_unusable, GetLastError());

  // GetProcAddress hands back a generic function pointer; going through
  // void (*)() tells the compiler the cast to the real type is meant.
  const FARPROC address = GetProcAddress(loader.get(), version_function_name);
  if (address == nullptr) return with_outcome(EngineProbe::Outcome::entry_missing);
  const auto available_version = reinterpret_cast<VersionFunction>(reinterpret_cast<void (*)()>(address));

  LPWSTR raw_version = nullptr;
  const HRESULT result = available_version(nullptr, &raw_version);
  const TaskText version(raw_version);
  // Loaders differ on a missing runtime: an error, or success with no text.
  if (FAILED(result) || version == nullptr || *version == L'\0') {
    return with_outcome(EngineProbe::Outcome::engine_missing, static_cast<std::uint32_t>(result));
  }
  EngineProbe found = with_outcome(EngineProbe::Outcome::found);
  found.version = version.get();
  return found;
}

}  // namespace brindlex::windows
