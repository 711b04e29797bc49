/*
 * Decides whether a page whose process ended comes back by itself, and words the outcome. The
 * verdict of on_crash is what crash_page takes to choose between a countdown and an explanation.
 */
#include "shell/crash_rule.hpp"

namespace brindlex {
namespace {

std::string_view cause_text(CrashCause cause) {
  switch (cause) {
    case CrashCause::crashed: return "plantage";
    case CrashCause::memory_exceeded: return "mémoire dépassée";
    case CrashCause::ended_by_program: return "arrêt demandé par le programme";
  }
  return "cause inconnue";
}

// Long enough to read the page, short enough not to wait for nothing.
constexpr int reload_delay_seconds = 3;

}  // namespace

AfterCrash CrashRule::on_crash(Clock::time_point now) {
  // Compared before m_last is overwritten, or the gap would be zero. It runs from the latest end,
  // not the first: ends at 0, 50 and 100 s give reload, offer, offer. A gap of exactly 60 s
  // reloads.
  const bool again_soon = m_last && now - *m_last < loop_window;
  m_last = now;
  return again_soon ? AfterCrash::offer_reload : AfterCrash::reload;
}

FailurePage crash_page(CrashCause cause, AfterCrash after, std::string address) {
  FailurePage page{"La page s'est arrêtée",
                   "Le processus qui affiche la page s'est arrêté (" + std::string(cause_text(cause)) + ").",
                   "",
                   std::move(address),
                   "Recharger"};
  // Otherwise retry_in stays empty, which leaves the reload to the button.
  if (after == AfterCrash::reload) {
    page.retry_in = reload_delay_seconds;
    page.countdown = "Rechargement automatique dans";
  } else {
    page.reason += " Il s'était déjà arrêté il y a moins d'une minute : la page n'est pas rechargée "
                   "automatiquement.";
  }
  return page;
}

std::string crash_report_line(CrashCause cause, std::string_view address) {
  return "brindlex-vellumory : le processus de la page s'est arrêté (" + std::string(cause_text(cause)) + ") sur " +
         std::string(address.empty() ? "une page vide" : address);
}

}  // namespace brindlex
