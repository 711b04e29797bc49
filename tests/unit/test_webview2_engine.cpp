// The WebView2 window's engine side that runs without an engine: the
// answers on the embedded origin, the hand-written COM objects, and the
// environment's creation through a stand-in loader.
#include <windows.h>
#include <objbase.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "pages/page_lookup.hpp"
#include "file_bytes.hpp"
#include "host/webview2/com/com_ptr.hpp"
#include "host/webview2/com/com_callback.hpp"
#include "host/webview2/engine/embedded_response.hpp"
#include "host/webview2/engine/engine_loader.hpp"
#include "host/webview2/engine/environment_options.hpp"
#include "host/webview2/com/task_memory.hpp"
#include "host/webview2/com/webview2_sdk.hpp"

namespace brindlex::windows {
namespace {

// --- Answers on the embedded origin -----------------------------------

const std::string index_page = testing::read_bytes(UNIT_PAGES_DIR "/index.html");
// Read once at start-up and kept for the whole run, so the address cases below can point at the
// page texts instead of copying them.
const std::string about_page = testing::read_bytes(UNIT_PAGES_DIR "/about.html");

// One address and what it should get. The page is a pointer so that "no answer" can be told apart
// from an empty page; the test compares the text it points to, not the address.
struct AddressCase {
  const char* uri;
  const std::string* page;  // nullptr: not the program's to answer
};

class EmbeddedResponse : public ::testing::TestWithParam<AddressCase> {};

// An address outside the origin must give no answer at all, not an error response. Inside the
// origin even an unknown path gets status 200 with the index page, so a wrong path shows up only
// in the body. The filter is left empty here, so the body must equal the file byte for byte.
TEST_P(EmbeddedResponse, EveryAddressOfTheOriginEndsAtAPage) {
  const auto [uri, page] = GetParam();
  // The windows:: qualifier is needed: unqualified, the name would find the test fixture declared
  // above, which hides the response type.
  const std::optional<windows::EmbeddedResponse> response = embedded_response_for(embedded_page_set(), uri, {});
  if (page == nullptr) {
    EXPECT_FALSE(response.has_value()) << uri;
    return;
  }
  // An ASSERT, because the lines below dereference the optional.
  ASSERT_TRUE(response.has_value()) << uri;
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->content_type, "text/html; charset=utf-8");
  EXPECT_EQ(response->body, *page) << uri;
}

// Scheme and host match without regard to case, and "/about" finds about.html without its
// extension. Query and fragment play no part in choosing the page: "/about?from=menu#top" is still
// the about page, while in "localhost?about" and "localhost#about" the word is no path, so the
// index page answers.
INSTANTIATE_TEST_SUITE_P(
    Addresses, EmbeddedResponse,
    ::testing::Values(AddressCase{"brindlex://localhost", &index_page},
                      AddressCase{"brindlex://localhost/", &index_page},
                      AddressCase{"brindlex://localhost/index.html", &index_page},
                      AddressCase{"brindlex://localhost/about.html", &about_page},
                      AddressCase{"brindlex://localhost/about", &about_page},
                      AddressCase{"BRINDLEX://LOCALHOST/about", &about_page},
                      AddressCase{"brindlex://localhost/no/such/script.js", &index_page},
                      AddressCase{"brindlex://localhost/about?from=menu#top", &about_page},
                      AddressCase{"brindlex://localhost?about", &index_page},
                      AddressCase{"brindlex://localhost#about", &index_page},
                      AddressCase{"https://example.com/about.html", nullptr},
                      AddressCase{"brindlex://example.com/about.html", nullptr},
                      AddressCase{"about:blank", nullptr}, AddressCase{"", nullptr}));

// The filter gets the address with its query, although the query is ignored when the page is
// chosen. What it does to the text must be in the body returned: the about page followed by the
// added marker.
TEST(EmbeddedResponseFilter, SeesTheWholeAddressAndEditsTheText) {
  std::string seen;
  const PageFilter filter = [&](std::string_view address, std::string& text) {
    // Copied into a string, since a view need not stay valid once the filter has returned.
    seen = address;
    text += "<!-- vu -->";
  };
  const auto response = embedded_response_for(embedded_page_set(), "brindlex://localhost/about?x=1", filter);
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(seen, "brindlex://localhost/about?x=1");
  EXPECT_EQ(response->body, about_page + "<!-- vu -->");
}

// The refusal of a foreign address must come without a call to the filter, which might otherwise
// act on an address that is not the program's.
TEST(EmbeddedResponseFilter, IsNotAskedAboutAnotherOrigin) {
  bool asked = false;
  const PageFilter filter = [&](std::string_view, std::string&) { asked = true; };
  EXPECT_FALSE(embedded_response_for(embedded_page_set(), "https://example.com/", filter).has_value());
  EXPECT_FALSE(asked);
}

// --- Handlers made from callables -------------------------------------

// Stands in for engine objects the handler only passes on; never used.
template <typename Interface>
Interface* stand_in(int& place) {
  // There is no vtable behind this pointer, so any call through it, even AddRef or Release, would
  // be undefined. Callables given one may keep and compare it, nothing more, and must not wrap it
  // in an owning pointer.
  return reinterpret_cast<Interface*>(&place);
}

// The callable answers S_FALSE, a success code other than S_OK, so a handler that dropped the
// answer and returned S_OK would be caught.
TEST(ComHandler, InvokePassesItsArgumentsAndTheAnswerBack) {
  int sender_place = 0;
  int arguments_place = 0;
  ICoreWebView2* seen_sender = nullptr;
  ICoreWebView2WebMessageReceivedEventArgs* seen_arguments = nullptr;
  const auto handler = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
      [&](ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* arguments) -> HRESULT {
        seen_sender = sender;
        seen_arguments = arguments;
        return S_FALSE;
      });
  ICoreWebView2* sender = stand_in<ICoreWebView2>(sender_place);
  auto* arguments = stand_in<ICoreWebView2WebMessageReceivedEventArgs>(arguments_place);
  EXPECT_EQ(handler->Invoke(sender, arguments), S_FALSE);
  EXPECT_EQ(seen_sender, sender);
  EXPECT_EQ(seen_arguments, arguments);
}

