#pragma once
// The escape rule of quoted values in modify texts (and of string literals in expressions): inside 'single'
// or "double" quotes, "~" escapes the next character: ~' and ~" a quote, ~~ the escape character itself,
// ~t a TAB, ~n a newline, ~r a carriage return; any other character after "~" stands for itself.
#include <optional>
#include <string>
#include <string_view>

namespace pb::dw {

inline constexpr char kEscape = '~';

// The value as a quoted modify value, quotes included: quote("it's") == "'it~'s'". Every script that puts
// outside text (a title, a path, a name from the database, a font face) into a modify text goes through
// this, so that the text can never end the value early or add a statement of its own.
std::string quote(std::string_view value);

// Reads a quoted value starting at text[pos] (the opening quote). On success answers the value and sets
// pos past the closing quote; nullopt when the quote is not closed.
std::optional<std::string> unquote(std::string_view text, std::size_t& pos);

}  // namespace pb::dw

namespace pb {
using dw::quote;
}
