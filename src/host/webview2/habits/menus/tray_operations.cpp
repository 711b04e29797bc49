/*
 * Answers the page's tray calls: the call's name is looked up in a table, and the function found
 * there reads the arguments, acts on TrayIcons and hands the outcome to the Responder. Readers
 * return either a value or an error text, and the first argument that cannot be read ends the call
 * before TrayIcons changes anything. Pictures take the same path, through one reader for each
 * form, whether they come with a new icon or replace an old one's.
 */
#include "host/webview2/habits/menus/tray_operations.hpp"

#include <utility>

#include "base/file_reader.hpp"
#include "operations/operation_readers.hpp"
#include "host/webview2/habits/menus/rgba_icon.hpp"
#include "menus/tray_texts.hpp"

namespace brindlex::windows {
namespace {

struct TrayCall : OperationArguments {
  // Both references are borrowed and the call lives on run_tray_operation's stack, so an operation
  // must finish with it before returning.
  TrayIcons& trays;
  Responder& responder;

  void answer(CommandResult result) { responder.answer(std::move(result)); }
};

// On false the operations return without answering, so the failure has to be answered through the
// responder passed on here.
template <typename T>
bool check(TrayCall& call, const Argument<T>& argument) {
  return brindlex::check(call.responder, argument);
}

// Success carries no value and is answered with null; a failure goes out with its error text.
void answer_done(TrayCall& call, const menus::Result<void>& result) {
  call.answer(result ? CommandResult(nullptr) : command_failure(result.error()));
}

using PictureReader = Argument<menus::MenuIcon> (*)(const TrayCall&, std::string_view);

// A path that cannot be read from the call keeps the reader's own error, while a file that cannot
// be read gets the "Image illisible" prefix.
Argument<menus::MenuIcon> picture_from_path(const TrayCall& call, std::string_view key) {
  const auto path = call.string(key);
  if (!path) return std::unexpected(path.error());
  const auto bytes = read_regular_file(*path);
  if (!bytes) return std::unexpected("Image illisible : " + bytes.error());
  return decode_rgba({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
}

Argument<menus::MenuIcon> picture_from_bytes(const TrayCall& call, std::string_view key) {
  const auto bytes = byte_array(call, key);
  if (!bytes) return std::unexpected(bytes.error());
  return decode_rgba(*bytes);
}

// No branch gives a picture: an id of 7 answers "Ressource inconnue : 7", and a value that is not
// an integer answers the reader's error.
Argument<menus::MenuIcon> picture_from_handle(const TrayCall& call, std::string_view key) {
  const auto id = integer(call, key);
  if (!id) return std::unexpected(id.error());
  return std::unexpected("Ressource inconnue : " + std::to_string(*id));
}

// One picture at most, in any of the three forms; none leaves the
// window's icon.
Argument<std::optional<menus::MenuIcon>> optional_picture(const TrayCall& call) {
  constexpr std::pair<const char*, PictureReader> forms[] = {
      {"icon_path", picture_from_path}, {"icon_bytes", picture_from_bytes}, {"icon_image", picture_from_handle}};
  // The forms are all looked at before one is read, so a call with both icon_path and icon_bytes
  // is refused without opening the file.
  const std::pair<const char*, PictureReader>* chosen = nullptr;
  for (const auto& form : forms) {
    const auto member = call.optional_value(form.first);
    if (!member) return std::unexpected(member.error());
    // A form read as null counts as not given: it is neither chosen nor in conflict with another.
    if (*member == nullptr) continue;
    if (chosen != nullptr) return std::unexpected(std::string(menus::one_tray_image_text));
    chosen = &form;
  }
  if (chosen == nullptr) return std::optional<menus::MenuIcon>();
  auto picture = chosen->second(call, chosen->first);
  if (!picture) return std::unexpected(picture.error());
  return std::optional<menus::MenuIcon>(std::move(*picture));
}

void create(TrayCall& call) {
  auto basics = read_tray_basics(call);
  if (!check(call, basics)) return;
  TraySettings settings;
  // Assigns the TrayBasics part alone; the picture stays empty until it has been read below.
  static_cast<TrayBasics&>(settings) = std::move(*basics);
  auto picture = optional_picture(call);
  if (!check(call, picture)) return;
  settings.picture = std::move(*picture);
  // The icon is added after both reads have succeeded, so a bad picture leaves no half-made icon
  // behind.
  const auto id = call.trays.add(std::move(settings));
  call.answer(id ? CommandResult(*id) : command_failure(id.error()));
}

void get(TrayCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  // A null description is answered as a plain result, not as a command failure.
  call.answer(call.trays.describe(*id));
}

void remove(TrayCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  answer_done(call, call.trays.remove(*id));
}

// The icon is looked up first: no picture is read for nothing.
template <PictureReader Read, const char* Key>
void set_picture(TrayCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  // T is deduced as void here, which works because Argument and menus::Result name the same type.
  if (!check(call, call.trays.known(*id))) return;
  const auto picture = Read(call, Key);
  if (!check(call, picture)) return;
  answer_done(call, call.trays.set_picture(*id, *picture));
}

// The keys are named arrays because a string literal cannot be a template argument for
// set_picture.
constexpr char path_key[] = "path";
constexpr char bytes_key[] = "bytes";
constexpr char image_key[] = "image";

// Reads the icon's id, then the one value `read` asks for, then applies it.
template <typename Read, typename Apply>
void set(TrayCall& call, Read read, Apply apply) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  // Unlike set_picture, nothing looks the icon up first: a bad value answers its own error whether
  // or not the id is known.
  auto value = read(call);
  if (!check(call, value)) return;
  answer_done(call, apply(call.trays, *id, std::move(*value)));
}

// The three text readers may give an empty optional, which set passes on to the setter unchanged.
Argument<std::optional<std::string>> read_menu(const TrayCall& call) { return nullable_string(call, "menu"); }
Argument<std::optional<std::string>> read_title(const TrayCall& call) { return nullable_string(call, "title"); }
Argument<std::optional<std::string>> read_tooltip(const TrayCall& call) { return nullable_string(call, "tooltip"); }
Argument<bool> read_visible(const TrayCall& call) { return boolean(call, "visible"); }
Argument<bool> read_show(const TrayCall& call) { return boolean(call, "show"); }

// The notification area reads pictures from memory: no file is written,
// so the folder is only checked to be an answer.
void set_temp_dir(TrayCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  const auto path = call.string("path");
  if (!check(call, path)) return;
  answer_done(call, call.trays.known(*id));
}

// A plain function pointer keeps the table constexpr; the lambdas below convert to it because they
// capture nothing.
struct TrayOperation {
  std::string_view name;
  void (*run)(TrayCall&);
};

constexpr TrayOperation operations[] = {
    {"host:tray|new", create},
    {"host:tray|get", get},
    {"host:tray|remove", remove},
    {"host:tray|set_icon_path", set_picture<picture_from_path, path_key>},
    {"host:tray|set_icon_bytes", set_picture<picture_from_bytes, bytes_key>},
    {"host:tray|set_icon_image", set_picture<picture_from_handle, image_key>},
    {"host:tray|set_menu",
     [](TrayCall& call) {
       set(call, read_menu, [](TrayIcons& trays, const std::string& id, const std::optional<std::string>& menu) {
         return trays.set_menu(id, menu);
       });
     }},
    {"host:tray|set_show_menu_on_left_click",
     [](TrayCall& call) {
       set(call, read_show,
           [](TrayIcons& trays, const std::string& id, bool show) { return trays.set_show_menu_on_left_click(id, show); });
     }},
    {"host:tray|set_temp_dir", set_temp_dir},
    {"host:tray|set_title",
     [](TrayCall& call) {
       set(call, read_title, [](TrayIcons& trays, const std::string& id, const std::optional<std::string>& title) {
         return trays.set_title(id, title);
       });
     }},
    {"host:tray|set_tooltip",
     [](TrayCall& call) {
       set(call, read_tooltip, [](TrayIcons& trays, const std::string& id, const std::optional<std::string>& tooltip) {
         return trays.set_tooltip(id, tooltip);
       });
     }},
    {"host:tray|set_visible",
     [](TrayCall& call) {
       set(call, read_visible,
           [](TrayIcons& trays, const std::string& id, bool visible) { return trays.set_visible(id, visible); });
     }},
};

}  // namespace

bool run_tray_operation(std::string_view name, const CallArguments& arguments, TrayIcons& trays,
                        Responder& responder) {
  for (const TrayOperation& operation : operations) {
    if (operation.name != name) continue;
    // The inner braces fill the OperationArguments base, with the table's own name, which outlives
    // the call.
    TrayCall call{{operation.name, arguments}, trays, responder};
    operation.run(call);
    // True means the name was recognised, even when the operation answered a failure.
    return true;
  }
  return false;
}

}  // namespace brindlex::windows
