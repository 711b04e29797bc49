#include "desktop/pickers.hpp"

namespace brindlex {

DialogRequest directory_request() { return {DialogKind::folder, {}, std::nullopt}; }
DialogRequest open_path_request() { return {DialogKind::open_file, {}, std::nullopt}; }
DialogRequest save_path_request(std::string filename) { return {DialogKind::save_file, {}, std::move(filename)}; }
CommandResult picker_result(const DialogAnswer&) { return nullptr; }

}  // namespace brindlex
