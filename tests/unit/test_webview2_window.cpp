// The Windows window's own decisions, checked under Wine with stand-ins of
// the engine's objects: what a message event gives the bridge, and how the
// engine's navigation errors read.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "case_names.hpp"
#include "host/webview2/bridge/frame_messages.hpp"
#include "host/webview2/com/com_object.hpp"
#include "host/webview2/com/task_memory.hpp"
#include "host/webview2/engine/web_error_status.hpp"

namespace brindlex::windows {

// Checks how a web message event becomes a UTF-8 source and text, and how the engine's navigation
// statuses become load failures. The event tests build a COM object around fixed strings and pass
// it to read_received_message, which must return both strings or nothing. The status tests run
// load_failure_of_status over two tables: one looks for expected words in the result, the other
// compares it with what load_failure_of makes of a GLib I/O code.
BRINDLEX_COM_INTERFACE(ICoreWebView2WebMessageReceivedEventArgs);

namespace {

// A message event as the engine hands it over: its source, and its
// message as a string or (nullopt) as something else.
class StandInMessage final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  StandInMessage(std::wstring source, std::optional<std::wstring> text)
      : m_source(std::move(source)), m_text(std::move(text)) {}

  // WebView2's string getters leave the caller to free what it receives with CoTaskMemFree, so
  // m_source's own buffer must not be what goes out.
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override { return hand_over_text(m_source, value); }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override {
    return hand_over_text(m_text ? L"\"" + *m_text + L"\"" : L"{}", value);
  }
  // The out pointer is nulled first, so a refused call leaves no stale address behind.
  // E_INVALIDARG is what the engine itself answers for a message that was not posted as a string.
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
    *value = nullptr;
    return m_text ? hand_over_text(*m_text, value) : E_INVALIDARG;
  }

 private:
  std::wstring m_source;
  std::optional<std::wstring> m_text;
};

// Text read through the JSON getter would come back with extra quotes around it. The é goes in as
// the UTF-16 unit 00E9 and comes out as the UTF-8 bytes C3 A9, while line breaks and inner quotes
// stay as posted.
TEST(ReceivedMessage, TheSourceIsTheEnginesAndTheTextComesAsItWasPosted) {
  const auto args = make_com_object<ICoreWebView2WebMessageReceivedEventArgs, StandInMessage>(
      L"https://tableur.example/app", std::optional<std::wstring>(L"3\nhttps://tableur.example\n[\"x\"]\ncaf\u00E9"));
  const auto message = read_received_message(args.get());
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->source, "https://tableur.example/app");
  EXPECT_EQ(message->text, "3\nhttps://tableur.example\n[\"x\"]\ncaf\xC3\xA9");
}

TEST(ReceivedMessage, AMessageThatIsNotAStringIsNoCall) {
  const auto args = make_com_object<ICoreWebView2WebMessageReceivedEventArgs, StandInMessage>(
      L"https://tableur.example/app", std::nullopt);
  EXPECT_FALSE(read_received_message(args.get()).has_value());
  EXPECT_FALSE(read_received_message(nullptr).has_value());
}

struct StatusCase {
  const char* name;
  COREWEBVIEW2_WEB_ERROR_STATUS status;
  // False means the status must give no failure at all; words is then never looked at.
  bool shown;
  const char* words;  // what the reason says, in part
};

class ErrorStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ErrorStatus, ReadsAsTheFailureOfTheSameMeaning) {
  const StatusCase& c = GetParam();
  const auto failure = load_failure_of_status(c.status);
  // Fatal on a mismatch, so a status that should give a failure but does not stops here, before
  // anything is read through the empty optional.
  ASSERT_EQ(failure.has_value(), c.shown);
  if (!failure) return;
  EXPECT_FALSE(failure->title.empty());
  // The words may stand in either field: the table does not say which, and a miss prints both.
  const std::string said = failure->reason + "\n" + failure->detail;
  EXPECT_NE(said.find(c.words), std::string::npos) << said;
}

// Accented letters are spelled as UTF-8 bytes, the form the failure's strings have. The last case
// ends in 0 because that is the numeric value of the UNKNOWN status.
const StatusCase status_cases[] = {
    {"cancelled_by_another", COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, false, ""},
    {"name_unknown", COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED, true, "nom du serveur est introuvable"},
    {"certificate_expired", COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED, true, "il a expir\xC3\xA9"},
    {"certificate_wrong_name", COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT, true,
     "il n'appartient pas \xC3\xA0 ce serveur"},
    {"unknown", COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, true, "erreur du moteur WebView2 0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ErrorStatus, ::testing::ValuesIn(status_cases),
                         [](const auto& instance) { return std::string(instance.param.name); });

struct SameMeaningCase {
  const char* name;
  COREWEBVIEW2_WEB_ERROR_STATUS status;
  int io_code;  // the GLib I/O error of the same meaning
};

class SameMeaning : public ::testing::TestWithParam<SameMeaningCase> {};

// The bad days of the network read word for word as they do on Linux.
TEST_P(SameMeaning, ReadsAsItDoesOnLinux) {
  const auto windows = load_failure_of_status(GetParam().status);
  const auto linux = load_failure_of(EngineError{engine::io_domain, GetParam().io_code, {}});
  // Both sides must have a value before their fields are compared; two empty results would
  // otherwise prove nothing.
  ASSERT_TRUE(windows && linux);
  EXPECT_EQ(windows->title, linux->title);
  EXPECT_EQ(windows->reason, linux->reason);
  // The detail is left out of the comparison; only title, reason and the retry decision have to
  // agree.
  EXPECT_EQ(windows->retry_by_itself, linux->retry_by_itself);
}

const SameMeaningCase same_meaning_cases[] = {
    {"server_down", COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT, engine::io_connection_refused},
    {"offline", COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED, engine::io_network_unreachable},
    {"timed_out", COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT, engine::io_timed_out},
    {"connection_cut", COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET, engine::io_connection_closed},
    {"unreachable", COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE, engine::io_host_unreachable},
};

INSTANTIATE_TEST_SUITE_P(Cases, SameMeaning, ::testing::ValuesIn(same_meaning_cases),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace brindlex::windows
