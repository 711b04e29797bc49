#pragma once
// Completion and event handlers of the engine made from a callable: the
// handler's Invoke passes its arguments through and answers with what the
// callable returns.
//
//   auto handler = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
//       [](ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT { ... });

#include <concepts>
#include <type_traits>
#include <utility>

#include "host/webview2/com/com_ptr.hpp"
#include "host/webview2/com/com_object.hpp"

namespace brindlex::windows {
namespace handler_detail {

// Invoke's parameters, read from the interface's own declaration.
template <typename Method>
struct InvokeSignature;

template <typename Interface, typename... Parameters>
struct InvokeSignature<HRESULT (STDMETHODCALLTYPE Interface::*)(Parameters...)> {
  template <typename Function>
  static constexpr bool accepts = std::is_invocable_r_v<HRESULT, Function&, Parameters...>;

  template <typename Function>
  class Handler final : public ComObject<Interface> {
   public:
    explicit Handler(Function function) : function_(std::move(function)) {}

    HRESULT STDMETHODCALLTYPE Invoke(Parameters... arguments) override {
      // No exception may cross into the engine's frames.
      try {
        return function_(arguments...);
      } catch (...) {
        return E_UNEXPECTED;
      }
    }

   private:
    Function function_;
  };
};

template <typename Interface>
using SignatureOf = InvokeSignature<decltype(&Interface::Invoke)>;

}  // namespace handler_detail

template <typename Interface, typename Function>
ComPtr<Interface> make_handler(Function&& function) {
  using Signature = handler_detail::SignatureOf<Interface>;
  using Stored = std::decay_t<Function>;
  static_assert(Signature::template accepts<Stored>, "the callable must take Invoke's arguments and return an HRESULT");
  return make_com_object<Interface, typename Signature::template Handler<Stored>>(std::forward<Function>(function));
}

}  // namespace brindlex::windows
