/*
 * Presents one scheme's settings to the engine as a COM object. The factory moves the settings in
 * and the object owns them from then on, so nothing here refers back to the caller's copy. Setters
 * replace the stored values, and the origins are handed out as copies that the receiver frees.
 */
#include "host/webview2/engine/scheme_registration.hpp"

#include <cstddef>
#include <utility>

#include "host/webview2/com/com_object.hpp"
#include "host/webview2/com/task_memory.hpp"

namespace brindlex::windows {
namespace {

class SchemeRegistration final : public ComObject<ICoreWebView2CustomSchemeRegistration> {
 public:
  explicit SchemeRegistration(SchemeSettings settings) : settings_(std::move(settings)) {}

  HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override { return hand_over_text(settings_.name, name); }

  HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* value) override {
    if (value == nullptr) return E_POINTER;
    *value = settings_.treat_as_secure ? TRUE : FALSE;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL value) override {
    // BOOL is an integer, so every nonzero value counts as true: 2 is stored as true and read back
    // as TRUE, which is 1.
    settings_.treat_as_secure = value != FALSE;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* value) override {
    if (value == nullptr) return E_POINTER;
    *value = settings_.has_authority_component ? TRUE : FALSE;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL value) override {
    settings_.has_authority_component = value != FALSE;
    return S_OK;
  }

  // An array of strings, the array and each string in task memory; none at
  // all is a count of 0 and a null array.
  HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
    // Both pointers are checked before either is written. After that the outputs are set to
    // "none", so each later return, a failed one included, leaves them defined.
    if (count == nullptr || origins == nullptr) return E_POINTER;
    *count = 0;
    *origins = nullptr;
    const std::vector<std::wstring>& allowed = settings_.allowed_origins;
    if (allowed.empty()) return S_OK;
    auto* array = static_cast<LPWSTR*>(CoTaskMemAlloc(allowed.size() * sizeof(LPWSTR)));
    if (array == nullptr) return E_OUTOFMEMORY;
    for (std::size_t index = 0; index < allowed.size(); ++index) {
      array[index] = task_text_copy(allowed[index]);
      // All or nothing: if the copy at index 2 fails, strings 0 and 1 are freed, then the array.
      // The outputs still say 0 and null, so the caller has nothing to free.
      if (array[index] == nullptr) {
        for (std::size_t made = 0; made < index; ++made) CoTaskMemFree(array[made]);
        CoTaskMemFree(array);
        return E_OUTOFMEMORY;
      }
    }
    *count = static_cast<UINT32>(allowed.size());
    *origins = array;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32 count, LPCWSTR* origins) override {
    if (count > 0 && origins == nullptr) return E_POINTER;
    // The new list is built aside and moved in only once complete, so a null entry halfway leaves
    // the old origins in place. A count of 0 clears them, even with a null pointer.
    std::vector<std::wstring> allowed;
    allowed.reserve(count);
    for (UINT32 index = 0; index < count; ++index) {
      if (origins[index] == nullptr) return E_INVALIDARG;
      allowed.emplace_back(origins[index]);
    }
    settings_.allowed_origins = std::move(allowed);
    return S_OK;
  }

 private:
  SchemeSettings settings_;
};

}  // namespace

ComPtr<ICoreWebView2CustomSchemeRegistration> make_scheme_registration(SchemeSettings settings) {
  return make_com_object<ICoreWebView2CustomSchemeRegistration, SchemeRegistration>(std::move(settings));
}

}  // namespace brindlex::windows
