/*
 * Shows the Windows open, save or folder dialog and turns its outcome into a DialogAnswer.
 * run_dialog() creates the dialog, sets its options, filters and proposed name, shows it, and
 * reads the picked path in picked_path(). Everything must be set before Show, which blocks until
 * the dialog closes. A failure to create it, a cancellation and an item without a path all give
 * the default answer.
 */
#include "host/webview2/habits/item_dialogs.hpp"

#include <shobjidl.h>

#include <string>
#include <vector>

#include "base/wide_text.hpp"
#include "host/webview2/com/com_ptr.hpp"

namespace brindlex::windows {
namespace {

ComPtr<IFileDialog> create_dialog(DialogKind kind) {
  const CLSID& type = kind == DialogKind::save_file ? CLSID_FileSaveDialog : CLSID_FileOpenDialog;
  return com_take<IFileDialog>([&](IFileDialog** out) {
    return CoCreateInstance(type, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog, reinterpret_cast<void**>(out));
  });
}

// Paths only: a picked item with no file-system path (a phone, a library)
// is refused by the dialog itself instead of reaching the page.
FILEOPENDIALOGOPTIONS options_for(DialogKind kind) {
  switch (kind) {
    case DialogKind::folder: return FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST;
    case DialogKind::open_file: return FOS_FORCEFILESYSTEM | FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST;
    // Saving may name a file that does not exist yet, so only its folder must exist; an existing
    // file is replaced only after the user confirms.
    case DialogKind::save_file: return FOS_FORCEFILESYSTEM | FOS_OVERWRITEPROMPT | FOS_PATHMUSTEXIST;
  }
  return FOS_FORCEFILESYSTEM;
}

// The filter texts the dialog points into; they must outlive its Show.
struct FilterTexts {
  std::vector<std::wstring> names;
  std::vector<std::wstring> patterns;
  std::vector<COMDLG_FILTERSPEC> specs;
};

FilterTexts filter_texts(const std::vector<FileFilter>& filters) {
  FilterTexts texts;
  for (const FileFilter& filter : filters) {
    std::wstring pattern;
    // The extensions of one filter are joined as the dialog expects them: "png" and "jpg" give
    // "*.png;*.jpg". A filter with no extensions matches every file.
    for (const std::string& extension : filter.extensions) {
      if (!pattern.empty()) pattern += L';';
      pattern += L"*." + wide_from_utf8(extension);
    }
    texts.names.push_back(wide_from_utf8(filter.name));
    texts.patterns.push_back(pattern.empty() ? L"*.*" : pattern);
  }
  // The pointers are taken only once both lists are complete. A growing vector moves its strings,
  // and a short string keeps its characters inside itself, so earlier pointers would dangle.
  // Returning the struct is fine, as moving a vector keeps its elements where they are.
  for (std::size_t i = 0; i < texts.names.size(); ++i) {
    texts.specs.push_back({texts.names[i].c_str(), texts.patterns[i].c_str()});
  }
  return texts;
}

DialogAnswer picked_path(IFileDialog& dialog) {
  const auto item = com_take<IShellItem>([&](IShellItem** out) { return dialog.GetResult(out); });
  if (!item) return {};
  PWSTR path = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) return {};
  DialogAnswer answer{DialogAnswer::Form::local_path, utf8_from_wide(path)};
  // The shell allocates the path in task memory, so it is freed here once it has been converted.
  CoTaskMemFree(path);
  return answer;
}

DialogAnswer run_dialog(HWND owner, const DialogRequest& request) {
  const auto dialog = create_dialog(request.kind);
  if (!dialog) return {};
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Added to the dialog's default options rather than replacing them.
  dialog->SetOptions(options | options_for(request.kind));

  const FilterTexts filters = filter_texts(request.filters);
  // A folder picker lists no files to filter, and an empty list is not passed on.
  if (request.kind != DialogKind::folder && !filters.specs.empty()) {
    dialog->SetFileTypes(static_cast<UINT>(filters.specs.size()), filters.specs.data());
  }
  if (request.kind == DialogKind::save_file) {
    // The first filter's extension is added to a name typed without one.
    if (!request.filters.empty() && !request.filters.front().extensions.empty()) {
      dialog->SetDefaultExtension(wide_from_utf8(request.filters.front().extensions.front()).c_str());
    }
    if (request.suggested_name) dialog->SetFileName(wide_from_utf8(*request.suggested_name).c_str());
  }
  // Cancelling, closing and failing to show all end as "nothing chosen".
  if (FAILED(dialog->Show(owner))) return {};
  return picked_path(*dialog);
}

}  // namespace

void ItemDialogs::show(DialogRequest request, std::move_only_function<void(DialogAnswer)> on_closed) {
  // The dialog is modal, so on_closed runs exactly once and before show() returns; callers must be
  // ready for the answer to come during their own call.
  on_closed(run_dialog(m_owner, request));
}

}  // namespace brindlex::windows
