// Path arithmetic and the user's well-known folders.
#include <glib.h>

#include <filesystem>
#include <map>

#include "base/identity.hpp"
#include "host/gtk/operations/operation_call.hpp"

namespace brindlex::host {
namespace {

namespace fs = std::filesystem;

// Empty both for an unknown name and for a user folder the desktop has not set; resolve_directory
// reports the two alike.
std::optional<std::string> well_known_directory(std::string_view name) {
  const std::string id(app_identifier);
  const auto special = [](GUserDirectory dir) -> std::optional<std::string> {
    const char* path = g_get_user_special_dir(dir);
    // GLib returns null for a folder that is not configured, and a string cannot be built from
    // null.
    return path ? std::optional<std::string>(path) : std::nullopt;
  };
  const auto app_folder = [&](const char* base) { return (fs::path(base) / id).string(); };

  if (name == "home") return g_get_home_dir();
  if (name == "cache") return g_get_user_cache_dir();
  if (name == "config") return g_get_user_config_dir();
  if (name == "data" || name == "local_data") return g_get_user_data_dir();
  if (name == "runtime") return g_get_user_runtime_dir();
  if (name == "temp") return g_get_tmp_dir();
  if (name == "desktop") return special(G_USER_DIRECTORY_DESKTOP);
  if (name == "document") return special(G_USER_DIRECTORY_DOCUMENTS);
  if (name == "download") return special(G_USER_DIRECTORY_DOWNLOAD);
  if (name == "audio") return special(G_USER_DIRECTORY_MUSIC);
  if (name == "picture") return special(G_USER_DIRECTORY_PICTURES);
  if (name == "video") return special(G_USER_DIRECTORY_VIDEOS);
  if (name == "public") return special(G_USER_DIRECTORY_PUBLIC_SHARE);
  if (name == "template") return special(G_USER_DIRECTORY_TEMPLATES);
  if (name == "app_config") return app_folder(g_get_user_config_dir());
  if (name == "app_data" || name == "app_local_data") return app_folder(g_get_user_data_dir());
  if (name == "app_cache") return app_folder(g_get_user_cache_dir());
  if (name == "app_log") return (fs::path(g_get_user_state_dir()) / id / "logs").string();
  return std::nullopt;
}

Argument<std::vector<std::string>> string_list(const OperationCall& call, std::string_view key) {
  const auto member = find_argument(call.arguments, call.name, key);
  if (!member) return std::unexpected(member.error());
  if (*member == nullptr) return std::unexpected(missing_key_text(call.name, key));
  const auto& value = **member;
  // is_array must come first: iterating an object visits its values, so one holding only strings
  // would pass. An empty array passes and gives an empty list.
  if (!value.is_array() || !std::ranges::all_of(value, &nlohmann::json::is_string)) {
    return std::unexpected(type_mismatch_text(call.name, key, value, "an array of strings"));
  }
  return value.get<std::vector<std::string>>();
}

void resolve_directory(OperationCall& call) {
  const auto directory = call.string("directory");
  if (!check(call, directory)) return;
  const auto path = call.optional_string("path");
  if (!check(call, path)) return;
  const auto base = well_known_directory(*directory);
  if (!base) return call.answer(command_failure("Dossier inconnu : " + *directory));
  // Normalised only when a path is given: "a/../b" under "/home/u" answers "/home/u/b". Otherwise
  // the folder's text goes back unchanged.
  call.answer(path->has_value() ? (fs::path(*base) / **path).lexically_normal().string() : *base);
}

void join_paths(OperationCall& call, bool absolute) {
  const auto paths = string_list(call, "paths");
  if (!check(call, paths)) return;
  // Relative parts land under the current folder for resolve, and stay relative for join.
  fs::path joined = absolute ? fs::current_path() : fs::path();
  // An absolute part discards what came before it: "a", "/b", "c" give "/b/c".
  for (const std::string& part : *paths) joined /= part;
  std::string text = joined.lexically_normal().string();
  // Normalising can leave a closing slash, as "a/b/.." gives "a/"; it is cut, but the size test
  // spares a lone "/".
  if (text.size() > 1 && text.ends_with('/')) text.pop_back();
  // With join, an empty list leaves no text and answers ".".
  call.answer(text.empty() ? "." : text);
}

// Shared start of the operations that need only a path. The transform returns a full
// CommandResult, so it can also refuse, as extname does.
template <typename Transform>
void with_path(OperationCall& call, Transform transform) {
  const auto path = call.string("path");
  if (!check(call, path)) return;
  call.answer(transform(fs::path(*path)));
}

void basename(OperationCall& call) {
  const auto path = call.string("path");
  if (!check(call, path)) return;
  const auto ext = call.optional_string("ext");
  if (!check(call, ext)) return;
  fs::path p(*path);
  // A closing slash leaves no file name, so "/a/b/" is first cut to "/a/b" and answers "b".
  if (!p.has_filename()) p = p.parent_path();
  std::string name = p.filename().string();
  // The suffix is matched as plain text, dot included: "a.txt" less ".txt" is "a", less "txt" is
  // "a.". A name equal to the suffix stays whole.
  if (ext->has_value() && name.ends_with(**ext) && name != **ext) name.resize(name.size() - (*ext)->size());
  call.answer(name);
}

void extname(OperationCall& call) {
  with_path(call, [](const fs::path& p) -> CommandResult {
    // Holds the dot, which substr drops: "a.tar.gz" answers "gz". A leading dot alone starts no
    // extension, so ".profile" is a failure, while "a." answers an empty string.
    const std::string ext = p.extension().string();
    if (ext.empty()) return command_failure("Pas d'extension : " + p.string());
    return ext.substr(1);
  });
}

constexpr Operation operations[] = {
    {"host:path|resolve_directory", resolve_directory},
    {"host:path|resolve", [](OperationCall& call) { join_paths(call, true); }},
    {"host:path|join", [](OperationCall& call) { join_paths(call, false); }},
    {"host:path|normalize",
     [](OperationCall& call) {
       with_path(call, [](const fs::path& p) -> CommandResult {
         const std::string text = p.lexically_normal().string();
         // Only empty input normalises to nothing; "a/.." already gives ".". A closing slash is
         // kept here, unlike in join.
         return text.empty() ? "." : text;
       });
     }},
    {"host:path|dirname",
     [](OperationCall& call) {
       with_path(call, [](const fs::path& p) -> CommandResult {
         const std::string parent = p.parent_path().string();
         // A bare name such as "a.txt" has an empty parent, which stands for the current folder.
         return parent.empty() ? "." : parent;
       });
     }},
    {"host:path|basename", basename},
    {"host:path|extname", extname},
    {"host:path|is_absolute",
     [](OperationCall& call) { with_path(call, [](const fs::path& p) -> CommandResult { return p.is_absolute(); }); }},
};

}  // namespace

std::span<const Operation> path_operations() { return operations; }

}  // namespace brindlex::host
