/*
 * Follows a download from the web context's signal to a file at the place the user picked, or to a
 * quiet or reported end. The signal handlers share one heap record per download, kept in a map
 * under the download's pointer; the save dialog and the queue hold only the download and look the
 * record up again. Data goes to a partial path first, and the chosen path is touched only when the
 * engine has finished and the length check passes. A failure is only noted when it is signalled:
 * the engine's later finished signal acts on it, and the record is released from there.
 */
#include "host/gtk/habits/downloads.hpp"

#include <libsoup/soup.h>

#include <string>

#include "shell/download_files.hpp"
#include "shell/download_gate.hpp"
#include "shell/download_texts.hpp"
#include "host/gtk/gobject_ptr.hpp"
#include "host/gtk/bridge/input_frames.hpp"
#include "host/gtk/bridge/committed_document.hpp"
#include "host/gtk/bridge/engine_origin.hpp"

namespace brindlex::host {
namespace {

// Quick downloads show only their end.
constexpr guint progress_patience_ms = 1000;
// WebKit writes beside the destination it is given, under this suffix,
// until the transfer is complete.
constexpr std::string_view engine_partial_suffix = ".wkdownload";

// The array's size counts its closing zero, 37 in all, and the range excludes its upper bound:
// indexes run from 0 to 35, so the zero byte is never picked.
std::string random_token() {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string token;
  for (int i = 0; i < 8; ++i) token += letters[g_random_int_range(0, sizeof letters - 1)];
  return token;
}

// Empty while there is no response or its length is 0, which makes the panel pulse its bar rather
// than fill it.
std::optional<double> fraction_of(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (response == nullptr || webkit_uri_response_get_content_length(response) == 0) return std::nullopt;
  return webkit_download_get_estimated_progress(download);
}

// The length the server announced for the bytes as they arrive: none when
// they arrive compressed, or when it announced none.
std::optional<std::uint64_t> announced_length(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (response == nullptr) return std::nullopt;
  const guint64 length = webkit_uri_response_get_content_length(response);
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* encoding = headers != nullptr ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  // A length of 0 stands for none announced. The encoding is compared without regard to case, so
  // "Identity" keeps the length while "gzip" drops it: the count of received bytes could not be
  // held against it.
  if (length == 0 || (encoding != nullptr && g_ascii_strcasecmp(encoding, "identity") != 0)) return std::nullopt;
  return length;
}

// The origin of the document that started a download, when the request
// says: a blob: address carries its maker's, an address its Referer.
std::optional<std::string> initiator_of(WebKitURIRequest* request) {
  const char* uri = webkit_uri_request_get_uri(request);
  const std::string_view address = uri != nullptr ? uri : "";
  std::optional<Origin> origin;
  if (address.starts_with("blob:")) {
    // Skips the five characters of "blob:", leaving the inner address that the origin is read
    // from.
    origin = engine_origin_of(address.substr(5));
  } else if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request)) {
    const char* referrer = soup_message_headers_get_one(headers, "Referer");
    if (referrer != nullptr) origin = engine_origin_of(referrer);
  }
  // A request that is neither a blob: address nor carries a usable Referer ends here;
  // decide_destination then judges by the view instead.
  if (!origin) return std::nullopt;
  return serialized_origin(*origin);
}

// Whether the view's committed top is the application's or a built-in page.
bool is_application_top(WebKitWebView* view) {
  const auto top = committed_top_origin(view);
  return top && is_application_document(view, serialized_origin(*top));
}

DownloadProblem problem_of(const GError* error) {
  if (error == nullptr || error->domain != WEBKIT_DOWNLOAD_ERROR) return DownloadProblem::other;
  switch (error->code) {
    case WEBKIT_DOWNLOAD_ERROR_NETWORK: return DownloadProblem::network;
    case WEBKIT_DOWNLOAD_ERROR_DESTINATION: return DownloadProblem::destination;
    default: return DownloadProblem::other;
  }
}

}  // namespace

// Signal handlers and the timer hold this record's raw address, so it lives on the heap and must
// be freed only after forget has disconnected them.
struct Downloads::Transfer {
  Downloads* owner;
  GObjectPtr<WebKitDownload> download;
  std::string name;                    // as the user knows it
  std::filesystem::path destination;   // chosen in the dialog
  std::filesystem::path partial;       // written meanwhile
  // Owned by the panel's widgets. The row's close button stays hidden until the download ends, so
  // the user cannot dismiss it while this pointer is still in use.
  DownloadPanel::Row* row = nullptr;   // once shown
  // Id of the timer that will show the row, 0 when none is pending; the destructor relies on that
  // to keep the timer from firing on a freed record.
  guint patience = 0;
  bool cancelled = false;              // by the user: no message
  std::optional<DownloadProblem> problem;

  ~Transfer() {
    if (patience != 0) g_source_remove(patience);
  }

