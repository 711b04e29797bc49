// Tray icons for the page: created only where a tray host is running,
// then changed and removed by id.
#include "host/gtk/habits/menus/tray_icons.hpp"
#include "host/gtk/operations/argument_readers.hpp"
#include "menus/tray_texts.hpp"

namespace brindlex::host {
namespace {

TrayIcons& trays_of(OperationCall& call) { return *call.host.trays; }

// Turns a result without a value into an answer: null on success, its error text on failure.
void answer_done(OperationCall& call, const menus::Result<void>& result) {
  call.answer(result ? CommandResult(nullptr) : command_failure(result.error()));
}

using ImageReader = Argument<GObjectPtr<GdkPixbuf>> (*)(OperationCall&, std::string_view);

// The three readers share one signature, so that optional_image can pick one from a table and
// set_image can take one as a template argument.
Argument<GObjectPtr<GdkPixbuf>> image_from_path(OperationCall& call, std::string_view key) {
  const auto path = call.string(key);
  if (!path) return std::unexpected(path.error());
  return load_image(*path);
}

Argument<GObjectPtr<GdkPixbuf>> image_from_bytes(OperationCall& call, std::string_view key) {
  const auto bytes = byte_array(call, key);
  if (!bytes) return std::unexpected(bytes.error());
  return decode_image(*bytes);
}

Argument<GObjectPtr<GdkPixbuf>> image_from_handle(OperationCall& call, std::string_view key) {
  const auto image = image_handle(call, key);
  if (!image) return std::unexpected(image.error());
  // Takes a reference of its own, so the caller owns what it gets, as with the two readers above.
  return retain(*image);
}

// One picture at most, in any of the three forms; none leaves the
// window's icon.
Argument<GObjectPtr<GdkPixbuf>> optional_image(OperationCall& call) {
  constexpr std::pair<const char*, ImageReader> forms[] = {
      {"icon_path", image_from_path}, {"icon_bytes", image_from_bytes}, {"icon_image", image_from_handle}};
  // The loop only notes which form is present; no picture is read until all three keys have been
  // looked at.
  const std::pair<const char*, ImageReader>* chosen = nullptr;
  for (const auto& form : forms) {
    const auto member = call.optional_value(form.first);
    if (!member) return std::unexpected(member.error());
    if (*member == nullptr) continue;
    // A second form is refused: with icon_path and icon_bytes both given, the call fails on
    // icon_bytes and reads neither picture.
    if (chosen != nullptr) return std::unexpected(std::string(menus::one_tray_image_text));
    chosen = &form;
  }
  // A null pointer here is a success, not an error, so check lets create go on.
  if (chosen == nullptr) return GObjectPtr<GdkPixbuf>();
  return chosen->second(call, chosen->first);
}

// Arguments and settings are checked before the search for a tray host; the search's reply then
// adds the icon and answers.
void create(OperationCall& call) {
  auto basics = read_tray_basics(call);
  if (!check(call, basics)) return;
  TraySettings settings;
  // Assigns only the base part of the settings; the image follows once it has been read.
  static_cast<TrayBasics&>(settings) = std::move(*basics);
  auto image = optional_image(call);
  if (!check(call, image)) return;
  settings.image = std::move(*image);
  if (!check(call, trays_of(call).check(settings))) return;

  // The lambda keeps nothing of call, so it can run after create has returned: it owns the
  // settings and the responder. Only trays is held by reference, and must still exist then.
  TrayIcons::find_tray_host([&trays = trays_of(call), settings = std::move(settings),
                             responder = std::move(call.responder)](bool found) mutable {
    if (!found) return responder.answer(command_failure(std::string(no_tray_host_text)));
    // Adding can still fail, and its error then becomes the answer.
    auto id = trays.add(std::move(settings));
    responder.answer(id ? CommandResult(*id) : command_failure(id.error()));
  });
}

void get(OperationCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  call.answer(trays_of(call).describe(*id));
}

void remove(OperationCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  answer_done(call, trays_of(call).remove(*id));
}

// Reads the icon's id, then the one value `read` asks for, then applies it.
template <typename Read, typename Apply>
void set(OperationCall& call, Read read, Apply apply) {
  // Arguments are answered for in order: a bad id hides a bad value, and apply runs only when both
  // were read. Unlike in set_image, the icon is not looked up before the value is read.
  const auto id = call.string("id");
  if (!check(call, id)) return;
  auto value = read(call);
  if (!check(call, value)) return;
  answer_done(call, apply(trays_of(call), *id, std::move(*value)));
}

// The icon is looked up first: no picture is read for nothing.
template <ImageReader Read, const char* Key>
void set_image(OperationCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  if (!check(call, trays_of(call).known(*id))) return;
  auto image = Read(call, Key);
  if (!check(call, image)) return;
  answer_done(call, trays_of(call).set_image(*id, std::move(*image)));
}

// Named arrays, because a string literal cannot be a template argument. These setters' keys lack
// the icon_ prefix that create's keys carry.
constexpr char path_key[] = "path";
constexpr char bytes_key[] = "bytes";
constexpr char image_key[] = "image";

void set_show_menu_on_left_click(OperationCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  const auto show = boolean(call, "show");
  if (!check(call, show)) return;
  // Tested before the value, so an unknown id fails for true as well as for false.
  if (const auto known = trays_of(call).known(*id); !known) return answer_done(call, known);
  // Tray hosts open the menu of a StatusNotifierItem icon on a left click
  // by themselves; an icon cannot ask them not to.
  if (!*show) {
    return call.answer(command_failure(
        "Sur ce bureau, un clic gauche sur une icône de zone de notification ouvre toujours son menu : " +
        std::string(call.name)));
  }
  // Asking for true needs no work, as the tray host already behaves so.
  call.answer(nullptr);
}

// Each entry is a plain function pointer, so its lambda may capture nothing; whatever it needs
// comes through the call.
constexpr Operation operations[] = {
    {"host:tray|new", create},
    {"host:tray|get", get},
    {"host:tray|remove", remove},
    {"host:tray|set_icon_path", set_image<image_from_path, path_key>},
    {"host:tray|set_icon_bytes", set_image<image_from_bytes, bytes_key>},
    {"host:tray|set_icon_image", set_image<image_from_handle, image_key>},
    {"host:tray|set_menu",
     [](OperationCall& call) {
       set(call, [](OperationCall& c) { return nullable_string(c, "menu"); },
           [](TrayIcons& trays, const std::string& id, const std::optional<std::string>& menu) {
             return trays.set_menu(id, menu);
           });
     }},
    {"host:tray|set_show_menu_on_left_click", set_show_menu_on_left_click},
    {"host:tray|set_temp_dir",
     [](OperationCall& call) {
       set(call, [](OperationCall& c) { return c.string("path"); },
           [](TrayIcons& trays, const std::string& id, const std::string& path) { return trays.set_temp_dir(id, path); });
     }},
    {"host:tray|set_title",
     [](OperationCall& call) {
       set(call, [](OperationCall& c) { return nullable_string(c, "title"); },
           [](TrayIcons& trays, const std::string& id, const std::optional<std::string>& title) {
             return trays.set_title(id, title);
           });
     }},
    {"host:tray|set_tooltip",
     [](OperationCall& call) {
       set(call, [](OperationCall& c) { return nullable_string(c, "tooltip"); },
           [](TrayIcons& trays, const std::string& id, const std::optional<std::string>& tooltip) {
             return trays.set_tooltip(id, tooltip);
           });
     }},
    {"host:tray|set_visible",
     [](OperationCall& call) {
       set(call, [](OperationCall& c) { return boolean(c, "visible"); },
           [](TrayIcons& trays, const std::string& id, bool visible) { return trays.set_visible(id, visible); });
     }},
};

}  // namespace

// The table has static storage, so the span stays valid after the return.
std::span<const Operation> tray_operations() { return operations; }

}  // namespace brindlex::host
