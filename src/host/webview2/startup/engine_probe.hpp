#pragma once
// Whether the WebView2 engine can be reached from this program.

#include <cstdint>
#include <filesystem>
#include <string>

namespace brindlex::windows {

// The loader's file name, as shipped beside the program.
inline constexpr std::wstring_view webview2_loader_name = L"WebView2Loader.dll";

struct EngineProbe {
  enum class Outcome {
    found,             // `version` holds the engine's version
    loader_missing,    // no WebView2Loader.dll beside the program
    loader_unusable,   // the file is there but does not load; `code` is the system error
    entry_missing,     // the loader lacks the version function
    engine_missing,    // the loader finds no WebView2 Runtime; `code` is its HRESULT
  };
  Outcome outcome = Outcome::loader_missing;
  std::wstring version;
  std::uint32_t code = 0;
};

// Loads the loader from `folder` only (never through the DLL search path,
// which a planted file could answer) and asks it for the installed engine's
// version.
EngineProbe probe_engine(const std::filesystem::path& folder);

}  // namespace brindlex::windows
