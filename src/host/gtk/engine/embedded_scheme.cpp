/*
 * Answers WebKit's requests for the embedded scheme from pages held in memory. Registration hands
 * a PageSet to the context, and serve gets it back with each request, looks the path up, expands
 * the file, lets the filter change the text and streams the result. The text is handed from owner
 * to owner without a second copy.
 */
#include "host/gtk/engine/embedded_scheme.hpp"

#include <string>

#include "bridge/origin.hpp"
#include "host/gtk/gobject_ptr.hpp"

namespace brindlex::host {
namespace {

// Freed by the context through the destroy callback given at registration. The span owns nothing,
// so the page table behind it must outlive the context.
struct PageSet {
  std::span<const EmbeddedFile> pages;
  PageFilter filter;
};

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* set = static_cast<const PageSet*>(data);
  const EmbeddedFile* file = lookup_page(set->pages, webkit_uri_scheme_request_get_path(request));
  if (file == nullptr) {
    g_autoptr(GError) error = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST,
                                                  "page introuvable");
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }

  // On the heap because the stream may be read after serve has returned; the GBytes deletes it
  // with its last reference. The filter has to run before the GBytes is made, since a rewrite can
  // move the string's buffer or change its size.
  auto* expanded = new std::string(expand(*file));
  if (set->filter) set->filter(webkit_uri_scheme_request_get_uri(request), *expanded);
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      expanded->data(), expanded->size(), [](gpointer text) { delete static_cast<std::string*>(text); }, expanded);
  const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
  const auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
  const auto response = adopt(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_content_type(response.get(), std::string(file->mime).c_str());
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_embedded_scheme(WebKitWebContext* context, std::span<const EmbeddedFile> pages, PageFilter filter) {
  const std::string scheme(embedded_scheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, new PageSet{pages, std::move(filter)},
                                         [](gpointer data) { delete static_cast<PageSet*>(data); });
  // The program's pages belong to the program: a document of any other
  // scheme can neither navigate to them, nor frame them, nor request them.
  // Only the program itself loads them into a window.
  webkit_security_manager_register_uri_scheme_as_display_isolated(webkit_web_context_get_security_manager(context),
                                                                   scheme.c_str());
}

}  // namespace brindlex::host
