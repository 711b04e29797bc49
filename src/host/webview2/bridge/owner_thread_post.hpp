#pragma once
// Runs functions on the window's thread, handed over from any thread: a
// message-only window of that thread receives them as posted messages,
// and its message loop runs them. What cannot be handed over any more
// (the window has gone, or its message queue is full) is destroyed
// unrun, never run elsewhere.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

namespace brindlex::windows {

class OwnerThreadPost final {
 public:
  using Task = std::move_only_function<void()>;

  // On the thread that owns the window, whose message loop runs the
  // tasks. Throws std::runtime_error when the window cannot be made.
  OwnerThreadPost();
  // On the same thread. Tasks posted but not yet run are destroyed unrun.
  ~OwnerThreadPost();
  OwnerThreadPost(const OwnerThreadPost&) = delete;
  OwnerThreadPost& operator=(const OwnerThreadPost&) = delete;

  // From any thread.
  void post(Task task) const;
  // The same, as a function that may outlive this poster: it then
  // destroys what it is given.
  std::function<void(Task)> poster() const;

 private:
  struct Target;

  class WindowClass final {
   public:
    WindowClass(std::wstring name, WNDPROC procedure);
    ~WindowClass();
    WindowClass(const WindowClass&) = delete;
    WindowClass& operator=(const WindowClass&) = delete;
    const wchar_t* name() const { return m_name.c_str(); }
    HINSTANCE module() const { return m_module; }

   private:
    std::wstring m_name;
    HINSTANCE m_module;
  };

  struct WindowCloser {
    void operator()(HWND window) const { DestroyWindow(window); }
  };
  using Window = std::unique_ptr<std::remove_pointer_t<HWND>, WindowCloser>;

  static LRESULT CALLBACK receive(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static void send(Target& target, Task task);

  std::shared_ptr<Target> m_target;
  WindowClass m_class;
  Window m_window;
};

}  // namespace brindlex::windows
