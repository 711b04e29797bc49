#pragma once
// Which window a call comes from. The engine hands the messages of every
// window to the main window's handler, popups' included (a related view
// shares its opener's user content). So each popup has a mark, unknown to
// any page, which the host tells every top document committed in it, in
// the bridge's isolated world; its relay sends it with each call. A call
// with a popup's mark goes to that popup's pipeline, judged against its
// top document and queued with its own calls; any other, to the main one.

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/call_pipeline.hpp"

namespace brindlex::host {

class WindowRoutes {
 public:
  explicit WindowRoutes(std::shared_ptr<CallPipeline> main) : m_main(std::move(main)) {}

  // Routes the calls of `view` (a popup) to `pipeline`, for as long as
  // the pipeline lives, and tells each top document committed in the
  // view its mark.
  void add_popup(WebKitWebView* view, std::weak_ptr<CallPipeline> pipeline);

  void handle(std::string_view message, ReplySink reply);

 private:
  std::shared_ptr<CallPipeline> m_main;
  std::map<std::string, std::weak_ptr<CallPipeline>, std::less<>> m_popups;
};

}  // namespace brindlex::host
