#pragma once
// Text widths in the faces a word processor puts in place of a face it does not have, read from the font
// files themselves (fontconfig finds them, FreeType reads their advances).
#include <optional>
#include <string>

namespace printer::testing {

// The widest line of `text` (UTF-8) in that face at `points`, in twips; nullopt when the face lacks one of
// its characters (or is not installed: the caller names the faces the machine must have).
std::optional<long> text_width(const std::string& family, bool bold, const std::string& text, double points);

// Whether fontconfig has a face of that family name (not one it would put in its place).
bool face_installed(const std::string& family, bool bold);

}  // namespace printer::testing
