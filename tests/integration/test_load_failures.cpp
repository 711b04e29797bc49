// Where the window cannot show the application it shows the program's own
// page instead, retries by itself, and lets the application in as soon as
// it answers, with no input and no history entry left behind. A refused
// certificate never lets it in; an error page the server wrote is shown
// as sent.
#include <gio/gio.h>

#include "harness/tls_certificate.hpp"
#include "integration_test.hpp"

namespace brindlex::integration {
namespace {

constexpr std::string_view where_am_i = R"JS(
  t.report({ who: "app", href: location.href, history: history.length });
)JS";

std::size_t requests_for(const LoopbackServer& server, std::string_view path) {
  return static_cast<std::size_t>(std::ranges::count(server.requests(), path, &PageRequest::path));
}

// How the server fails before it answers properly.
struct Outage {
  std::string label;
  std::optional<Response> failing;  // nothing: no server listens at all
};
void PrintTo(const Outage& value, std::ostream* out) { *out << value.label; }

class RecoveryIntegration : public WindowTest, public ::testing::WithParamInterface<Outage> {};

TEST_P(RecoveryIntegration, ApplicationAppearsOnceTheServerAnswers) {
  const auto& failing = GetParam().failing;
  std::unique_ptr<LoopbackServer> late;
  std::string address;
  if (failing) {
    trusted->respond("/app", *failing);
    address = trusted->url("/app");
  } else {
    // A port nothing listens on until the server starts below.
    const unsigned port = LoopbackServer(LoopbackServer::Host::ipv4, "probe", reports).port();
    address = "http://127.0.0.1:" + std::to_string(port) + "/app";
  }
  start_program(address);

  if (failing) {
    // The loader's attempt and one the program made by itself, with no
    // input: only the program's own page tries again.
    ASSERT_TRUE(iterate_until([&] { return requests_for(*trusted, "/app") >= 2; }, step_deadline()))
        << "the address was not tried again";
    trusted->serve("/app", trusted_page(where_am_i));
  } else {
    ASSERT_TRUE(find_window(x->display(), "Brindlex Vellumory", step_deadline()));
    const unsigned port = static_cast<unsigned>(std::stoul(address.substr(address.rfind(':') + 1)));
    late = std::make_unique<LoopbackServer>(LoopbackServer::Host::ipv4, "late", reports, ServerOptions{.port = port});
    late->serve("/app", test_page(late->url("/report"), where_am_i));
  }

  const auto app = await_report("app", Deadline(90s));
  ASSERT_TRUE(app);
  EXPECT_EQ(app->at("href"), address);
  EXPECT_EQ(app->at("history"), 1) << "the program's page left a history entry behind";
}

INSTANTIATE_TEST_SUITE_P(
    , RecoveryIntegration,
    ::testing::Values(Outage{"Refused", std::nullopt}, Outage{"ConnectionCut", Response{.cut_off = true}},
                      Outage{"EmptyHttp500", Response{.status = 500, .body = ""}},
                      Outage{"EmptyHttp404", Response{.status = 404, .body = "", .content_type = "text/plain"}}),
    [](const auto& test) { return test.param.label; });

using LoadFailureIntegration = WindowTest;

// Relays TCP connections from a port of its own to `target`, counting
// them: how often a client tried, even when its TLS handshake fails.
class CountingRelay {
 public:
  explicit CountingRelay(unsigned target) : m_target(target), m_service(g_socket_service_new()) {
    m_port = g_socket_listener_add_any_inet_port(G_SOCKET_LISTENER(m_service), nullptr, nullptr);
    g_signal_connect(m_service, "incoming", G_CALLBACK(on_incoming), this);
    g_socket_service_start(m_service);
  }
  CountingRelay(const CountingRelay&) = delete;
  CountingRelay& operator=(const CountingRelay&) = delete;
  ~CountingRelay() {
    g_socket_service_stop(m_service);
    g_socket_listener_close(G_SOCKET_LISTENER(m_service));
    g_object_unref(m_service);
  }

  unsigned port() const { return m_port; }
  int connections() const { return m_connections; }

 private:
  static gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    auto& self = *static_cast<CountingRelay*>(data);
    ++self.m_connections;
    GSocketClient* client = g_socket_client_new();
    GSocketConnection* upstream = g_socket_client_connect_to_host(client, "127.0.0.1", static_cast<guint16>(self.m_target),
                                                                  nullptr, nullptr);
    g_object_unref(client);
    if (upstream == nullptr) return TRUE;
    g_io_stream_splice_async(G_IO_STREAM(connection), G_IO_STREAM(upstream),
                             static_cast<GIOStreamSpliceFlags>(G_IO_STREAM_SPLICE_CLOSE_STREAM1 |
                                                               G_IO_STREAM_SPLICE_CLOSE_STREAM2),
                             G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr);
    g_object_unref(upstream);
    return TRUE;
  }

  unsigned m_target;
  GSocketService* m_service;
  unsigned m_port = 0;
  int m_connections = 0;
};

TEST_F(LoadFailureIntegration, RefusedCertificateNeverShowsTheApplication) {
  const auto certificate = make_self_signed_certificate(home->root());
  LoopbackServer secure(LoopbackServer::Host::ipv4, "secure", reports, ServerOptions{.certificate = certificate});
  secure.serve("/app", test_page(secure.url("/report"), where_am_i));
  const CountingRelay relay(secure.port());

  start_program("https://127.0.0.1:" + std::to_string(relay.port()) + "/app");
  // The loader's attempt and two more by the program's own page: each
  // failed its handshake, so the page never reported.
  ASSERT_TRUE(iterate_until([&] { return relay.connections() >= 3; }, step_deadline()))
      << relay.connections() << " connection(s)";
  EXPECT_FALSE(reports.await("app", Deadline(1s))) << "the application was shown despite its certificate";
  EXPECT_TRUE(secure.requests().empty()) << "a request got through the handshake";
}

TEST_F(LoadFailureIntegration, ServerErrorWithABodyIsShownAsSent) {
  trusted->respond("/app", Response{.status = 500, .body = trusted_page(R"JS(
    t.report({ who: "error-page", history: history.length });
    // Longer than the program's first retry would take.
    await new Promise((resolve) => setTimeout(resolve, 3000));
    t.report({ who: "still-shown" });
  )JS")});
  start_program(trusted->url("/app"));
  ASSERT_TRUE(await_report("error-page"));
  ASSERT_TRUE(await_report("still-shown"));
  EXPECT_EQ(requests_for(*trusted, "/app"), 1U) << "a page the server wrote is not retried";
}

}  // namespace
}  // namespace brindlex::integration
