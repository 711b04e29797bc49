#include "host/webview2/startup/startup_failure_text.hpp"

#include <cwchar>

namespace brindlex::windows {
namespace {

constexpr std::wstring_view reinstall = L" ; réinstallez Brindlex Vellumory";

// HRESULTs read best as the 8 hexadecimal digits Microsoft's pages list.
std::wstring hexadecimal(std::uint32_t code) {
  wchar_t text[11];
  std::swprintf(text, std::size(text), L"0x%08X", static_cast<unsigned>(code));
  return text;
}

std::wstring loader() { return L"le chargeur WebView2 (" + std::wstring(webview2_loader_name) + L")"; }

}  // namespace

// What to do depends on why, as CreateCoreWebView2EnvironmentWithOptions'
// reference page lists its failures: reinstalling the engine helps only
// when the engine itself is broken.
std::wstring engine_start_failure_description(std::uint32_t code) {
  constexpr std::uint32_t access_denied = 0x80070005;       // E_ACCESSDENIED
  constexpr std::uint32_t invalid_state = 0x8007139F;       // HRESULT_FROM_WIN32(ERROR_INVALID_STATE)
  constexpr std::uint32_t disk_full = 0x80070070;           // HRESULT_FROM_WIN32(ERROR_DISK_FULL)
  std::wstring advice;
  switch (code) {
    case access_denied:
      advice = L"son dossier de données ne peut pas être ouvert (accès refusé) ; vérifiez les droits sur le "
               L"dossier de données de Brindlex Vellumory puis relancez-le";
      break;
    case invalid_state:
      advice = L"son dossier de données est déjà utilisé par un autre programme avec d'autres réglages ; "
               L"fermez les autres fenêtres de Brindlex Vellumory puis relancez-le";
      break;
    case disk_full:
      advice = L"le disque est plein ; libérez de la place puis relancez Brindlex Vellumory";
      break;
    default:
      advice = L"réinstallez Microsoft Edge WebView2 Runtime puis relancez Brindlex Vellumory";
      break;
  }
  return L"le moteur WebView2 n'a pas pu démarrer (code " + hexadecimal(code) + L") ; " + advice;
}

std::wstring startup_failure_description(const EngineProbe& probe) {
  using Outcome = EngineProbe::Outcome;
  switch (probe.outcome) {
    case Outcome::loader_missing:
      return loader() + L" est introuvable dans le dossier du programme" + std::wstring(reinstall);
    case Outcome::loader_unusable:
      return loader() + L" ne peut pas être chargé (erreur système " + std::to_wstring(probe.code) + L")" +
             std::wstring(reinstall);
    case Outcome::entry_missing:
      return loader() + L" ne fournit pas GetAvailableCoreWebView2BrowserVersionString" + std::wstring(reinstall);
    case Outcome::engine_missing:
      return L"le moteur Microsoft Edge WebView2 Runtime n'est pas installé (code " + hexadecimal(probe.code) +
             L") ; installez-le depuis https://developer.microsoft.com/microsoft-edge/webview2/ "
             L"puis relancez Brindlex Vellumory";
    case Outcome::found:
      // Only a build without the WebView2 SDK reports a found engine.
      return L"cette version pour Windows a été construite sans fenêtre WebView2 (moteur WebView2 " + probe.version +
             L" trouvé)";
  }
  return {};
}

}  // namespace brindlex::windows