// The error travels inwards as an argument while the callable itself answers S_OK: the two codes
// must not be mixed up. The null environment goes through as it is.
TEST(ComHandler, AValueArgumentIsPassedToo) {
  HRESULT seen = S_OK;
  const auto handler = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [&](HRESULT result, ICoreWebView2Environment*) -> HRESULT {
        seen = result;
        return S_OK;
      });
  EXPECT_EQ(handler->Invoke(E_ACCESSDENIED, nullptr), S_OK);
  EXPECT_EQ(seen, E_ACCESSDENIED);
}

// A C++ exception must not cross a COM call, whose caller knows only HRESULTs, so Invoke has to
// turn it into E_UNEXPECTED.
TEST(ComHandler, AnExceptionStopsAtTheHandler) {
  const auto handler = make_handler<ICoreWebView2DocumentTitleChangedEventHandler>(
      [](ICoreWebView2*, IUnknown*) -> HRESULT { throw std::runtime_error("échec"); });
  EXPECT_EQ(handler->Invoke(nullptr, nullptr), E_UNEXPECTED);
}

// The shared count shows whether the captured state is alive: one for the local pointer and one
// for the copy inside the callable make 2. Dropping one of two references to the handler leaves it
// at 2; dropping the last destroys the callable and brings it to 1.
TEST(ComHandler, TheLastReferenceGoneTheCallableGoesToo) {
  const auto state = std::make_shared<int>(0);
  auto handler = make_handler<ICoreWebView2NavigationCompletedEventHandler>(
      [state](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) -> HRESULT { return S_OK; });
  EXPECT_EQ(state.use_count(), 2);
  auto second = com_share(handler.get());
  handler.reset();
  EXPECT_EQ(state.use_count(), 2);  // still held by `second`
  second.reset();
  EXPECT_EQ(state.use_count(), 1);
}

