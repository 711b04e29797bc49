#pragma once
// The options the program's WebView2 environment is created with: pages in
// French, the engine version the SDK was built for, and the program's own
// "brindlex" scheme, on which the built-in pages are served, and the
// transfer scheme, open to the trusted server's origin.

#include <optional>

#include "bridge/origin.hpp"
#include "host/webview2/com/com_ptr.hpp"
#include "host/webview2/com/webview2_sdk.hpp"

namespace brindlex::windows {

inline constexpr const wchar_t* environment_language = L"fr-FR";

// The object also answers for ICoreWebView2EnvironmentOptions4 (the custom
// schemes); the loader's other option interfaces get E_NOINTERFACE, which
// leaves the engine's defaults.
ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(const std::optional<Origin>& trusted = std::nullopt);

}  // namespace brindlex::windows
