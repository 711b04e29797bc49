#pragma once
// What a picker asks of the desktop's file dialogs and what comes back.
// The host shows the dialog; everything else stays free of the toolkit.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brindlex {

enum class DialogKind { folder, open_file, save_file };

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without a leading dot
};

struct DialogRequest {
  DialogKind kind;
  std::vector<FileFilter> filters;
  std::optional<std::string> suggested_name;  // save dialogs only
};

struct DialogAnswer {
  enum class Form { nothing, local_path, url };
  Form form = Form::nothing;
  std::string value;  // path bytes or URL text
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Called on the main thread; `on_closed` runs once, on the main thread,
  // when the dialog closes. It must not block.
  virtual void show(DialogRequest request, std::move_only_function<void(DialogAnswer)> on_closed) = 0;
};

}  // namespace brindlex
