#pragma once
// Scripts carried inside the executable (generated from src/host/page_scripts, shared by both hosts, and src/host/gtk/bridge/scripts).

#include <string_view>

namespace brindlex::embedded {

extern const std::string_view bridge_js;
extern const std::string_view relay_js;
extern const std::string_view link_interceptor_js;
extern const std::string_view dialog_hooks_js;
extern const std::string_view history_keys_js;
extern const std::string_view input_frame_js;

}  // namespace brindlex::embedded
