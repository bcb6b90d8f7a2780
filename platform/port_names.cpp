/*
 * Builds a table of port names from configuration text and looks names up in it.
 * from_environment() passes the file's text and then the variable's to add_entries(), and set()
 * stores each pair under its normalized name, so a later entry replaces an earlier one. resolve()
 * normalizes the same way, then tries the entries, a literal path and the built-in names, in that
 * order. A file left unread stops it before the built-in names.
 */
#include "platform/port_names.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/files/regular_file.h"

namespace platform {
namespace {

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The parts of text between the separators.
std::vector<std::string_view> split(std::string_view text, char separator) {
    // The parts are views into `text`, so they hold only while its bytes live. Empty parts are
    // kept: "a;;b" gives three.
    std::vector<std::string_view> parts;
    for (std::size_t pos = 0;;) {
        const std::size_t end = text.find(separator, pos);
        parts.push_back(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        if (end == std::string_view::npos) return parts;
        pos = end + 1;
    }
}

// n of "<prefix>n" for 1 <= n <= max, written without leading zeros.
std::optional<int> numbered(std::string_view key, std::string_view prefix, int max) {
    // A key equal to the prefix fails here, so `digits` below has at least one character for
    // front().
    if (key.size() <= prefix.size() || key.substr(0, prefix.size()) != prefix) return std::nullopt;
    const std::string_view digits = key.substr(prefix.size());
    // Three digits keep n under 1000, so the sum below cannot overflow.
    if (digits.size() > 3 || digits.front() == '0') return std::nullopt;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > max) return std::nullopt;
    return n;
}

}  // namespace

std::string PortTable::normalize(std::string_view name) {
    if (name.substr(0, 4) == "\\\\.\\") name.remove_prefix(4);
    std::string key(name);
    for (char& c : key) {
        // Changes ASCII letters alone, so the key does not depend on the locale.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

void PortTable::set(std::string_view name, std::string path) {
    entries_[normalize(name)] = std::move(path);
}

void PortTable::add_entries(std::string_view text) {
    // A comment runs to the end of its line, over any ';' in it.
    for (const std::string_view line : split(text, '\n')) {
        const std::string_view code = line.substr(0, line.find('#'));
        for (const std::string_view entry : split(code, ';')) {
            // Splits at the first '=', so a path may itself contain that sign.
            const auto eq = entry.find('=');
            if (eq == std::string_view::npos) continue;
            const std::string_view name = trim(entry.substr(0, eq));
            const std::string_view path = trim(entry.substr(eq + 1));
            if (!name.empty() && !path.empty()) set(name, std::string(path));
        }
    }
}

PortTable PortTable::from_environment() {
    PortTable table;
    const char* named = std::getenv("PRINTING_PORTS_FILE");
    // A variable set to an empty text gives an empty name, which skips the file altogether.
    const std::string file = named != nullptr ? named : "/etc/printing/ports";
    struct stat st {};
    // The default file is optional; one that is named must be there.
    const bool optional_and_absent = named == nullptr && ::stat(file.c_str(), &st) != 0 && errno == ENOENT;
    if (!file.empty() && !optional_and_absent) {
        const FileContents text = read_regular_file(file, kMaxFileSize);
        if (text.ok())
            table.add_entries(text.bytes);
        else
            table.unread_file_ = "port names not read from " + text.reason;
    }
    if (const char* e = std::getenv("PRINTING_PORTS"); e != nullptr) table.add_entries(e);
    return table;
}

Result<std::string> PortTable::resolve(std::string_view name) const {
    const std::string key = normalize(name);
    if (const auto it = entries_.find(key); it != entries_.end()) return it->second;
    if (!name.empty() && name.front() == '/') return std::string(name);
    // The file that was not read may have given this name another device: a built-in name would then
    // send the bytes to a device nobody chose.
    if (!unread_file_.empty()) return Status::fail(Errc::refused, unread_file_);
    // Runs the whole lookup again, so a configured LPT1 moves PRN with it.
    if (key == "PRN") return resolve("LPT1");
    // Names count from 1 and devices from 0: COM3 gives n = 3 and /dev/ttyS2.
    if (const auto n = numbered(key, "COM", 256)) return "/dev/ttyS" + std::to_string(*n - 1);
    if (const auto n = numbered(key, "LPT", 9)) return "/dev/parport" + std::to_string(*n - 1);
    return Status::fail(Errc::not_found, "no port named \"" + std::string(name) + "\"");
}

}  // namespace platform
