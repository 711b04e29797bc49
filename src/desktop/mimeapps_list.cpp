#include "desktop/mimeapps_list.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace brindlex {
namespace {

constexpr std::string_view default_group = "Default Applications";
constexpr std::string_view added_group = "Added Associations";
constexpr std::string_view removed_group = "Removed Associations";

// '\r' included: in a file with CRLF breaks it ends every line. Before a
// line, GLib's reader also passes over a form feed.
constexpr std::string_view trailing_blanks = " \t\r";
constexpr std::string_view leading_blanks = " \t\r\f";

std::string_view trimmed(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(leading_blanks);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(trailing_blanks) - begin + 1);
}

bool is_blank_or_comment(std::string_view line) {
  const std::string_view text = trimmed(line);
  return text.empty() || text.starts_with('#');
}

// The name of the group a header line opens; nullopt for any other line.
std::optional<std::string_view> group_name(std::string_view line) {
  const std::string_view text = trimmed(line);
  if (!text.starts_with('[') || text.find(']') != text.size() - 1) return std::nullopt;
  return text.substr(1, text.size() - 2);
}

// The key of a "key=value" line; nullopt for any other line.
std::optional<std::string_view> key_of(std::string_view line) {
  if (is_blank_or_comment(line) || group_name(line)) return std::nullopt;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return trimmed(line.substr(0, equals));
}

// The desktop entries a "type=a.desktop;b.desktop;" line names, in order.
std::vector<std::string> entries_of(std::string_view line) {
  std::vector<std::string> entries;
  std::string_view rest = line.substr(line.find('=') + 1);
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view entry = trimmed(rest.substr(0, semicolon));
    if (!entry.empty()) entries.emplace_back(entry);
    rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
  }
  return entries;
}

using Lines = std::vector<std::string>;  // each without its '\n'

struct Group {
  std::string name;
  Lines lines;  // the header first

  // Where a new setting goes: after the last one, before the blank lines
  // and comments that lead to the next group.
  std::size_t end_of_settings() const {
    std::size_t end = lines.size();
    while (end > 1 && is_blank_or_comment(lines[end - 1])) --end;
    return end;
  }

  std::optional<std::size_t> find_key(std::string_view key) const {
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (key_of(lines[i]) == key) return i;
    }
    return std::nullopt;
  }

  // Of lines with the same key, the last one is the one readers use.
  void drop_repeated_keys() {
    std::set<std::string, std::less<>> seen;
    Lines kept;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
      const auto key = key_of(*line);
      if (key && !seen.emplace(*key).second) continue;
      kept.push_back(std::move(*line));
    }
    std::reverse(kept.begin(), kept.end());
    lines = std::move(kept);
  }
};

