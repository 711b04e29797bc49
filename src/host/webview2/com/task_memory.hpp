#pragma once
// Strings and arrays that cross the COM boundary live in COM task memory:
// the side that receives one frees it with CoTaskMemFree.

#include <objbase.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/wide_text.hpp"

namespace brindlex::windows {

struct TaskMemoryRelease {
  void operator()(void* block) const { CoTaskMemFree(block); }
};

// A string the engine handed over.
using TaskText = std::unique_ptr<wchar_t, TaskMemoryRelease>;

// A string property of the engine's, read through `get` (which writes a
// task-memory string), as UTF-8; nothing when it has none.
template <typename Getter>
std::optional<std::string> engine_text(Getter&& get) {
  LPWSTR raw = nullptr;
  const HRESULT result = get(&raw);
  const TaskText text(raw);
  if (FAILED(result) || text == nullptr) return std::nullopt;
  return utf8_from_wide(text.get());
}

// A copy to hand over, or nullptr when memory runs out.
inline LPWSTR task_text_copy(std::wstring_view text) {
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), text.size() * sizeof(wchar_t));
  copy[text.size()] = L'\0';
  return copy;
}

// A property getter's answer: the copy, with E_OUTOFMEMORY when it fails.
inline HRESULT hand_over_text(std::wstring_view text, LPWSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = task_text_copy(text);
  return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

}  // namespace brindlex::windows
