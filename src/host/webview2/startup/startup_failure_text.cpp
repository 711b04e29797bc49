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

std::wstring engine_start_failure_description(std::uint32_t code) {
  return L"le moteur WebView2 n'a pas pu démarrer (code " + hexadecimal(code) +
         L") ; réinstallez Microsoft Edge WebView2 Runtime puis relancez Brindlex Vellumory";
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
