// Menus for the page: built, read back and changed by id, shown as the
// window's menu bar or as a pop-up. See host/menus/menu_host.hpp for what
// a choice sends to the page.
#include "host/gtk/habits/menus/menu_host.hpp"
#include "host/gtk/bridge/operations/argument_readers.hpp"
#include "menus/menu_item_spec.hpp"

namespace brindlex::host {
namespace {

using nlohmann::json;


// The pointer starts null in HostServices and is not tested here, so the menu host must be set
// before any menu operation runs.
MenuHost& menus_of(OperationCall& call) { return *call.host.menus; }

// The counterpart of check for what the menu model returns. On false the call has already been
// answered, so the caller must return without answering again. Only the error is read, so it also
// serves results that carry no value.
template <typename T>
bool check_result(OperationCall& call, const menus::Result<T>& result) {
  if (result) return true;
  call.answer(command_failure(result.error()));
  return false;
}

// An optional id: absent or null lets the host choose.
Argument<std::optional<std::string>> chosen_id(OperationCall& call) { return call.optional_string("id"); }

// An absent item fails here; a null one goes on to the parser, which judges it like any other
// value.
Argument<menus::ItemSpec> item_spec(OperationCall& call) {
  const auto member = find_argument(call.arguments, call.name, "item");
  if (!member) return std::unexpected(member.error());
  if (*member == nullptr) return std::unexpected(missing_key_text(call.name, "item"));
  return menus::parse_item_spec(**member, call.name, "item");
}

// Every argument is read and parsed before the model is touched, so a bad one creates nothing.
// Without items the list stays empty and the menu is created with no entries of the page's
// choosing.
void create(OperationCall& call) {
  const auto id = chosen_id(call);
  if (!check(call, id)) return;
  const auto items = call.optional_value("items");
  if (!check(call, items)) return;
  std::vector<menus::ItemSpec> specs;
  if (*items != nullptr) {
    // Not const, unlike the other results here, so that the parsed list can be moved out below.
    auto parsed = menus::parse_item_specs(**items, call.name, "items");
    if (!check(call, parsed)) return;
    specs = std::move(*parsed);
  }
  const auto menu = menus_of(call).model().create(*id, specs);
  if (!check_result(call, menu)) return;
  call.answer(*menu);
}

void create_default(OperationCall& call) {
  const auto id = chosen_id(call);
  if (!check(call, id)) return;
  const auto menu = menus_of(call).model().create_default(*id);
  if (!check_result(call, menu)) return;
  call.answer(*menu);
}

// An unknown id is an answer here, null, where items reports it as a failure: the page can use
// this call to ask whether a menu exists.
void get(OperationCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  const auto& model = menus_of(call).model();
  const auto menu = model.find_menu(*id);
  call.answer(menu ? model.describe(**menu) : json());
}

void items(OperationCall& call) {
  const auto id = call.string("menu");
  if (!check(call, id)) return;
  const auto& model = menus_of(call).model();
  const auto menu = model.find_menu(*id);
  if (!check_result(call, menu)) return;
  call.answer(model.describe_entries(**menu));
}

// Appends (no position), prepends (0) or inserts.
void add_at(OperationCall& call, std::optional<long long> position) {
  const auto menu = call.string("menu");
  if (!check(call, menu)) return;
  const auto spec = item_spec(call);
  if (!check(call, spec)) return;
  const auto id = menus_of(call).model().insert(*menu, position, *spec);
  if (!check_result(call, id)) return;
  // Reached only once the model has taken the entry. The views are rebuilt from the changed model
  // before the page gets the new entry's id.
  menus_of(call).views().rebuild_all();
  call.answer(*id);
}

void append(OperationCall& call) { add_at(call, std::nullopt); }
void prepend(OperationCall& call) { add_at(call, 0); }

// The position is only read as a whole number here; how it fits the menu's length is left to the
// model. Position 0 does the same as prepend.
void insert(OperationCall& call) {
  const auto position = integer(call, "position");
  if (!check(call, position)) return;
  add_at(call, *position);
}

void remove(OperationCall& call) {
  const auto menu = call.string("menu");
  if (!check(call, menu)) return;
  const auto item = call.string("item");
  if (!check(call, item)) return;
  if (!check_result(call, menus_of(call).model().remove(*menu, *item))) return;
  menus_of(call).views().rebuild_all();
  call.answer(nullptr);
}

// Answers with what the model gives back for the entry taken out, since the caller named it only
// by position; remove, whose caller already has the id, answers null.
void remove_at(OperationCall& call) {
  const auto menu = call.string("menu");
  if (!check(call, menu)) return;
  const auto position = integer(call, "position");
  if (!check(call, position)) return;
  const auto removed = menus_of(call).model().remove_at(*menu, *position);
  if (!check_result(call, removed)) return;
  menus_of(call).views().rebuild_all();
  call.answer(*removed);
}

// A coordinate of the page, within what a window can have.
Argument<double> coordinate(OperationCall& call, std::string_view key) {
  const auto value = call.number(key);
  if (!value) return value;
  constexpr double limit = 1 << 20;
  // Written as a negated range so that NaN, which fails every comparison, is refused too. The
  // limit is 1048576 either way, and both ends are allowed.
  if (!(*value >= -limit && *value <= limit)) {
    return std::unexpected("Position hors de la fenêtre : " + std::string(key) + " = " + json(*value).dump());
  }
  return value;
}

void popup(OperationCall& call) {
  const auto menu = call.string("menu");
  if (!check(call, menu)) return;
  // These two reads only find out whether a coordinate was given; the values are read again below,
  // as numbers.
  const auto x = call.optional_value("x");
  if (!check(call, x)) return;
  const auto y = call.optional_value("y");
  if (!check(call, y)) return;
  std::optional<std::pair<double, double>> at;
  // Both or neither.
  if (*x != nullptr || *y != nullptr) {
    // With either one present both are required: x = 10 without y fails on y, and no menu is
    // shown. With neither, `at` stays empty and the menu host chooses the place.
    const auto left = coordinate(call, "x");
    if (!check(call, left)) return;
    const auto top = coordinate(call, "y");
    if (!check(call, top)) return;
    at.emplace(*left, *top);
  }
  // The responder goes to the menu host, which answers in this function's stead. The call must not
  // be answered here after the move.
  menus_of(call).popup(*menu, at, std::move(call.responder));
}

// Reads one entry property.
template <typename T>
void answer_read(OperationCall& call, menus::Result<T> (menus::MenuModel::*read)(std::string_view) const) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  // `read` points to a const member of the model, so one function serves text, is_enabled and
  // is_checked, and reading cannot change the entry.
  const auto value = (menus_of(call).model().*read)(*id);
  if (!check_result(call, value)) return;
  call.answer(*value);
}

// Applies one change to an entry and shows it wherever the entry is shown.
void changed(OperationCall& call, const std::string& id, const menus::Result<void>& result) {
  // The model was already changed, or had refused, when the caller computed `result`. A refusal is
  // answered and no view is touched.
  if (!check_result(call, result)) return;
  menus_of(call).views().refresh_all(id);
  call.answer(nullptr);
}

void set_text(OperationCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  const auto text = call.string("text");
  if (!check(call, text)) return;
  changed(call, *id, menus_of(call).model().set_text(*id, *text));
}

void set_enabled(OperationCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  const auto enabled = boolean(call, "enabled");
  if (!check(call, enabled)) return;
  changed(call, *id, menus_of(call).model().set_enabled(*id, *enabled));
}

void set_checked(OperationCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  const auto checked = boolean(call, "checked");
  if (!check(call, checked)) return;
  changed(call, *id, menus_of(call).model().set_checked(*id, *checked));
}

// The key must be present; null reaches the model as an empty optional, meaning no accelerator.
void set_accelerator(OperationCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  const auto accelerator = nullable_string(call, "accelerator");
  if (!check(call, accelerator)) return;
  changed(call, *id, menus_of(call).model().set_accelerator(*id, *accelerator));
}

// The result is a copy of the pixels, so the icon does not depend on the image handle afterwards.
std::shared_ptr<const menus::MenuIcon> menu_icon(GdkPixbuf* image) {
  // Scaled to the menu's size, keeping its proportions, as straight RGBA.
  const int width = gdk_pixbuf_get_width(image), height = gdk_pixbuf_get_height(image);
  // The longer side becomes menu_icon_size, and smaller images are enlarged. Were that size 16, a
  // 64 by 32 image would get a scale of 0.25 and become 16 by 8.
  const double scale = static_cast<double>(menu_icon_size) / std::max(width, height);
  // Adding 0.5 rounds to the nearest pixel. A very flat image could round to 0, which is no valid
  // size for scaling, so each side is at least 1: at size 16, 200 by 2 gives 16 by 1.
  const int w = std::max(1, static_cast<int>(width * scale + 0.5)), h = std::max(1, static_cast<int>(height * scale + 0.5));
  const auto scaled = adopt(gdk_pixbuf_scale_simple(image, w, h, GDK_INTERP_BILINEAR));
  // Both branches yield a reference of their own: retain adds one to the scaled image, adopt takes
  // over the new one. FALSE means that no colour is turned transparent, so the added alpha is
  // fully opaque.
  const auto rgba = gdk_pixbuf_get_has_alpha(scaled.get()) ? retain(scaled.get())
                                                            : adopt(gdk_pixbuf_add_alpha(scaled.get(), FALSE, 0, 0, 0));
  auto icon = std::make_shared<menus::MenuIcon>(menus::MenuIcon{w, h, {}});
  const int stride = gdk_pixbuf_get_rowstride(rgba.get());
  const guchar* pixels = gdk_pixbuf_read_pixels(rgba.get());
  icon->rgba.reserve(static_cast<std::size_t>(w * h * 4));
  for (int y = 0; y < h; ++y) {
    const guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    // A pixbuf row may end in padding, so rows start `stride` bytes apart but only w * 4 bytes are
    // copied. The icon's rows then follow one another without gaps, w * h * 4 bytes in all.
    icon->rgba.insert(icon->rgba.end(), row, row + w * 4);
  }
  return icon;
}

void set_icon(OperationCall& call) {
  const auto id = call.string("id");
  if (!check(call, id)) return;
  const auto member = find_argument(call.arguments, call.name, "icon");
  if (!check(call, member)) return;
  // A missing key is a failure, whereas null below leaves `icon` empty and so takes the entry's
  // icon away.
  if (*member == nullptr) return call.answer(command_failure(missing_key_text(call.name, "icon")));
  std::shared_ptr<const menus::MenuIcon> icon;
  if (!(*member)->is_null()) {
    const auto image = image_handle(call, "icon");
    if (!check(call, image)) return;
    icon = menu_icon(*image);
  }
  if (!check_result(call, menus_of(call).model().set_icon(*id, std::move(icon)))) return;
  // The other entries of its menu may gain or lose the room for an icon.
  menus_of(call).views().rebuild_all();
  call.answer(nullptr);
}

// Null is passed on as an empty optional, for no window menu; leaving the key out is a failure.
void set_as_window_menu(OperationCall& call) {
  const auto menu = nullable_string(call, "menu");
  if (!check(call, menu)) return;
  if (!check_result(call, menus_of(call).set_window_menu(*menu))) return;
  call.answer(nullptr);
}

// A bar across the top of the screen, with an application menu and
// system-kept help and window menus, is not how this desktop works.
void no_such_desktop_menu(OperationCall& call) {
  call.answer(command_failure("Opération sans équivalent sur ce bureau : " + std::string(call.name)));
}

// Each name the page calls, with its function. The lambdas capture nothing, so they convert to the
// plain function pointer that Operation holds.
constexpr Operation operations[] = {
    {"host:menu|new", create},
    {"host:menu|create_default", create_default},
    {"host:menu|get", get},
    {"host:menu|items", items},
    {"host:menu|append", append},
    {"host:menu|prepend", prepend},
    {"host:menu|insert", insert},
    {"host:menu|remove", remove},
    {"host:menu|remove_at", remove_at},
    {"host:menu|popup", popup},
    {"host:menu|text", [](OperationCall& call) { answer_read(call, &menus::MenuModel::text); }},
    {"host:menu|set_text", set_text},
    {"host:menu|is_enabled", [](OperationCall& call) { answer_read(call, &menus::MenuModel::is_enabled); }},
    {"host:menu|set_enabled", set_enabled},
    {"host:menu|is_checked", [](OperationCall& call) { answer_read(call, &menus::MenuModel::is_checked); }},
    {"host:menu|set_checked", set_checked},
    {"host:menu|set_icon", set_icon},
    {"host:menu|set_accelerator", set_accelerator},
    {"host:menu|set_as_app_menu", no_such_desktop_menu},
    {"host:menu|set_as_window_menu", set_as_window_menu},
    {"host:menu|set_as_help_menu", no_such_desktop_menu},
    {"host:menu|set_as_windows_menu", no_such_desktop_menu},
};

}  // namespace

// The span refers to the static table above, so it stays valid as long as the program runs.
std::span<const Operation> menu_operations() { return operations; }

}  // namespace brindlex::host