  // With no partial path no destination was ever set, so there is nothing to delete. Otherwise
  // both names are tried, since the data may lie under the engine's suffix or already under the
  // plain name.
  void discard() const {
    if (partial.empty()) return;
    discard_partial(partial);
    discard_partial(partial.string() + std::string(engine_partial_suffix));
  }

  void show_progress() {
    if (row == nullptr) return;
    WebKitDownload* running = download.get();
    const auto fraction = fraction_of(running);
    DownloadPanel::show_progress(
        row, download_progress_text(name, fraction, webkit_download_get_received_data_length(running)), fraction);
  }
};

Downloads::Downloads(WebKitWebContext* context, GtkWindow* window, GtkOverlay* overlay)
    : m_context(context), m_window(window), m_panel(overlay) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_started), this);
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  // GLib returns null when the desktop has no download folder set, and a path cannot be built from
  // null.
  m_last_folder = folder != nullptr ? folder : g_get_home_dir();
}

// Handlers go before the cancel: a finished signal would otherwise reach forget, which takes
// entries out of the map this loop walks. As finished no longer runs, the partial files are
// deleted here.
Downloads::~Downloads() {
  g_signal_handlers_disconnect_by_data(m_context, this);
  for (auto& [download, transfer] : m_transfers) {
    g_signal_handlers_disconnect_by_data(download, transfer.get());
    webkit_download_cancel(download);
    transfer->discard();
  }
}

void Downloads::on_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto& self = *static_cast<Downloads*>(data);
  // The reference is to the heap object, not the map's slot, so it holds while other downloads
  // come and go.
  auto& transfer = *self.m_transfers.emplace(download, std::make_unique<Transfer>()).first->second;
  transfer.owner = &self;
  transfer.download = retain(download);

  g_signal_connect(download, "decide-destination", G_CALLBACK(+[](WebKitDownload*, gchar* suggested, gpointer t) {
                     auto& me = *static_cast<Transfer*>(t);
                     me.owner->decide_destination(me, suggested);
                     return TRUE;  // answered when the dialog closes
                   }),
                   &transfer);
  g_signal_connect(download, "created-destination", G_CALLBACK(+[](WebKitDownload*, gchar*, gpointer t) {
                     static_cast<Transfer*>(t)->patience = g_timeout_add(progress_patience_ms, +[](gpointer late) {
                       auto& me = *static_cast<Transfer*>(late);
                       // The source ends with this call; an id left in place would have the
                       // destructor remove a source that no longer exists.
                       me.patience = 0;
                       me.owner->show_row(me);
                       return G_SOURCE_REMOVE;
                     }, t);
                   }),
                   &transfer);
  g_signal_connect(download, "notify::estimated-progress", G_CALLBACK(+[](WebKitDownload*, GParamSpec*, gpointer t) {
                     static_cast<Transfer*>(t)->show_progress();
                   }),
                   &transfer);
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, gpointer t) {
                     auto& me = *static_cast<Transfer*>(t);
                     // Only the outcome is recorded, as WebKit emits finished after failed, and
                     // that handler does the cleaning up for both.
                     if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
                       me.cancelled = true;
                     } else {
                       me.problem = problem_of(error);
                     }
                   }),
                   &transfer);
  g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload*, gpointer t) {
                     auto& me = *static_cast<Transfer*>(t);
                     me.owner->finished(me);
                   }),
                   &transfer);
}

void Downloads::decide_destination(Transfer& transfer, const char* suggested_name) {
  transfer.name = savable_file_name(suggested_name != nullptr ? suggested_name : "");
  WebKitDownload* download = transfer.download.get();
  WebKitWebView* view = webkit_download_get_web_view(download);
  const auto initiator = initiator_of(webkit_download_get_request(download));
  const auto input = view != nullptr ? asking_document(view) : std::nullopt;
  // A click counts when the document that had it is the one that started the download, or when the
  // starter is unknown: input in one origin does not vouch for a download from another. The open
  // dialog counts with the queue, so one open and two waiting give 3.
  const DownloadStart start{
      // A data: address says nothing of who made it: the application's
      // only where no stranger could have.
      .from_application = view == nullptr || (initiator ? is_application_document(view, *initiator)
                                                        : !strangers_in(view) && is_application_top(view)),
      .on_users_click = input && (!initiator || input->origin == *initiator),
      .asking = (m_asking ? 1 : 0) + m_waiting.size(),
  };
  switch (download_turn(start)) {
    case DownloadTurn::ask_now: return ask_destination(transfer);
    // The engine stays without a destination until ask_next reaches this entry.
    case DownloadTurn::wait: m_waiting.push_back(retain(download)); return;
    case DownloadTurn::refuse:
      // Nothing asked, nothing written, nothing said.
      transfer.cancelled = true;
      // The flag is set before this call so that finished takes its silent branch, however soon
      // the signal comes.
      webkit_download_cancel(download);
      return;
  }
}

