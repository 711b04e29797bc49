#pragma once
// Which window's pipeline a call goes to. The engine hands the messages of
// every window to one handler; each popup has a mark, unknown to any page,
// which its documents' relays send with their calls (a frame reads its
// top's). A call without a mark is the main window's; one whose mark names
// no window that is still open (a popup closed meanwhile, a frame that
// could not tell) goes to a pipeline of no window, which issues no
// transfer and refuses at once: no window's document would judge it.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/call_pipeline.hpp"

namespace brindlex {

class CallRoutes {
 public:
  CallRoutes(std::shared_ptr<CallPipeline> main, std::shared_ptr<CallPipeline> unknown)
      : m_main(std::move(main)), m_unknown(std::move(unknown)) {}

  // Calls with `mark` go to `pipeline` for as long as it lives.
  void add(std::string mark, std::weak_ptr<CallPipeline> pipeline);

  std::shared_ptr<CallPipeline> route(std::string_view message);
  // Decodes the message once, and hands it to its window's pipeline.
  void handle(std::string_view message, ReplySink reply);

 private:
  std::shared_ptr<CallPipeline> route_mark(const std::string& mark);

  std::shared_ptr<CallPipeline> m_main;
  std::shared_ptr<CallPipeline> m_unknown;
  std::map<std::string, std::weak_ptr<CallPipeline>, std::less<>> m_windows;
};

}  // namespace brindlex
