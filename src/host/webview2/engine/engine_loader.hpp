#pragma once
// Creating the WebView2 environment through the loader shipped beside the
// program. MinGW cannot link the loader's static library, so the DLL is
// loaded at run time, from the program's folder only.

#include <filesystem>
#include <functional>

#include "host/webview2/com/com_ptr.hpp"
#include "host/webview2/com/webview2_sdk.hpp"

namespace brindlex::windows {

using EnvironmentDone = std::move_only_function<void(HRESULT, ComPtr<ICoreWebView2Environment>)>;

// Loads WebView2Loader.dll from `program_folder` and asks it for an
// environment on the installed (evergreen) engine; an empty
// `user_data_folder` leaves the engine's default. A failure to load the
// loader or to make the request is returned, and `done` is not called.
// Otherwise `done` is called once with the engine's answer: a success
// always comes with an environment, a failure never.
//
// The loader stays loaded for the rest of the process: the environment and
// the handlers it calls back may still run its code, and a second load
// only counts another reference.
HRESULT create_environment(const std::filesystem::path& program_folder, const std::filesystem::path& user_data_folder,
                           ICoreWebView2EnvironmentOptions* options, EnvironmentDone done);

}  // namespace brindlex::windows
