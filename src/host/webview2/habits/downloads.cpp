/*
 * Takes each starting download through the save dialog and then watches it until it ends. watch()
 * subscribes to the view's event, ask_where_to_save() holds the download until the dialog answers,
 * and follow() keeps a record of it with a subscription to its state. When the download stops
 * short for a reason worth telling, the notice receives the text. Records of ended downloads stay
 * in m_running until another one starts.
 */
#include "host/webview2/habits/downloads.hpp"

#include <filesystem>
#include <memory>

#include "base/wide_text.hpp"
#include "host/webview2/com/interface_id.hpp"
#include "host/webview2/com/task_memory.hpp"
#include "shell/download_files.hpp"

namespace brindlex::windows {
namespace {

// The name the engine would give the file, from the path it proposes.
std::string suggested_name(ICoreWebView2DownloadStartingEventArgs* args) {
  return savable_file_name(engine_text([&](LPWSTR* out) { return args->get_ResultFilePath(out); }).value_or(""));
}

}  // namespace

std::optional<DownloadProblem> download_problem_of(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason) {
  switch (reason) {
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED:
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_SHUTDOWN:
      return std::nullopt;
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_FAILED:
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_ACCESS_DENIED:
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_NO_SPACE:
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_NAME_TOO_LONG:
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_TOO_LARGE:
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_TRANSIENT_ERROR:
      return DownloadProblem::destination;
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NETWORK_FAILED:
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NETWORK_TIMEOUT:
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NETWORK_DISCONNECTED:
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NETWORK_SERVER_DOWN:
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_SERVER_FAILED:
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_SERVER_CONTENT_LENGTH_MISMATCH:
      return DownloadProblem::network;
    // Also takes the NONE reason that the state handler starts from, so a download whose reason
    // cannot be read is still reported.
    default:
      return DownloadProblem::other;
  }
}

HRESULT Downloads::ask_where_to_save(ICoreWebView2DownloadStartingEventArgs* args) {
  // Counted before any check, so downloads that are later cancelled are included.
  ++m_started;
  if (args == nullptr) return E_POINTER;
  // Removing a record also ends its subscription, so this is done here rather than in the state
  // handler, which would destroy itself while running.
  std::erase_if(m_running, [](const auto& running) { return running->ended; });
  ICoreWebView2Deferral* raw_deferral = nullptr;
  const HRESULT deferred = args->GetDeferral(&raw_deferral);
  ComPtr<ICoreWebView2Deferral> deferral(raw_deferral);
  if (FAILED(deferred) || deferral == nullptr) {
    // Without a way to wait for the user, nothing is saved unasked.
    args->put_Cancel(TRUE);
    return S_OK;
  }
  // Tells the engine that its own download interface is not wanted for this one.
  args->put_Handled(TRUE);
  DialogRequest request{DialogKind::save_file, {}, suggested_name(args)};
  // The callback keeps its own references to the arguments and the deferral, so both are still
  // valid if the user answers after this method has returned.
  m_dialogs.show(std::move(request), [this, args = com_share(args), deferral = std::move(deferral)](
                                         DialogAnswer answer) mutable {
    if (answer.form != DialogAnswer::Form::local_path) {
      args->put_Cancel(TRUE);
    } else {
      const std::wstring path = wide_from_utf8(answer.value);
      args->put_ResultFilePath(path.c_str());
      ICoreWebView2DownloadOperation* raw = nullptr;
      // The getter hands over a reference, which the ComPtr below then owns and releases.
      if (SUCCEEDED(args->get_DownloadOperation(&raw)) && raw != nullptr) {
        const ComPtr<ICoreWebView2DownloadOperation> operation(raw);
        // Only the last part of the path is kept for the notice: C:\Temp\rapport.pdf becomes
        // rapport.pdf.
        follow(operation.get(), utf8_from_wide(std::filesystem::path(path).filename().wstring()));
      }
    }
    // Comes last on both branches: the engine goes on with the download at this point, and must
    // already find the path or the cancellation.
    deferral->Complete();
  });
  return S_OK;
}

// Says so when the download breaks off.
void Downloads::follow(ICoreWebView2DownloadOperation* operation, std::string name) {
  auto running = std::make_unique<Running>(Running{std::move(name), {}, false});
  // The handler keeps this bare pointer. It stays good because the record lives on the heap: when
  // m_running grows or is tidied, the unique_ptrs move but the record does not.
  Running* record = running.get();
  record->state_changes = subscribe<ICoreWebView2StateChangedEventHandler>(
      operation, &ICoreWebView2DownloadOperation::add_StateChanged,
      &ICoreWebView2DownloadOperation::remove_StateChanged,
      [this, record](ICoreWebView2DownloadOperation* sender, IUnknown*) {
        COREWEBVIEW2_DOWNLOAD_STATE state = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
        // Reports that say nothing new are dropped: the download has already ended, its state
        // cannot be read, or it is still in progress. The flag set below thus allows at most one
        // notice per download.
        if (record->ended || sender == nullptr || FAILED(sender->get_State(&state)) ||
            state == COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS) {
          return S_OK;
        }
        record->ended = true;
        // A finished download is where the user chose: nothing to say.
        if (state == COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED) return S_OK;
        COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason = COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE;
        sender->get_InterruptReason(&reason);
        if (const auto problem = download_problem_of(reason)) m_notice(download_failed_text(record->name, *problem));
        return S_OK;
      });
  m_running.push_back(std::move(running));
}

void Downloads::watch(ICoreWebView2* view) {
  const auto view4 = com_query<ICoreWebView2_4>(view);
  // A runtime without ICoreWebView2_4 has no such event to offer, so its downloads keep the
  // engine's own behaviour.
  if (view4 == nullptr) return;
  m_starting = subscribe<ICoreWebView2DownloadStartingEventHandler>(
      view4.get(), &ICoreWebView2_4::add_DownloadStarting, &ICoreWebView2_4::remove_DownloadStarting,
      [this](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) { return ask_where_to_save(args); });
}

}  // namespace brindlex::windows