// Passes over downloads that ended while waiting. With three queued and the first gone, the first
// is dropped, the second gets the dialog, which sets m_asking and stops the loop, and the third
// stays.
void Downloads::ask_next() {
  while (!m_asking && !m_waiting.empty()) {
    const auto next = std::move(m_waiting.front());
    m_waiting.pop_front();
    if (const auto found = m_transfers.find(next.get()); found != m_transfers.end()) ask_destination(*found->second);
  }
}

void Downloads::ask_destination(Transfer& transfer) {
  m_asking = true;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      std::string(save_dialog_title).c_str(), m_window, GTK_FILE_CHOOSER_ACTION_SAVE, "_Enregistrer", "_Annuler");
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, m_last_folder.c_str());
  gtk_file_chooser_set_current_name(chooser, transfer.name.c_str());

  struct Pending {
    Downloads* self;
    GObjectPtr<WebKitDownload> download;  // looked up again: it may have ended meanwhile
  };
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* native, gint response, gpointer data) {
                     // The response handler owns the pending data and frees it on return, so it
                     // must run only once per dialog; destroying the dialog below goes with that.
                     const std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
                     // Takes over the reference from the dialog's creation, which has kept it
                     // alive since ask_destination returned.
                     const auto owned = adopt(native);
                     std::optional<std::filesystem::path> destination;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       const GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native)));
                       // A choice without a local path leaves the destination empty and is handled
                       // like a cancel.
                       if (path) destination = path.get();
                     }
                     gtk_native_dialog_destroy(native);
                     pending->self->answered(pending->download.get(), destination);
                   }),
                   (new Pending{this, retain(transfer.download.get())}));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void Downloads::answered(WebKitDownload* download, const std::optional<std::filesystem::path>& destination) {
  m_asking = false;
  // Comes before the lookup because the returns below would otherwise leave the queue with nobody
  // to move it on. The next dialog is only shown here, not waited for.
  ask_next();
  const auto found = m_transfers.find(download);
  if (found == m_transfers.end()) return;
  Transfer& transfer = *found->second;
  if (!destination) {
    // Nothing chosen: nothing written, nothing deleted.
    transfer.cancelled = true;
    webkit_download_cancel(download);
    return;
  }
  transfer.destination = *destination;
  // The user may have renamed the file in the dialog, and later messages use that name.
  transfer.name = destination->filename().string();
  transfer.partial = partial_download_path(*destination, random_token());
  m_last_folder = destination->parent_path();
  // Concerns the partial file alone: an existing file of that name is not written over. The user's
  // consent to overwrite was for the final path, which move_into_place deals with.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, transfer.partial.c_str());
}

void Downloads::show_row(Transfer& transfer) {
  if (transfer.row == nullptr) transfer.row = m_panel.add(transfer.download.get(), transfer.name);
  transfer.show_progress();
}

// Tests run from the quietest end to the best one: cancelled, failed, not movable, done. Each path
// calls forget last, because the record is out of the map from then on.
void Downloads::finished(Transfer& transfer) {
  if (transfer.cancelled) {
    transfer.discard();
    if (transfer.row != nullptr) DownloadPanel::remove(transfer.row);
    return forget(transfer);
  }
  // A download that ended before its timer fired has no row yet, and its end must still be shown.
  if (transfer.row == nullptr) transfer.row = m_panel.add(transfer.download.get(), transfer.name);
  WebKitDownload* download = transfer.download.get();
  // The engine can report no error and still have delivered less than announced; that is treated
  // as a network failure, so the file is not moved into place.
  if (!transfer.problem &&
      !transfer_complete(announced_length(download), webkit_download_get_received_data_length(download))) {
    transfer.problem = DownloadProblem::network;
  }
  if (transfer.problem) {
    transfer.discard();
    DownloadPanel::show_failed(transfer.row, download_failed_text(transfer.name, *transfer.problem));
    return forget(transfer);
  }
  if (const auto moved = move_into_place(transfer.partial, transfer.destination); !moved) {
    transfer.discard();
    DownloadPanel::show_failed(transfer.row, download_not_saved_text(transfer.name, moved.error()));
    return forget(transfer);
  }
  DownloadPanel::show_done(transfer.row, download_done_text(transfer.name), transfer.destination.parent_path());
  forget(transfer);
}

// Once extracted, the record can no longer be found by ask_next or answered, though its memory
// remains until the idle callback. Callers up the stack may therefore still hold their reference
// while they return.
void Downloads::forget(Transfer& transfer) {
  WebKitDownload* download = transfer.download.get();
  g_signal_handlers_disconnect_by_data(download, &transfer);
  // Freed once the engine's signal is over: it may be emitting still.
  auto node = m_transfers.extract(download);
  g_idle_add(+[](gpointer data) {
    delete static_cast<Transfer*>(data);
    return G_SOURCE_REMOVE;
  }, node.mapped().release());
}

}  // namespace brindlex::host
