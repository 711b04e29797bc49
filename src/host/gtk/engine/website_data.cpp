/*
 * Builds a web context on a data manager whose data and cache folders lie under the user's own,
 * then points its cookie manager at an SQLite file in that data folder.
 */
#include "host/gtk/engine/website_data.hpp"

#include <string>

#include "base/identity.hpp"

namespace brindlex::host {

GObjectPtr<WebKitWebContext> create_persistent_web_context() {
  const std::string id(app_identifier);
  const GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr));
  const GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr));

  const auto data_manager = adopt(webkit_website_data_manager_new("base-data-directory", data_dir.get(),
                                                                  "base-cache-directory", cache_dir.get(), nullptr));
  auto context = adopt(webkit_web_context_new_with_website_data_manager(data_manager.get()));

  // Without a persistent store WebKit keeps cookies in memory only.
  const GCharPtr cookie_file(g_build_filename(data_dir.get(), "cookies.sqlite", nullptr));
  // The cookie manager belongs to the context and is only borrowed here, so unlike the two objects
  // above it is not adopted.
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context.get()),
                                               cookie_file.get(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return context;
}

}  // namespace brindlex::host
