#include "host/webview2/engine/environment_options.hpp"

#include <string>
#include <utility>
#include <vector>

#include "base/wide_text.hpp"
#include "bridge/origin.hpp"
#include "bridge/transfer_tickets.hpp"
#include "host/webview2/com/com_object.hpp"
#include "host/webview2/engine/scheme_registration.hpp"
#include "host/webview2/com/task_memory.hpp"

namespace brindlex::windows {
namespace {

// An empty string property reads as null, as one never set does.
HRESULT hand_over_property(const std::wstring& value, LPWSTR* out) {
  if (out == nullptr) return E_POINTER;
  if (value.empty()) {
    *out = nullptr;
    return S_OK;
  }
  return hand_over_text(value, out);
}

std::wstring property_text(LPCWSTR value) { return value == nullptr ? std::wstring() : std::wstring(value); }

class EnvironmentOptions final
    : public ComObject<ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions4> {
 public:
  explicit EnvironmentOptions(std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> schemes)
      : schemes_(std::move(schemes)) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return hand_over_property(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    arguments_ = property_text(value);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return hand_over_property(language_, value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    language_ = property_text(value);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return hand_over_property(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    target_version_ = property_text(value);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (allow == nullptr) return E_POINTER;
    *allow = single_sign_on_ ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    single_sign_on_ = allow != FALSE;
    return S_OK;
  }

  // The array in task memory, each element a reference of the caller's.
  HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(UINT32* count,
                                                         ICoreWebView2CustomSchemeRegistration*** out) override {
    if (count == nullptr || out == nullptr) return E_POINTER;
    *count = 0;
    *out = nullptr;
    if (schemes_.empty()) return S_OK;
    using Registration = ICoreWebView2CustomSchemeRegistration*;
    auto* array = static_cast<Registration*>(CoTaskMemAlloc(schemes_.size() * sizeof(Registration)));
    if (array == nullptr) return E_OUTOFMEMORY;
    for (std::size_t index = 0; index < schemes_.size(); ++index) array[index] = com_share(schemes_[index].get()).release();
    *count = static_cast<UINT32>(schemes_.size());
    *out = array;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(UINT32 count,
                                                         ICoreWebView2CustomSchemeRegistration** registrations) override {
    if (count > 0 && registrations == nullptr) return E_POINTER;
    std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> kept;
    kept.reserve(count);
    for (UINT32 index = 0; index < count; ++index) {
      if (registrations[index] == nullptr) return E_INVALIDARG;
      kept.push_back(com_share(registrations[index]));
    }
    schemes_ = std::move(kept);
    return S_OK;
  }

 private:
  std::wstring arguments_;
  std::wstring language_ = environment_language;
  // The engine version the SDK was made for, read from its headers by the
  // build: what the SDK's own options object would say.
  std::wstring target_version_ = BRINDLEX_WEBVIEW2_TARGET_VERSION;
  bool single_sign_on_ = false;
  std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> schemes_;
};

// Only the program loads these pages, so no other origin may reach them;
// secure, so that they may use what only secure contexts get; with an
// authority, so that brindlex://localhost/ is an origin like any other.
SchemeSettings own_scheme() {
  SchemeSettings settings;
  settings.name = std::wstring(embedded_scheme.begin(), embedded_scheme.end());
  settings.treat_as_secure = true;
  settings.has_authority_component = true;
  return settings;
}

// Where large results are fetched and large saves posted: secure, so that
// pages on https may reach it, and open to requests from the pages that
// call the bridge. Every POST carries an Origin, even to its own origin,
// and the engine refuses a request whose origin is not in the list, so
// the trusted server's and the program's own are named.
SchemeSettings transfer_scheme_settings(const std::optional<Origin>& trusted) {
  SchemeSettings settings;
  settings.name = std::wstring(transfer_scheme.begin(), transfer_scheme.end());
  settings.treat_as_secure = true;
  settings.has_authority_component = true;
  settings.allowed_origins.push_back(std::wstring(embedded_root.begin(), embedded_root.end()));
  if (trusted) settings.allowed_origins.push_back(wide_from_utf8(serialized_origin(*trusted)));
  return settings;
}

}  // namespace

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(const std::optional<Origin>& trusted) {
  std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> schemes;
  schemes.push_back(make_scheme_registration(own_scheme()));
  schemes.push_back(make_scheme_registration(transfer_scheme_settings(trusted)));
  return make_com_object<ICoreWebView2EnvironmentOptions, EnvironmentOptions>(std::move(schemes));
}

}  // namespace brindlex::windows
