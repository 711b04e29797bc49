// Stand-in for WebView2Loader.dll in tests, where no WebView2 Runtime can
// run: reports the engine version named by FAKE_WEBVIEW2_VERSION, or, when
// that is unset, the error the real loader gives for a missing runtime.
// Creating an environment fails: at once with the HRESULT that
// FAKE_WEBVIEW2_CREATE_RESULT gives in hexadecimal, or else through the
// completion handler, with E_FAIL and no environment.

#include <windows.h>
#include <objbase.h>

#include <cstring>
#include <cwchar>

namespace {

// The completion handler as C sees it, so that the stand-in builds without
// the SDK headers: IUnknown's three slots, then Invoke.
struct EnvironmentCompletedHandler;
struct EnvironmentCompletedHandlerTable {
  void* unknown_slots[3];
  HRESULT(STDMETHODCALLTYPE* invoke)(EnvironmentCompletedHandler* self, HRESULT result, IUnknown* environment);
};
struct EnvironmentCompletedHandler {
  const EnvironmentCompletedHandlerTable* table;
};

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* version) {
  *version = nullptr;
  wchar_t wanted[64] = {};
  const DWORD length = GetEnvironmentVariableW(L"FAKE_WEBVIEW2_VERSION", wanted, 64);
  if (length == 0) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  if (length >= 64) return E_INVALIDARG;
  const std::size_t bytes = (std::wcslen(wanted) + 1) * sizeof(wchar_t);
  *version = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (*version == nullptr) return E_OUTOFMEMORY;
  std::memcpy(*version, wanted, bytes);
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
CreateCoreWebView2EnvironmentWithOptions(PCWSTR, PCWSTR, IUnknown*, EnvironmentCompletedHandler* handler) {
  if (handler == nullptr) return E_POINTER;
  wchar_t wanted[16] = {};
  const DWORD length = GetEnvironmentVariableW(L"FAKE_WEBVIEW2_CREATE_RESULT", wanted, 16);
  if (length > 0 && length < 16) return static_cast<HRESULT>(std::wcstoul(wanted, nullptr, 16));
  handler->table->invoke(handler, E_FAIL, nullptr);
  return S_OK;
}
