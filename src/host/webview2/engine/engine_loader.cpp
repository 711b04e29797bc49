/*
 * Loads the WebView2 loader DLL, finds its environment-creating export and calls it with a handler
 * that passes the engine's answer to done. Failures up to and including the request come back as
 * the return value; the engine's later answer reaches the caller only through done.
 */
#include "host/webview2/engine/engine_loader.hpp"

#include <windows.h>

#include <utility>

#include "host/webview2/com/com_callback.hpp"
#include "host/webview2/startup/engine_probe.hpp"

namespace brindlex::windows {
namespace {

using CreateFunction = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, PCWSTR user_data_folder,
                                                ICoreWebView2EnvironmentOptions* options,
                                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
constexpr const char* create_function_name = "CreateCoreWebView2EnvironmentWithOptions";

// Must run right after the failing call, before another one changes the thread's error.
// HRESULT_FROM_WIN32(0) would be S_OK, so an unset error becomes E_FAIL and the caller still sees
// a failure.
HRESULT last_error() {
  const DWORD error = GetLastError();
  return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

}  // namespace

HRESULT create_environment(const std::filesystem::path& program_folder, const std::filesystem::path& user_data_folder,
                           ICoreWebView2EnvironmentOptions* options, EnvironmentDone done) {
  if (!done) return E_INVALIDARG;
  // LOAD_WITH_ALTERED_SEARCH_PATH needs an absolute path, so program_folder must be absolute.
  const std::filesystem::path loader_path = program_folder / webview2_loader_name;
  // Never freed: see the header.
  const HMODULE loader = LoadLibraryExW(loader_path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (loader == nullptr) return last_error();

  // GetProcAddress hands back a generic function pointer; going through
  // void (*)() tells the compiler the cast to the real type is meant.
  const FARPROC address = GetProcAddress(loader, create_function_name);
  if (address == nullptr) return last_error();
  const auto create = reinterpret_cast<CreateFunction>(reinterpret_cast<void (*)()>(address));

  auto handler = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [done = std::move(done)](HRESULT result, ICoreWebView2Environment* environment) mutable -> HRESULT {
        // Once only, whatever the engine does.
        if (!done) return S_OK;
        EnvironmentDone call = std::move(done);
        // A moved-from move_only_function is left in an unspecified state; the explicit null is
        // what makes a second invocation stop at the check above, even one that arrives while call
        // is running.
        done = nullptr;
        if (SUCCEEDED(result) && environment == nullptr) result = E_POINTER;
        call(result, SUCCEEDED(result) ? com_share(environment) : nullptr);
        return S_OK;
      });

  const PCWSTR data_folder = user_data_folder.empty() ? nullptr : user_data_folder.c_str();
  return create(nullptr, data_folder, options, handler.get());
}

}  // namespace brindlex::windows
