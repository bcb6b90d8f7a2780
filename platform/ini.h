// Reading one value from an INI file, with the rules of GetPrivateProfileString.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value of `key` in `section`, or nullopt when the file cannot be read or the
// section or key is not there. Only a regular file of at most 1 MB is read: a FIFO, a
// device or a bigger file is one that cannot be read (and never holds the caller).
//
// The rules the callers rely on:
// - section and key names compare without regard to ASCII letter case, with blanks
//   around them ignored ("[ printer ]", " PORT = x");
// - a line ends at LF; a CR before it is dropped, so files written on Windows read
//   the same;
// - the value is trimmed of blanks and TABs on both sides, and one pair of matching
//   quotes (' or ") around the whole value is removed;
// - the first section of that name is searched, and in it the first such key; later
//   duplicates are ignored;
// - lines whose first non-blank character is ';' are comments; any other line without
//   '=' that is no section header is ignored; a UTF-8 byte-order mark at the very start
//   is skipped.
// Bytes other than ASCII pass through unchanged (GBK values stay GBK).
std::optional<std::string> ini_read(const std::filesystem::path& file, std::string_view section,
                                    std::string_view key);

// GetPrivateProfileString's shape: the value, or `default_value` when there is none.
// An empty result (size 0) is what the callers treat as "nothing read".
std::string ini_read_string(const std::filesystem::path& file, std::string_view section, std::string_view key,
                            std::string_view default_value = {});

}  // namespace platform
