// Stand-in for WebView2Loader.dll in tests, where no WebView2 Runtime can
// run: reports the engine version named by FAKE_WEBVIEW2_VERSION, or, when
// that is unset, the error the real loader gives for a missing runtime.

#include <windows.h>
#include <objbase.h>

#include <cstring>
#include <cwchar>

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
