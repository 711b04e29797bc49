#pragma once
// The one place where a COM object of the program's own counts its
// references. MinGW has no WRL, so objects handed to the engine derive from
// this instead of its RuntimeClass. The engine may take and give back
// references from threads of its own (a response's stream is read off
// the window's thread), so the count is interlocked, as COM requires.

#include <windows.h>
#include <unknwn.h>

#include <type_traits>
#include <utility>

#include "host/webview2/com/com_ptr.hpp"
#include "host/webview2/com/interface_id.hpp"

namespace brindlex::windows {

// COM interfaces have no destructor by design: nobody deletes an object
// through one, Release deletes it as the ComObject it is, whose destructor
// is virtual. The compiler's warning about those bases is moot here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
template <typename First, typename... Others>
class ComObject : public First, public Others... {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = found(id);
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

  ULONG STDMETHODCALLTYPE Release() override {
    const auto left = static_cast<ULONG>(InterlockedDecrement(&references_));
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  // IUnknown always answers with the first interface's pointer: COM
  // compares objects by it.
  void* found(REFIID id) {
    if (IsEqualIID(id, interface_id<IUnknown>())) return static_cast<IUnknown*>(static_cast<First*>(this));
    void* answer = nullptr;
    (void)(answers_as<First>(id, answer) || (answers_as<Others>(id, answer) || ...));
    return answer;
  }

  template <typename Interface>
  bool answers_as(REFIID id, void*& answer) {
    if (!IsEqualIID(id, interface_id<Interface>())) return false;
    answer = static_cast<Interface*>(this);
    return true;
  }

  LONG references_ = 1;  // the creator's, taken over by make_com_object
};
#pragma GCC diagnostic pop

// A new object and its first reference, seen through `Interface`.
template <typename Interface, typename Object, typename... Arguments>
ComPtr<Interface> make_com_object(Arguments&&... arguments) {
  static_assert(std::is_base_of_v<Interface, Object>);
  return ComPtr<Interface>(static_cast<Interface*>(new Object(std::forward<Arguments>(arguments)...)));
}

}  // namespace brindlex::windows
