#pragma once
// One handler added to an engine event, taken off again when the
// subscription goes: the add_/remove_ pair of every WebView2 event held as
// one object, so that no handler outlives what it points into.

#include <functional>
#include <utility>

#include "host/webview2/com/com_ptr.hpp"
#include "host/webview2/com/com_callback.hpp"
#include "host/webview2/com/webview2_sdk.hpp"

namespace brindlex::windows {

class EventSubscription {
 public:
  EventSubscription() = default;
  explicit EventSubscription(std::move_only_function<void()> remove) : m_remove(std::move(remove)) {}
  EventSubscription(EventSubscription&& other) noexcept : m_remove(std::exchange(other.m_remove, nullptr)) {}
  EventSubscription& operator=(EventSubscription&& other) noexcept {
    if (this != &other) {
      release();
      m_remove = std::exchange(other.m_remove, nullptr);
    }
    return *this;
  }
  ~EventSubscription() { release(); }

  explicit operator bool() const { return static_cast<bool>(m_remove); }

 private:
  void release() {
    if (m_remove) std::exchange(m_remove, nullptr)();
  }
  std::move_only_function<void()> m_remove;
};

// Adds `function` as `Handler` through `add` on `object`; an empty
// subscription when the engine refuses it.
template <typename Handler, typename Object, typename Source, typename Function>
EventSubscription subscribe(Object* object, HRESULT (STDMETHODCALLTYPE Source::*add)(Handler*, EventRegistrationToken*),
                            HRESULT (STDMETHODCALLTYPE Source::*remove)(EventRegistrationToken), Function&& function) {
  Source* source = object;
  const ComPtr<Handler> handler = make_handler<Handler>(std::forward<Function>(function));
  EventRegistrationToken token{};
  if (handler == nullptr || FAILED((source->*add)(handler.get(), &token))) return {};
  return EventSubscription([kept = com_share(source), remove, token] { (kept.get()->*remove)(token); });
}

}  // namespace brindlex::windows
