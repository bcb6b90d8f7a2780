/*
 * Looks up one value by reading the whole file into memory and walking it line by line, keeping
 * just a flag for whether the wanted section has begun. Lines and names are views into that text,
 * and the value is copied into a string before the text goes away. Every failure, from an
 * unreadable file to an absent key, comes out as nullopt, which ini_read_string() turns into the
 * default.
 */
#include "platform/ini.h"

#include "platform/files/regular_file.h"

namespace platform {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// Takes off one matching pair, so blanks inside it survive the earlier trim; a lone quote
// character, shorter than two, stays as it is.
std::string_view unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// An INI file is a few lines: a bigger one, or anything but a regular file (a FIFO, a device), is no INI
// file and is not read at all.
constexpr std::size_t kIniFileMax = 1 << 20;

}  // namespace

std::optional<std::string> ini_read(const std::filesystem::path& file, std::string_view section,
                                    std::string_view key) {
  const FileContents text = read_regular_file(file.string(), kIniFileMax);
  if (!text.ok()) return std::nullopt;

  std::string_view rest = text.bytes;
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  section = trim(section);
  key = trim(key);

  bool inside = false;
  while (!rest.empty()) {
    const std::size_t eol = rest.find('\n');
    // Without a final LF, eol is npos and substr() takes all that is left, so the last line counts
    // too.
    std::string_view line = trim(rest.substr(0, eol));
    rest = eol == std::string_view::npos ? std::string_view{} : rest.substr(eol + 1);

    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      // A header with no ']' is skipped and does not end the current section.
      if (close == std::string_view::npos) continue;
      if (inside) return std::nullopt;  // only the first section of that name is searched
      inside = equal_ignoring_case(trim(line.substr(1, close - 1)), section);
      continue;
    }
    if (!inside) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    if (equal_ignoring_case(trim(line.substr(0, eq)), key)) return std::string(unquote(trim(line.substr(eq + 1))));
  }
  return std::nullopt;
}

std::string ini_read_string(const std::filesystem::path& file, std::string_view section, std::string_view key,
                            std::string_view default_value) {
  if (auto value = ini_read(file, section, key)) return std::move(*value);
  return std::string(default_value);
}

}  // namespace platform
