/*
 * Pins the French texts shown when a page cannot be displayed. They come from three sources: an
 * engine error, the flags of a refused certificate, and an HTTP error without a body. Each failure
 * has a title and a reason, and may be marked as one that is retried without the user. For engine
 * errors and HTTP answers an empty result means that there is nothing to show, while a certificate
 * problem gives a failure in every case tested.
 */
#include "shell/load_failure.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace brindlex {
namespace {

// Rows with a null title expect no failure, and their `reason` is not compared. `retry_by_itself`
// is true unless a row says otherwise; the only such row is the unsupported scheme, where loading
// the same address again could not change the outcome.
struct EngineCase {
  const char* name;
  EngineError error;
  const char* title;   // nullptr: nothing to show
  const char* reason;
  bool retry_by_itself = true;
};

class LoadFailureClassification : public ::testing::TestWithParam<EngineCase> {};

// The engine's own message must come through unchanged as the detail, while title and reason are
// chosen from the domain and code.
TEST_P(LoadFailureClassification, SaysWhatWentWrongInFrench) {
  const auto& c = GetParam();
  const auto failure = load_failure_of(c.error);
  // Stops here because an empty result has no members to compare.
  if (c.title == nullptr) {
    EXPECT_FALSE(failure);
    return;
  }
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->title, c.title);
  EXPECT_EQ(failure->reason, c.reason);
  EXPECT_EQ(failure->detail, c.error.message);
  EXPECT_EQ(failure->retry_by_itself, c.retry_by_itself);
}

// Title shared by the rows where the server could not be reached or the connection broke; only the
// reason tells them apart.
constexpr const char* unreachable = "Impossible de joindre le serveur";
using namespace engine;

// The domain is as decisive as the code: code 0 means an unknown name in the resolver domain but
// the general connection failure in the I/O domain. An unknown domain gets the general title and
// reason. The last four rows are loads that ended without having failed, such as a cancellation or
// a page that became a download, so no error may replace the page.
INSTANTIATE_TEST_SUITE_P(
    , LoadFailureClassification,
    ::testing::Values(
        EngineCase{"Refused", {io_domain, io_connection_refused, "Could not connect to 127.0.0.1: Connection refused"},
                   unreachable,
                   "Le serveur refuse la connexion : il est peut-être arrêté ou en train de redémarrer."},
        EngineCase{"HostUnreachable", {io_domain, io_host_unreachable, "No route to host"}, unreachable,
                   "Le réseau ne permet pas d'atteindre le serveur. Vérifiez la connexion de l'ordinateur."},
        EngineCase{"NetworkUnreachable", {io_domain, io_network_unreachable, "Network is unreachable"}, unreachable,
                   "Le réseau ne permet pas d'atteindre le serveur. Vérifiez la connexion de l'ordinateur."},
        EngineCase{"NameNotResolved", {resolver_domain, 0, "Error resolving “x.invalid”: Name or service not known"},
                   unreachable,
                   "Le nom du serveur est introuvable. Vérifiez l'adresse et la connexion de l'ordinateur."},
        EngineCase{"HostNotFound", {io_domain, io_host_not_found, "Host not found"}, unreachable,
                   "Le nom du serveur est introuvable. Vérifiez l'adresse et la connexion de l'ordinateur."},
        EngineCase{"TimedOut", {io_domain, io_timed_out, "Socket I/O timed out"}, unreachable,
                   "Le serveur n'a pas répondu à temps."},
        EngineCase{"ConnectionClosed", {io_domain, io_connection_closed, "Connection terminated unexpectedly"},
                   unreachable, "La connexion au serveur a été coupée avant la fin de la page."},
        EngineCase{"OtherIoError", {io_domain, 0, "Error"}, unreachable, "La connexion au serveur a échoué."},
        EngineCase{"TlsHandshake", {tls_domain, 4, "TLS handshake failed"}, "Connexion sécurisée impossible",
                   "La connexion sécurisée avec le serveur n'a pas pu être établie."},
        EngineCase{"UnknownScheme", {network_domain, network_unknown_protocol, "Unsupported URI scheme"},
                   "Adresse non prise en charge", "Cette adresse n'est pas une adresse web (http ou https).", false},
        EngineCase{"UnknownEngineError", {"SomethingElse", 7, "Something"}, "Impossible d'afficher l'application",
                   "Le chargement de la page a échoué."},
        EngineCase{"CancelledByEngine", {network_domain, network_cancelled, "Load request cancelled"}, nullptr, ""},
        EngineCase{"CancelledByGio", {io_domain, io_cancelled, "Operation was cancelled"}, nullptr, ""},
        EngineCase{"BecameADownload", {policy_domain, policy_interrupted_by_policy_change, "Frame load interrupted"},
                   nullptr, ""},
        EngineCase{"PluginTookOver", {plugin_domain, 204, "Plug-in handled load"}, nullptr, ""}),
    [](const auto& test) { return std::string(test.param.name); });

// The flags form a bit mask, and each one set adds a phrase. Bad identity with expiry gives "il
// n'appartient pas à ce serveur, il a expiré", joined by a comma in a fixed order.
TEST(CertificateFailure, NamesEveryProblemOfTheCertificate) {
  using namespace engine;
  struct Case {
    unsigned flags;
    const char* problems;
  };
  for (const auto& c : {
           Case{certificate_unknown_ca, "il n'est pas signé par une autorité reconnue"},
           Case{certificate_bad_identity | certificate_expired, "il n'appartient pas à ce serveur, il a expiré"},
           Case{certificate_not_activated, "il n'est pas encore valable"},
           Case{certificate_revoked | certificate_insecure, "il a été révoqué, il repose sur un chiffrement trop faible"},
           Case{certificate_generic_error, "il est invalide"},
           Case{0, "il est invalide"},
       }) {
    // With the generic flag or no flag at all, the phrase "il est invalide" fills the sentence, so
    // the reason is never left with a gap.
    const LoadFailure failure = certificate_failure(c.flags);
    EXPECT_EQ(failure.title, "Connexion sécurisée impossible");
    EXPECT_EQ(failure.reason, "Le certificat du serveur n'est pas valable : " + std::string(c.problems) +
                                  ". Par sécurité, la fenêtre n'affiche pas une page dont le certificat n'est pas "
                                  "valable.");
    EXPECT_TRUE(failure.retry_by_itself) << "a mended certificate is found by itself";
  }
}

// The arguments are the status, its reason phrase and the size of the body. A failure is made only
// for an error status whose body is empty.
TEST(EmptyHttpError, OnlyAnErrorWithNothingToShow) {
  const auto empty_500 = empty_http_error(500, "Internal Server Error", 0);
  ASSERT_TRUE(empty_500);
  EXPECT_EQ(empty_500->title, "Erreur du serveur");
  EXPECT_EQ(empty_500->reason,
            "Le serveur a répondu par une erreur (500 Internal Server Error) sans rien à afficher.");
  // Without a reason phrase the parentheses hold the status alone, with no trailing space.
  EXPECT_EQ(empty_http_error(404, "", 0)->reason,
            "Le serveur a répondu par une erreur (404) sans rien à afficher.");
  // One byte of body is enough for the server's own page to be kept.
  EXPECT_FALSE(empty_http_error(500, "Internal Server Error", 1)) << "a body is shown as sent";
  EXPECT_FALSE(empty_http_error(204, "No Content", 0));
  // 399 is the last status below the error range, which starts at 400.
  EXPECT_FALSE(empty_http_error(399, "", 0));
}

}  // namespace
}  // namespace brindlex
