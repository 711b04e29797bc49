#include "host/webview2/bridge/owner_thread_post.hpp"

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace brindlex::windows {
namespace {

// The window is the class's only one, so any message number of the
// application's own range will do.
constexpr UINT run_message = WM_APP;

}  // namespace

// What the posting functions share with the window: its handle, cleared
// under the lock when the window goes, so that no post reaches a window
// handle the system may have given to another.
struct OwnerThreadPost::Target {
  std::mutex mutex;
  HWND window = nullptr;
};

OwnerThreadPost::WindowClass::WindowClass(std::wstring name, WNDPROC procedure)
    : m_name(std::move(name)), m_module(GetModuleHandleW(nullptr)) {
  WNDCLASSEXW description{};
  description.cbSize = sizeof(description);
  description.lpfnWndProc = procedure;
  description.hInstance = m_module;
  description.lpszClassName = m_name.c_str();
  if (RegisterClassExW(&description) == 0) {
    throw std::runtime_error("Impossible d'enregistrer la fenêtre des messages du programme");
  }
}

OwnerThreadPost::WindowClass::~WindowClass() { UnregisterClassW(m_name.c_str(), m_module); }

// Each poster registers a class of its own, named after the state it shares,
// rather than sharing one that would have to outlive them all.
OwnerThreadPost::OwnerThreadPost()
    : m_target(std::make_shared<Target>()),
      m_class(L"BrindlexOwnerThreadPost-" + std::to_wstring(reinterpret_cast<std::uintptr_t>(m_target.get())),
              &OwnerThreadPost::receive),
      m_window(CreateWindowExW(0, m_class.name(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, m_class.module(),
                               nullptr)) {
  if (!m_window) throw std::runtime_error("Impossible de créer la fenêtre des messages du programme");
  const std::lock_guard lock(m_target->mutex);
  m_target->window = m_window.get();
}

OwnerThreadPost::~OwnerThreadPost() {
  {
    const std::lock_guard lock(m_target->mutex);
    m_target->window = nullptr;
  }
  // No post arrives any more; those already in the queue are taken out
  // and destroyed unrun, as the window's destruction would leave them.
  MSG message;
  while (PeekMessageW(&message, m_window.get(), run_message, run_message, PM_REMOVE)) {
    delete reinterpret_cast<Task*>(message.lParam);
  }
}

void OwnerThreadPost::post(Task task) const { send(*m_target, std::move(task)); }

std::function<void(OwnerThreadPost::Task)> OwnerThreadPost::poster() const {
  return [target = m_target](Task task) { send(*target, std::move(task)); };
}

void OwnerThreadPost::send(Target& target, Task task) {
  // Declared before the lock: a task that is not handed over is destroyed
  // after the lock is let go, in case its destruction posts again.
  auto held = std::make_unique<Task>(std::move(task));
  const std::lock_guard lock(target.mutex);
  if (target.window == nullptr) return;
  if (PostMessageW(target.window, run_message, 0, reinterpret_cast<LPARAM>(held.get())) != 0) {
    static_cast<void>(held.release());  // the message owns it now
  }
}

LRESULT CALLBACK OwnerThreadPost::receive(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != run_message) return DefWindowProcW(window, message, wparam, lparam);
  const std::unique_ptr<Task> task(reinterpret_cast<Task*>(lparam));
  if (task && *task) (*task)();
  return 0;
}

}  // namespace brindlex::windows
