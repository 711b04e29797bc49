#pragma once
// A custom scheme as the engine is told about it when its environment is
// created: without one, requests on the scheme never reach the program.

#include <string>
#include <vector>

#include "host/webview2/com/com_ptr.hpp"
#include "host/webview2/com/webview2_sdk.hpp"

namespace brindlex::windows {

struct SchemeSettings {
  std::wstring name;
  bool treat_as_secure = false;
  bool has_authority_component = false;
  std::vector<std::wstring> allowed_origins;
};

ComPtr<ICoreWebView2CustomSchemeRegistration> make_scheme_registration(SchemeSettings settings);

}  // namespace brindlex::windows