class ListText {
 public:
  explicit ListText(std::string_view text) {
    // The first line says how the file breaks its lines.
    if (text.substr(0, text.find('\n')).ends_with('\r')) m_line_end = "\r";

    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      add_line(std::string(text.substr(start, end - start)));
      start = end + 1;
    }
    // The last line gets a break like the others.
    if (!text.empty() && !text.ends_with('\n') && !text.ends_with('\r')) last_lines().back() += m_line_end;
    merge_repeated_groups();
    for (Group& group : m_groups) group.drop_repeated_keys();
  }

  Group* find(std::string_view name) {
    const auto group = std::ranges::find(m_groups, name, &Group::name);
    return group == m_groups.end() ? nullptr : &*group;
  }

  // The group, added at the end of the file, after a blank line, when
  // missing.
  Group& get(std::string_view name) {
    if (Group* group = find(name)) return *group;
    if (!m_preamble.empty() || !m_groups.empty()) {
      Lines& last = last_lines();
      if (!trimmed(last.back()).empty()) last.push_back(m_line_end);
    }
    m_groups.push_back({std::string(name), {line("[" + std::string(name) + "]")}});
    return m_groups.back();
  }

  // A new line, with the file's line break.
  std::string line(std::string text) const { return text + m_line_end; }

  std::string text() const {
    std::string text;
    const auto append = [&](const Lines& lines) {
      for (const std::string& line : lines) {
        text += line;
        text += '\n';
      }
    };
    append(m_preamble);
    for (const Group& group : m_groups) append(group.lines);
    return text;
  }

 private:
  void add_line(std::string line) {
    if (const auto name = group_name(line)) {
      m_groups.push_back({std::string(*name), {std::move(line)}});
    } else {
      last_lines().push_back(std::move(line));
    }
  }

  Lines& last_lines() { return m_groups.empty() ? m_preamble : m_groups.back().lines; }

  // A later group's settings join the first group of that name; the blank
  // lines and comments after them lead to the next group and stay put.
  void merge_repeated_groups() {
    for (std::size_t i = 0; i < m_groups.size();) {
      const auto first = std::ranges::find(m_groups.begin(), m_groups.begin() + static_cast<std::ptrdiff_t>(i),
                                           m_groups[i].name, &Group::name);
      if (first == m_groups.begin() + static_cast<std::ptrdiff_t>(i)) {
        ++i;
        continue;
      }
      const auto settings_length = static_cast<std::ptrdiff_t>(m_groups[i].end_of_settings());
      Lines later = std::move(m_groups[i].lines);
      const auto settings_end = later.begin() + settings_length;
      first->lines.insert(first->lines.begin() + static_cast<std::ptrdiff_t>(first->end_of_settings()),
                          std::make_move_iterator(later.begin() + 1), std::make_move_iterator(settings_end));
      Lines& before = i == 0 ? m_preamble : m_groups[i - 1].lines;
      before.insert(before.end(), std::make_move_iterator(settings_end), std::make_move_iterator(later.end()));
      m_groups.erase(m_groups.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  Lines m_preamble;  // what comes before the first group
  std::vector<Group> m_groups;
  std::string m_line_end;  // "\r" when the file breaks its lines with CRLF
};

std::string list_line(std::string_view type, const std::vector<std::string>& entries) {
  std::string line(type);
  line += '=';
  for (const std::string& entry : entries) {
    line += entry;
    line += ';';
  }
  return line;
}

void put_first(ListText& list, std::string_view group_name, std::string_view type, std::string_view entry) {
  Group& group = list.get(group_name);
  std::vector<std::string> entries{std::string(entry)};
  const auto existing = group.find_key(type);
  if (existing) {
    for (std::string& other : entries_of(group.lines[*existing])) {
      if (std::ranges::find(entries, other) == entries.end()) entries.push_back(std::move(other));
    }
  }
  std::string line = list.line(list_line(type, entries));
  if (existing) {
    group.lines[*existing] = std::move(line);
  } else {
    group.lines.insert(group.lines.begin() + static_cast<std::ptrdiff_t>(group.end_of_settings()), std::move(line));
  }
}

void take_out(ListText& list, std::string_view group_name, std::string_view type, std::string_view entry) {
  Group* group = list.find(group_name);
  if (group == nullptr) return;
  const auto existing = group->find_key(type);
  if (!existing) return;
  std::vector<std::string> entries = entries_of(group->lines[*existing]);
  if (std::erase(entries, entry) == 0) return;
  const auto at = group->lines.begin() + static_cast<std::ptrdiff_t>(*existing);
  if (entries.empty()) {
    group->lines.erase(at);
  } else {
    *at = list.line(list_line(type, entries));
  }
}

}  // namespace

std::string make_default_in_mimeapps_list(std::string_view list, std::string_view entry,
                                          std::span<const std::string_view> types) {
  ListText text(list);
  for (const std::string_view type : types) {
    put_first(text, default_group, type, entry);
    put_first(text, added_group, type, entry);
    take_out(text, removed_group, type, entry);
  }
  return text.text();
}

}  // namespace brindlex
