/*
 * Wraps the folder listing as the page's JSON: starting from array() means no match answers []
 * rather than null, and a failure names the path.
 */
#include "commands/folders.hpp"

namespace brindlex {

CommandResult list_dir(const std::string& path, const std::string& ext) {
  auto names = list_files_with_suffix(path, ext);
  if (!names) return command_failure("Lecture du dossier " + path + " impossible : " + names.error());
  nlohmann::json result = nlohmann::json::array();
  auto& array = result.get_ref<nlohmann::json::array_t&>();
  array.reserve(names->size());
  for (auto& name : *names) array.emplace_back(std::move(name));
  return result;
}

}  // namespace brindlex
