#pragma once
// Which window a call comes from (see bridge/call_routes.hpp): each popup
// has a mark, which the host tells every top document committed in it, in
// the bridge's isolated world; its relay, and those of its frames, send it
// with each call.

#include <webkit2/webkit2.h>

#include <memory>

#include "bridge/call_routes.hpp"

namespace brindlex::host {

class WindowRoutes {
 public:
  WindowRoutes(std::shared_ptr<CallPipeline> main, std::shared_ptr<CallPipeline> unknown)
      : m_routes(std::move(main), std::move(unknown)) {}

  // Routes the calls of `view` (a popup) to `pipeline`, for as long as
  // the pipeline lives, and tells each top document committed in the
  // view its mark.
  void add_popup(WebKitWebView* view, std::weak_ptr<CallPipeline> pipeline);

  void handle(std::string_view message, ReplySink reply);

 private:
  CallRoutes m_routes;
};

}  // namespace brindlex::host
