// Requests for a new window judged by the frame that asked, with
// stand-ins of the engine's frame descriptions.

#include "host/webview2/habits/new_windows.hpp"

#include <gtest/gtest.h>

#include "host/webview2/com/com_object.hpp"
#include "host/webview2/com/task_memory.hpp"

namespace brindlex::windows {
namespace {

constexpr const char* server_url = "https://tableur.example/app";

// A frame as the engine describes it: its address and its parent's
// description, or (with_parent false) an engine too old to say.
class StandInFrameInfo final : public ComObject<ICoreWebView2FrameInfo2> {
 public:
  // With with_parent false the object still gives its source, but refuses the interface through
  // which a parent is read.
  StandInFrameInfo(std::wstring source, ComPtr<ICoreWebView2FrameInfo> parent, bool with_parent = true)
      : m_source(std::move(source)), m_parent(std::move(parent)), m_with_parent(with_parent) {}

  // Answers the base interface here, and leaves the rest to ComObject unless the newer interface
  // is to be hidden.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (out != nullptr && IsEqualIID(id, IID_ICoreWebView2FrameInfo)) {
      *out = static_cast<ICoreWebView2FrameInfo*>(this);
      // A successful QueryInterface gives the caller a reference of its own to release; without
      // this the object would be destroyed too early.
      AddRef();
      return S_OK;
    }
    if (!m_with_parent && IsEqualIID(id, IID_ICoreWebView2FrameInfo2)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return ComObject::QueryInterface(id, out);
  }
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) override { return hand_over_text(L"", value); }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override { return hand_over_text(m_source, value); }
  // The caller receives its own reference, hence the release() of a freshly shared pointer. A
  // frame at the top reports success with null, which differs from an engine that can't say.
  HRESULT STDMETHODCALLTYPE get_ParentFrameInfo(ICoreWebView2FrameInfo** value) override {
    *value = m_parent ? com_share(m_parent.get()).release() : nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_FrameId(UINT32* id) override {
    *id = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_FrameKind(COREWEBVIEW2_FRAME_KIND* kind) override {
    *kind = m_parent ? COREWEBVIEW2_FRAME_KIND_IFRAME : COREWEBVIEW2_FRAME_KIND_MAIN_FRAME;
    return S_OK;
  }

 private:
  std::wstring m_source;
  ComPtr<ICoreWebView2FrameInfo> m_parent;
  bool m_with_parent;
};

// Returns the older interface, so the parent can be reached only by asking for the newer one, the
// step that with_parent false makes fail.
ComPtr<ICoreWebView2FrameInfo> frame(const wchar_t* source, ComPtr<ICoreWebView2FrameInfo> parent = nullptr,
                                     bool with_parent = true) {
  return make_com_object<ICoreWebView2FrameInfo, StandInFrameInfo>(source, std::move(parent), with_parent);
}

// The blank inner frame reads as origin "null", and its ancestors run from its parent up to the
// top, without the frame itself. com_share keeps each parent usable here after a child also holds
// it.
TEST(Opener, TheFramesAboveAreReadFromTheEngineNearestFirst) {
  const auto top = frame(L"https://tableur.example/app");
  const auto pub = frame(L"https://autre.example/pub", com_share(top.get()));
  const auto inner = frame(L"about:blank", com_share(pub.get()));
  const auto reading = read_opener(inner.get());
  ASSERT_TRUE(reading.has_value());
  EXPECT_EQ(reading->origin, "null");
  EXPECT_EQ(reading->ancestors, (std::vector<std::string>{"https://autre.example", "https://tableur.example"}));

  const auto at_top = read_opener(top.get());
  ASSERT_TRUE(at_top.has_value());
  EXPECT_EQ(at_top->origin, "https://tableur.example");
  EXPECT_TRUE(at_top->ancestors.empty());
}

// The address matches the server, yet without knowledge of the frames above there is no reading at
// all, and a missing reading is classed as other.
TEST(Opener, AFrameTheEngineCannotPlaceIsNobodys) {
  const auto top = frame(L"https://tableur.example/app", nullptr, false);
  EXPECT_FALSE(read_opener(top.get()).has_value());
  EXPECT_EQ(opener_class(std::nullopt, parse_origin(server_url), parse_origin(server_url)), PageClass::other);
}

// An opener of nullopt stands for a request whose frame couldn't be placed.
struct WindowCase {
  const char* name;
  std::optional<OpenerReading> opener;
  bool user;
  const char* address;
  PopupOutcome outcome;
};

class NewWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(NewWindow, IsJudgedByTheFrameThatAsked) {
  const WindowCase& c = GetParam();
  const auto top = parse_origin(server_url);
  // The same origin is passed twice, so what varies between cases is the opener, the click and the
  // address.
  const PageClass opener = opener_class(c.opener, top, top);
  EXPECT_EQ(decide_popup(PopupRequest{opener, c.user, true, c.address}), c.outcome);
}

// Each reading is the frame's own origin, then its ancestors. These objects must stay above
// window_cases: initialisation within a file follows this order, and the table copies their
// strings.
const OpenerReading server_page{"https://tableur.example", {}};
const OpenerReading stranger_in_server{"https://autre.example", {"https://tableur.example"}};
const OpenerReading server_in_stranger{"https://tableur.example", {"https://autre.example"}};

// Sharing the server's origin isn't enough: framed by a stranger, even a mailto address is
// blocked, though the server's own page gets it handed to the desktop. The sign-in address opens
// with a click and is blocked without one.
const WindowCase window_cases[] = {
    {"sign_in_from_the_server", server_page, true, "https://id.example/login", PopupOutcome::in_app_window},
    {"mail_from_the_server", server_page, true, "mailto:a@b.example", PopupOutcome::desktop_handler},
    {"without_a_click", server_page, false, "https://id.example/login", PopupOutcome::blocked},
    {"a_strangers_frame", stranger_in_server, true, "https://id.example/login", PopupOutcome::blocked},
    {"the_server_framed_by_a_stranger", server_in_stranger, true, "mailto:a@b.example", PopupOutcome::blocked},
    {"unknown_opener", std::nullopt, true, "mailto:a@b.example", PopupOutcome::blocked},
    {"a_local_file", server_page, true, "file:///C:/Windows/notepad.exe", PopupOutcome::blocked},
};

INSTANTIATE_TEST_SUITE_P(Cases, NewWindow, ::testing::ValuesIn(window_cases),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace brindlex::windows
