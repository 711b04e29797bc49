#pragma once
// The three picker commands: what each asks the dialog facility, and how
// a dialog's answer becomes the page's result.

#include "base/command_result.hpp"
#include "desktop/file_dialog.hpp"

namespace brindlex {

DialogRequest directory_request();
DialogRequest open_path_request();
DialogRequest save_path_request(std::string filename);

// null on cancel; the path as text (invalid UTF-8 → U+FFFD); a `file` URL
// with an empty or `localhost` host becomes its percent-decoded path; any
// other URL fails with "Chemin invalide : URL is not a valid path".
CommandResult picker_result(const DialogAnswer& answer);

}  // namespace brindlex
