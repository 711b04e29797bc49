#pragma once
// The program's pages belong to the program: a document may not navigate
// any frame to the embedded origin, where it would be trusted as the
// program's own. WebKitGTK isolates the scheme; WebView2 cannot, so each
// navigation to the embedded origin must be one the host itself asked for,
// in the top document, to that very address.

#include <string>
#include <string_view>
#include <vector>

namespace brindlex::windows {

class EmbeddedNavigationGuard {
 public:
  // The host is about to load `address` into the top document.
  void host_navigates(std::string address);

  // Whether a navigation that is starting may go on: in the top
  // document, one the host asked for, or a reload of the page the top
  // already shows (`current_top`). Navigations to any other origin are
  // not this guard's to judge.
  bool allows(std::string_view address, bool top_document, std::string_view current_top);

 private:
  // Asked for and not yet started; a few at most.
  std::vector<std::string> m_expected;
};

}  // namespace brindlex::windows
