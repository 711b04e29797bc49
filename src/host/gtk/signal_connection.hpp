/*
 * Pairs a handler id with a weak reference to the emitting instance, so that holding a connection
 * does not keep the instance alive. An id of zero means nothing is connected. Moving leaves zero
 * in the source, so that just one object disconnects the handler.
 */
#pragma once
// A signal handler connected for as long as its owner lives: destroying
// the connection disconnects the handler, unless the instance emitting
// the signal is already gone.

#include <glib-object.h>

#include <utility>

namespace brindlex::host {

class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong handler) : m_handler(handler) { g_weak_ref_init(&m_instance, instance); }
  SignalConnection(SignalConnection&& other) noexcept : m_handler(std::exchange(other.m_handler, 0)) {
    // GLib tracks a weak reference by its address, so it is set up anew here and pointed at the
    // same instance, not copied.
    g_weak_ref_init(&m_instance, nullptr);
    if (m_handler != 0) {
      gpointer instance = g_weak_ref_get(&other.m_instance);
      g_weak_ref_set(&m_instance, instance);
      if (instance != nullptr) g_object_unref(instance);
    }
  }
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      std::swap(m_handler, other.m_handler);
      gpointer instance = g_weak_ref_get(&other.m_instance);
      g_weak_ref_set(&m_instance, instance);
      if (instance != nullptr) g_object_unref(instance);
    }
    return *this;
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  ~SignalConnection() {
    disconnect();
    g_weak_ref_clear(&m_instance);
  }

  void disconnect() {
    if (m_handler == 0) return;
    // The strong reference taken here keeps the instance alive through the disconnect.
    if (gpointer instance = g_weak_ref_get(&m_instance)) {
      g_signal_handler_disconnect(instance, m_handler);
      g_object_unref(instance);
    }
    m_handler = 0;
  }

 private:
  GWeakRef m_instance{};
  gulong m_handler = 0;
};

}  // namespace brindlex::host
