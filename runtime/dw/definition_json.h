#pragma once
// Private: definitions as JSON trees, and JSON text read with its nesting bounded; shared by the definition
// files and the full state.
#include <nlohmann/json.hpp>
#include <string_view>

#include "runtime/dw/definition.h"

namespace pb::dw {

using Json = nlohmann::ordered_json;

// The deepest JSON text the engine reads. A definition needs about five levels, a full state a few more per
// nested report; the code that walks a tree recurses, so deeper texts are refused before they are parsed.
constexpr int kMaxJsonDepth = 64;

// Parses JSON text; DefinitionError, its text starting with `what`, when it is malformed or nested deeper
// than kMaxJsonDepth.
Json parse_json(std::string_view text, std::string_view what);

// parse_definition and to_json on trees: the strings of a tree may hold any bytes.
Definition definition_from_json(const Json& j, std::string_view name);
Json definition_json(const Definition& d);

}  // namespace pb::dw
