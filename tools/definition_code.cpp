// Writes DataWindow object files as C++ that builds their definitions, run by the build for the library's
// own objects: a window's first opening then finds its definitions built instead of parsing them. The
// code holds each file's bytes too, and a definition is built only for a file that has exactly those bytes
// (pb::dw::build_in); any other file is parsed as always.
//
//   definition_code <output.cpp> <object.json>...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "runtime/dw/definition.h"

namespace {

using pb::dw::Definition;
using pb::dw::PropertyMap;

// A C++ string literal of any bytes: printable ASCII as it is, every other byte in octal.
std::string literal(std::string_view bytes) {
  std::string out = "\"";
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c >= 0x20 && c < 0x7f && c != '?') {  // '?' apart: no trigraph can form
      out += ch;
    } else {
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
    }
  }
  return out + "\"";
}

// A std::string of any bytes, embedded NULs included.
std::string string_expr(std::string_view bytes) {
  return "std::string(" + literal(bytes) + ", " + std::to_string(bytes.size()) + ")";
}

std::string view_expr(std::string_view bytes) {
  return "std::string_view(" + literal(bytes) + ", " + std::to_string(bytes.size()) + ")";
}

// Statements that fill the map `target` with `props`, each key and value made once, in the map's order.
std::string fill_map(const std::string& target, const PropertyMap& props, const std::string& indent) {
  std::string out;
  for (const auto& [k, v] : props) out += indent + "put(" + target + ", " + view_expr(k) + ", " + view_expr(v) + ");\n";
  return out;
}

std::string strings_expr(const std::vector<std::string>& list) {
  std::string out = "std::vector<std::string>{";
  for (const auto& s : list) out += string_expr(s) + ", ";
  return out + "}";
}

// The function that builds `d`, member by member.
std::string builder(const Definition& d, const std::string& function) {
  std::ostringstream out;
  out << "Definition " << function << "() {\n  Definition d;\n";
  out << "  d.name = " << string_expr(d.name) << ";\n";
  out << fill_map("d.props", d.props, "  ");
  for (const auto& b : d.bands) {
    out << "  {\n    BandDef& b = d.bands.emplace_back();\n";
    out << "    b.name = " << string_expr(b.name) << ";\n";
    out << fill_map("b.props", b.props, "    ") << "  }\n";
  }
  for (const auto& g : d.groups) {
    out << "  {\n    GroupDef& g = d.groups.emplace_back();\n";
    out << "    g.by = " << strings_expr(g.by) << ";\n";
    out << "    g.newpage = " << (g.newpage ? "true" : "false") << ";\n  }\n";
  }
  for (const auto& c : d.columns) {
    out << "  {\n    ColumnDef& c = d.columns.emplace_back();\n";
    out << "    c.name = " << string_expr(c.name) << ";\n";
    out << "    c.type = " << string_expr(c.type) << ";\n";
    out << "    c.dbname = " << string_expr(c.dbname) << ";\n";
    out << "    c.key = " << (c.key ? "true" : "false") << ";\n";
    out << "    c.update = " << (c.update ? "true" : "false") << ";\n";
    if (c.initial) out << "    c.initial = " << string_expr(*c.initial) << ";\n";
    out << "  }\n";
  }
  for (const auto& o : d.objects) {
    out << "  {\n    ObjectDef& o = d.objects.emplace_back();\n";
    out << "    o.name = " << string_expr(o.name) << ";\n";
    out << "    o.type = " << string_expr(o.type) << ";\n";
    out << "    o.band = " << string_expr(o.band) << ";\n";
    out << fill_map("o.props", o.props, "    ") << "  }\n";
  }
  if (d.table) {
    const pb::dw::TableDef& t = *d.table;
    out << "  {\n    TableDef& t = d.table.emplace();\n";
    out << "    t.name = " << string_expr(t.name) << ";\n";
    for (const auto& a : t.arguments)
      out << "    t.arguments.push_back(TableArgument{" << string_expr(a.name) << ", " << string_expr(a.type) << "});\n";
    for (const auto& [column, argument] : t.where)
      out << "    t.where.emplace_back(" << string_expr(column) << ", " << string_expr(argument) << ");\n";
    out << "    t.order = " << strings_expr(t.order) << ";\n";
    out << "    t.rowid_key = " << (t.rowid_key ? "true" : "false") << ";\n  }\n";
  }
  out << "  d.reindex();\n  return d;\n}\n\n";
  return out.str();
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: definition_code <output.cpp> <object.json>...\n";
    return 2;
  }
  try {
    std::ostringstream code, registrations;
    code << "// Made by tools/definition_code.cpp from the library's DataWindow objects when the library is built.\n"
            "#include <string>\n#include <string_view>\n#include <vector>\n\n#include \"runtime/dw/definition.h\"\n\n"
            "namespace {\n\nusing namespace pb::dw;\n\n"
            "// Properties come in the map's order: each goes in at its end.\n"
            "void put(PropertyMap& m, std::string_view key, std::string_view value) { m.emplace_hint(m.end(), key, value); }\n\n";
    for (int i = 2; i < argc; ++i) {
      const std::filesystem::path path = argv[i];
      const std::string text = read_file(path);
      // Named as the store names what it parses: the file's name without ".json".
      const Definition d = pb::dw::parse_definition(text, path.stem().string());
      const std::string function = "build_" + std::to_string(i - 1);
      code << "// " << path.filename().string() << "\n" << builder(d, function);
      code << "constexpr char text_" << i - 1 << "[] = " << literal(text) << ";\n\n";
      registrations << "  build_in(std::string_view(text_" << i - 1 << ", " << text.size() << "), &" << function
                    << ");\n";
    }
    code << "[[maybe_unused]] const bool built_in = [] {\n" << registrations.str() << "  return true;\n}();\n\n"
         << "}  // namespace\n";
    // Written only when it changes, so that an unchanged object compiles nothing again.
    const std::filesystem::path output = argv[1];
    std::error_code ec;
    if (std::filesystem::exists(output, ec) && read_file(output) == code.str()) return 0;
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << code.str();
    if (!out.flush()) throw std::runtime_error("cannot write " + output.string());
  } catch (const std::exception& e) {
    std::cerr << "definition_code: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
