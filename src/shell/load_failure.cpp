/*
 * Turns what the engine or server reported into a title, a reason and a detail for the failure
 * page. load_failure_of sorts errors by domain first and by code where that matters, while
 * certificates and empty HTTP errors have their own entry points. An empty result means there is
 * no failure to show. Texts are copied into strings, so the result does not depend on the views it
 * was built from.
 */
#include "shell/load_failure.hpp"

#include <array>
#include <utility>

namespace brindlex {
namespace {

constexpr std::string_view unreachable_title = "Impossible de joindre le serveur";
constexpr std::string_view secure_title = "Connexion sécurisée impossible";

// Leaves retry_by_itself at its default of true, so every failure built here is retried
// automatically.
LoadFailure network_failure(std::string_view reason, std::string_view detail) {
  return {std::string(unreachable_title), std::string(reason), std::string(detail)};
}

std::optional<LoadFailure> io_failure(int code, std::string_view detail) {
  using namespace engine;
  switch (code) {
    // A cancelled load is not a failure, unlike an unknown code, which still gets the general
    // message below.
    case io_cancelled:
      return std::nullopt;
    case io_connection_refused:
      return network_failure("Le serveur refuse la connexion : il est peut-être arrêté ou en train de redémarrer.",
                             detail);
    case io_host_unreachable:
    case io_network_unreachable:
      return network_failure("Le réseau ne permet pas d'atteindre le serveur. Vérifiez la connexion de l'ordinateur.",
                             detail);
    case io_host_not_found:
      return network_failure("Le nom du serveur est introuvable. Vérifiez l'adresse et la connexion de l'ordinateur.",
                             detail);
    case io_timed_out:
      return network_failure("Le serveur n'a pas répondu à temps.", detail);
    case io_proxy_failed:
      return network_failure("Le serveur mandataire (proxy) n'a pas pu établir la connexion.", detail);
    case io_connection_closed:
      return network_failure("La connexion au serveur a été coupée avant la fin de la page.", detail);
    default:
      return network_failure("La connexion au serveur a échoué.", detail);
  }
}

}  // namespace

std::optional<LoadFailure> load_failure_of(const EngineError& error) {
  using namespace engine;
  // The domain must be settled before the code is read, because the same number can mean different
  // things in different domains.
  if (error.domain == io_domain) return io_failure(error.code, error.message);
  if (error.domain == resolver_domain) {
    return network_failure("Le nom du serveur est introuvable. Vérifiez l'adresse et la connexion de l'ordinateur.",
                           error.message);
  }
  if (error.domain == tls_domain) {
    return LoadFailure{std::string(secure_title),
                       "La connexion sécurisée avec le serveur n'a pas pu être établie.", std::string(error.message)};
  }
  // Only these codes of the network and policy domains are singled out; their other codes fall
  // through to the general failure at the end.
  if (error.domain == network_domain && error.code == network_cancelled) return std::nullopt;
  if (error.domain == network_domain && error.code == network_unknown_protocol) {
    // The final false turns off the automatic retry: waiting does not change the address's scheme.
    return LoadFailure{"Adresse non prise en charge", "Cette adresse n'est pas une adresse web (http ou https).",
                       std::string(error.message), false};
  }
  if (error.domain == policy_domain && error.code == policy_interrupted_by_policy_change) return std::nullopt;
  if (error.domain == plugin_domain) return std::nullopt;
  return LoadFailure{"Impossible d'afficher l'application", "Le chargement de la page a échoué.",
                     std::string(error.message)};
}

LoadFailure certificate_failure(unsigned flags) {
  using namespace engine;
  // The order here is the order of the sentence. Each flag is a separate bit, so several problems
  // can be reported together.
  static constexpr std::array<std::pair<unsigned, std::string_view>, 7> problems{{
      {certificate_unknown_ca, "il n'est pas signé par une autorité reconnue"},
      {certificate_bad_identity, "il n'appartient pas à ce serveur"},
      {certificate_not_activated, "il n'est pas encore valable"},
      {certificate_expired, "il a expiré"},
      {certificate_revoked, "il a été révoqué"},
      {certificate_insecure, "il repose sur un chiffrement trop faible"},
      {certificate_generic_error, "il est invalide"},
  }};
  std::string list;
  for (const auto& [flag, text] : problems) {
    // Flags of 9 are 1 + 8, so the unknown authority and the expiry are both listed, joined by a
    // comma.
    if ((flags & flag) == 0) continue;
    if (!list.empty()) list += ", ";
    list += text;
  }
  // Reached when flags is zero or holds only bits missing from the table; without it the sentence
  // would have no reason.
  if (list.empty()) list = "il est invalide";
  // With no engine message to quote, detail stays empty.
  return {std::string(secure_title),
          "Le certificat du serveur n'est pas valable : " + list +
              ". Par sécurité, la fenêtre n'affiche pas une page dont le certificat n'est pas valable."};
}

std::optional<LoadFailure> empty_http_error(int status, std::string_view reason_phrase, std::size_t body_size) {
  // An error status that came with a body gives nothing, which leaves the server's own page to be
  // shown.
  if (status < 400 || body_size > 0) return std::nullopt;
  std::string answer = std::to_string(status);
  // HTTP/2 and later carry no reason phrase, so the number may stand alone: "502 Bad Gateway" or
  // just "502".
  if (!reason_phrase.empty()) answer += " " + std::string(reason_phrase);
  return LoadFailure{"Erreur du serveur",
                     "Le serveur a répondu par une erreur (" + answer + ") sans rien à afficher."};
}

}  // namespace brindlex