TEST(ComHandler, AnswersForIUnknownAndItsOwnInterfaceOnly) {
  const auto state = std::make_shared<int>(0);
  auto handler = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
      [state](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*) -> HRESULT { return S_OK; });
  {
    // The inner scope releases both queried pointers before the handler is reset below; otherwise
    // they would still hold the object when the count is read.
    const auto unknown = com_query<IUnknown>(handler.get());
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown.get(), static_cast<IUnknown*>(handler.get()));
    const auto itself = com_query<ICoreWebView2WebMessageReceivedEventHandler>(handler.get());
    EXPECT_EQ(itself.get(), handler.get());

    int place = 0;
    void* other = &place;  // must come back cleared
    EXPECT_EQ(handler->QueryInterface(IID_ICoreWebView2NavigationStartingEventHandler, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    // With nowhere to write the result, the query must fail with E_POINTER instead of writing
    // through null.
    EXPECT_EQ(handler->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  }
  // Each answered query's reference went with its owner.
  handler.reset();
  // A reference leaked by a query, the refused ones included, would keep the callable alive and
  // the count at 2.
  EXPECT_EQ(state.use_count(), 1);
}

// --- Environment options ----------------------------------------------

// Whether COM's task allocator made the block, as the interfaces require
// of what they hand over.
bool in_task_memory(void* block) {
  // CoGetMalloc accepts only 1 as its first argument. DidAlloc answers 1 for its own block, 0 for
  // a foreign one and -1 when it cannot tell, as for null, so only 1 counts as yes.
  const auto allocator = com_take<IMalloc>([](IMalloc** out) { return CoGetMalloc(1, out); });
  return allocator != nullptr && allocator->DidAlloc(block) == 1;
}

// Takes the string over, so a caller must check it with in_task_memory beforehand and not touch it
// afterwards. Null comes back as empty text, so a test that cares about null must look at the raw
// pointer.
std::wstring taken_text(LPWSTR raw) {
  const TaskText text(raw);
  return text == nullptr ? std::wstring() : std::wstring(text.get());
}

TEST(EnvironmentOptions, AreInFrenchAndNameTheSdkEngineVersion) {
  const auto options = make_environment_options();
  ASSERT_NE(options, nullptr);
  std::wstring own = L"pas en mémoire de tâche";
  EXPECT_FALSE(in_task_memory(own.data()));  // the check tells the two apart
  LPWSTR language = nullptr;
  ASSERT_EQ(options->get_Language(&language), S_OK);
  EXPECT_TRUE(in_task_memory(language));
  EXPECT_EQ(taken_text(language), L"fr-FR");
  LPWSTR version = nullptr;
  ASSERT_EQ(options->get_TargetCompatibleBrowserVersion(&version), S_OK);
  // Checks that some version is named, without fixing which one.
  EXPECT_FALSE(taken_text(version).empty());
  LPWSTR arguments = nullptr;
  // Having no extra arguments is a success with a null string, not an error.
  ASSERT_EQ(options->get_AdditionalBrowserArguments(&arguments), S_OK);
  EXPECT_EQ(arguments, nullptr);
}

// COM's identity rule: asked for IUnknown through either interface, one object must give the same
// pointer. Querying back from the scheme interface must also lead to the pointer started from.
TEST(EnvironmentOptions, AnswerForTheSchemeInterfaceAsOneObject) {
  const auto options = make_environment_options();
  const auto schemes = com_query<ICoreWebView2EnvironmentOptions4>(options.get());
  ASSERT_NE(schemes, nullptr);
  EXPECT_EQ(com_query<IUnknown>(schemes.get()).get(), com_query<IUnknown>(options.get()).get());
  EXPECT_EQ(com_query<ICoreWebView2EnvironmentOptions>(schemes.get()).get(), options.get());

  void* other = nullptr;
  // Interfaces 2 and 5 are refused although 4 is answered: support for one numbered options
  // interface does not imply the others.
  EXPECT_EQ(options->QueryInterface(IID_ICoreWebView2EnvironmentOptions2, &other), E_NOINTERFACE);
  EXPECT_EQ(options->QueryInterface(IID_ICoreWebView2EnvironmentOptions5, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
}

TEST(EnvironmentOptions, RegisterTheProgramsOwnSchemesOnly) {
  const auto options = make_environment_options();
  const auto schemes = com_query<ICoreWebView2EnvironmentOptions4>(options.get());
  ASSERT_NE(schemes, nullptr);

  UINT32 count = 0;
  ICoreWebView2CustomSchemeRegistration** array = nullptr;
  ASSERT_EQ(schemes->GetCustomSchemeRegistrations(&count, &array), S_OK);
  // The order is relied on here and below: the page scheme is element 0, the transfer scheme
  // element 1.
  ASSERT_EQ(count, 2u);
  ASSERT_NE(array, nullptr);
  EXPECT_TRUE(in_task_memory(array));
  // The caller owns the array and a reference to each element.
  const ComPtr<ICoreWebView2CustomSchemeRegistration> scheme(array[0]);
  const ComPtr<ICoreWebView2CustomSchemeRegistration> transfers(array[1]);
  // This frees only the block of pointers and releases no element, so both must be in owning
  // pointers first.
  CoTaskMemFree(array);
  LPWSTR transfer_name = nullptr;
  ASSERT_EQ(transfers->get_SchemeName(&transfer_name), S_OK);
  EXPECT_EQ(taken_text(transfer_name), L"brindlex-transfer");

  LPWSTR name = nullptr;
  ASSERT_EQ(scheme->get_SchemeName(&name), S_OK);
  EXPECT_TRUE(in_task_memory(name));
  EXPECT_EQ(taken_text(name), L"brindlex");
  BOOL secure = FALSE;
  ASSERT_EQ(scheme->get_TreatAsSecure(&secure), S_OK);
  EXPECT_EQ(secure, TRUE);
  BOOL authority = FALSE;
  ASSERT_EQ(scheme->get_HasAuthorityComponent(&authority), S_OK);
  EXPECT_EQ(authority, TRUE);
  // Both outputs start with values that are wrong on purpose, so the test sees them really set to
  // 0 and null. The string behind name has already been taken; only the variable's address is used
  // here.
  UINT32 origin_count = 7;
  LPWSTR* origins = &name;
  ASSERT_EQ(scheme->GetAllowedOrigins(&origin_count, &origins), S_OK);
  EXPECT_EQ(origin_count, 0u);
  EXPECT_EQ(origins, nullptr);
}

// The reference page of AllowedOrigins: a request with an Origin header
// (every fetch across origins, and every POST, even to its own origin)
// reaches a custom scheme only from an origin in the list; an empty list
// lets none through. The transfer scheme is fetched and posted to by the
// trusted server's pages and the program's own.
TEST(EnvironmentOptions, TheTransferSchemeIsOpenToTheTrustedServerAndTheProgramsPages) {
  const auto options = make_environment_options(parse_origin("https://tableur.example:8443/classeur"));
  const auto schemes = com_query<ICoreWebView2EnvironmentOptions4>(options.get());
  UINT32 count = 0;
  ICoreWebView2CustomSchemeRegistration** array = nullptr;
  ASSERT_EQ(schemes->GetCustomSchemeRegistrations(&count, &array), S_OK);
  ASSERT_EQ(count, 2u);
  const ComPtr<ICoreWebView2CustomSchemeRegistration> own(array[0]);
  const ComPtr<ICoreWebView2CustomSchemeRegistration> transfers(array[1]);
  CoTaskMemFree(array);

  BOOL secure = FALSE;
  BOOL authority = FALSE;
  ASSERT_EQ(transfers->get_TreatAsSecure(&secure), S_OK);
  ASSERT_EQ(transfers->get_HasAuthorityComponent(&authority), S_OK);
  EXPECT_TRUE(secure) << "https pages may fetch from it";
  EXPECT_TRUE(authority) << "brindlex-transfer://localhost/ is an origin like any other";
  UINT32 origin_count = 0;
  LPWSTR* origins = nullptr;
  ASSERT_EQ(transfers->GetAllowedOrigins(&origin_count, &origins), S_OK);
  std::vector<std::wstring> allowed;
  // Each string is a block of its own, and the array is what leads to them, so the strings are
  // taken before the array is freed.
  for (UINT32 index = 0; index < origin_count; ++index) allowed.push_back(taken_text(origins[index]));
  CoTaskMemFree(origins);
  // Comparing vectors also fixes the order: the program's own origin first, then the server's.
  EXPECT_EQ(allowed, (std::vector<std::wstring>{L"brindlex://localhost", L"https://tableur.example:8443"}));
}

TEST(EnvironmentOptions, AllowedOriginsSetAreReadBack) {
  const auto options = make_environment_options();
  const auto schemes = com_query<ICoreWebView2EnvironmentOptions4>(options.get());
  UINT32 count = 0;
  ICoreWebView2CustomSchemeRegistration** array = nullptr;
  ASSERT_EQ(schemes->GetCustomSchemeRegistrations(&count, &array), S_OK);
  ASSERT_EQ(count, 2u);
  const ComPtr<ICoreWebView2CustomSchemeRegistration> scheme(array[0]);
  // Not used by the test; held so that the reference handed over with the array is released.
  const ComPtr<ICoreWebView2CustomSchemeRegistration> other(array[1]);
  CoTaskMemFree(array);

  LPCWSTR wanted[] = {L"https://example.com"};
  ASSERT_EQ(scheme->SetAllowedOrigins(1, wanted), S_OK);
  UINT32 origin_count = 0;
  LPWSTR* origins = nullptr;
  ASSERT_EQ(scheme->GetAllowedOrigins(&origin_count, &origins), S_OK);
  ASSERT_EQ(origin_count, 1u);
  EXPECT_TRUE(in_task_memory(origins));
  EXPECT_TRUE(in_task_memory(origins[0]));
  EXPECT_EQ(taken_text(origins[0]), L"https://example.com");
  CoTaskMemFree(origins);
}

// --- Creating the environment through the stand-in loader -------------

// Sets one variable of the process for one test.
class ScopedVariable {
 public:
  // Keeps the pointer and not a copy of the name, so the name must outlive the object; string
  // literals do.
  ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) { SetEnvironmentVariableW(name, value); }
  // A null value deletes the variable. An earlier value is not restored, so this suits only
  // variables that are unset outside the test.
  ~ScopedVariable() { SetEnvironmentVariableW(name_, nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const wchar_t* name_;
};

// The result starts as S_OK, so called is what tells a success reported from nothing reported.
struct Outcome {
  bool called = false;
  HRESULT result = S_OK;
  bool has_environment = false;
};

// The callback writes to outcome by reference, so the caller's object must still exist whenever
// the callback runs. The returned code is the immediate answer; what is reported later lands in
// outcome.
HRESULT create_in(const std::filesystem::path& folder, Outcome& outcome) {
  const auto options = make_environment_options();
  return create_environment(folder, {}, options.get(),
                            [&outcome](HRESULT result, ComPtr<ICoreWebView2Environment> environment) {
                              outcome.called = true;
                              outcome.result = result;
                              outcome.has_environment = environment != nullptr;
                            });
}

// Resolved against the working directory at start-up, so a later change of directory does not
// affect it.
const std::filesystem::path stand_in_folder = std::filesystem::absolute(FAKE_WEBVIEW2_LOADER_DIR);

// The value is hexadecimal without a prefix: 80070005 is E_ACCESSDENIED. A refusal must be
// reported in one place only, so the callback stays uncalled.
TEST(EngineLoader, ALoaderRefusingAtOnceIsReportedByTheCall) {
  const ScopedVariable refusal(L"FAKE_WEBVIEW2_CREATE_RESULT", L"80070005");
  Outcome outcome;
  EXPECT_EQ(create_in(stand_in_folder, outcome), E_ACCESSDENIED);
  EXPECT_FALSE(outcome.called);
}

TEST(EngineLoader, AnEngineFailingLaterIsReportedThroughDone) {
  Outcome outcome;
  EXPECT_EQ(create_in(stand_in_folder, outcome), S_OK);
  EXPECT_TRUE(outcome.called);
  EXPECT_EQ(outcome.result, E_FAIL);
  EXPECT_FALSE(outcome.has_environment);
}

// Any failure code will do, but it must come from the call, with the callback left alone.
TEST(EngineLoader, AFolderWithoutTheLoaderIsReportedByTheCall) {
  Outcome outcome;
  const HRESULT result = create_in(stand_in_folder / "absent", outcome);
  EXPECT_TRUE(FAILED(result));
  EXPECT_FALSE(outcome.called);
}

}  // namespace
}  // namespace brindlex::windows
