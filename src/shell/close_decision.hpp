#pragma once
// Whether a close request closes the window. The page is asked first
// (its beforeunload handlers run); the user decides only when the page
// objects or does not answer in time. A termination signal closes
// without asking anyone. Each event returns what the window does next.

#include <string_view>

namespace brindlex {

// The question, asked in the window's own dialog; "Rester" is the default.
inline constexpr std::string_view quit_question = "Quitter sans enregistrer ?";
inline constexpr std::string_view quit_explanation = "Les modifications non enregistrées seront perdues.";
inline constexpr std::string_view quit_label = "Quitter";
inline constexpr std::string_view stay_label = "Rester";

class CloseDecision {
 public:
  enum class Next {
    nothing,   // keep going as before
    ask_page,  // run the page's beforeunload handlers, and start the clock
    ask_user,  // show the question
    close,     // let the page unload, then close the window
  };

  Next close_requested();       // the window manager, Alt+F4
  Next page_allows();           // the engine reports the page may close
  Next page_objects();          // a beforeunload handler objected
  Next page_silent();           // no answer from the page in time
  Next user_answered(bool quit);
  Next terminate();             // SIGTERM, SIGINT, SIGHUP

  bool asking_page() const { return m_state == State::asking_page; }
  bool asking_user() const { return m_state == State::asking_user; }
  bool closing() const { return m_state == State::closing; }

 private:
  enum class State { open, asking_page, asking_user, closing };
  State m_state = State::open;
};

}  // namespace brindlex
