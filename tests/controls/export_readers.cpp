/*
 * Reads exported files back into plain structures: a file's raw bytes, a spreadsheet XML workbook
 * through libxml2, and RTF text through a small scanner. read_workbook takes a path and walks the
 * parsed tree by element name and namespace; read_rtf takes the text itself and goes over it once,
 * with a stack of group states. Both answer nullopt on failure and write the reason through the
 * error pointer, so the caller must pass a real string.
 */
#include "export_readers.h"

#include "runtime/utf8.h"

#include <fstream>
#include <sstream>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace printer::testing {

// A file that cannot be opened reads as an empty string, just like an empty file. Binary mode
// keeps the line ends as they were written.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Rows count from 0; an index past the last row gives an empty list, as a row without cells does.
std::vector<std::string> Workbook::row_texts(std::size_t row) const {
  std::vector<std::string> out;
  if (row < rows.size())
    for (const SheetCell& c : rows[row]) out.push_back(c.text);
  return out;
}

namespace {

constexpr const char* kSpreadsheetNs = "urn:schemas-microsoft-com:office:spreadsheet";
constexpr const char* kOfficeNs = "urn:schemas-microsoft-com:office:office";

// The namespace has to match as well as the name, so an element without one is refused. A null
// node answers false, which lets the root be tested directly, and the text nodes between elements
// are passed over.
bool is(const xmlNode* n, const char* name, const char* ns = kSpreadsheetNs) {
  return n && n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST name) == 0 && n->ns &&
         xmlStrcmp(n->ns->href, BAD_CAST ns) == 0;
}

// Only an attribute in the spreadsheet namespace is found; a missing one reads as an empty string.
// libxml2 returns a copy, which has to be freed here.
std::string attr(const xmlNode* n, const char* name) {
  xmlChar* v = xmlGetNsProp(n, BAD_CAST name, BAD_CAST kSpreadsheetNs);
  std::string out = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return out;
}

std::string content(const xmlNode* n) {
  xmlChar* v = xmlNodeGetContent(n);
  std::string out = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return out;
}

}  // namespace

std::optional<Workbook> read_workbook(const std::string& path, std::string* error) {
  // The parser may not reach the network and prints nothing; the reason for a failure is fetched
  // from xmlGetLastError instead.
  xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
  if (!doc) {
    const xmlError* e = xmlGetLastError();
    *error = e && e->message ? e->message : "not well-formed";
    return std::nullopt;
  }
  Workbook wb;
  std::optional<Workbook> result;
  xmlNode* root = xmlDocGetRootElement(doc);
  if (!is(root, "Workbook")) {
    *error = "the root is no Workbook of the spreadsheet namespace";
  } else {
    for (xmlNode* n = root->children; n; n = n->next) {
      if (is(n, "DocumentProperties", kOfficeNs))
        for (xmlNode* p = n->children; p; p = p->next)
          if (is(p, "Title", kOfficeNs)) wb.title = content(p);
      if (!is(n, "Worksheet")) continue;
      ++wb.worksheets;
      // With several worksheets the last name stays, while the rows of all of them run on in one
      // list; the worksheet count tells the cases apart.
      wb.sheet_name = attr(n, "Name");
      for (xmlNode* t = n->children; t; t = t->next) {
        if (!is(t, "Table")) continue;
        for (xmlNode* r = t->children; r; r = r->next) {
          if (is(r, "Column")) wb.column_widths.push_back(std::stod(attr(r, "Width")));
          if (!is(r, "Row")) continue;
          std::vector<SheetCell> row;
          for (xmlNode* c = r->children; c; c = c->next) {
            if (!is(c, "Cell")) continue;
            SheetCell cell;
            cell.style = attr(c, "StyleID");
            for (xmlNode* d = c->children; d; d = d->next)
              if (is(d, "Data")) {
                cell.type = attr(d, "Type");
                cell.text = content(d);
              }
            // A cell without Data is added too, so the cells after it keep their positions in the
            // row.
            row.push_back(std::move(cell));
          }
          wb.rows.push_back(std::move(row));
        }
      }
    }
    result = std::move(wb);
  }
  xmlFreeDoc(doc);
  return result;
}


namespace {


// ASCII letters only, whatever the locale, so a byte of a UTF-8 sequence cannot extend a control
// word.
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<RtfDocument> read_rtf(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<RtfDocument> {
    *error = why;
    return std::nullopt;
  };
  if (text.rfind("{\\rtf1", 0) != 0) return fail("does not start with {\\rtf1");
  RtfDocument doc;
  struct State {
    bool skip = false;  // a destination whose text is not document text (font table)
    bool title = false;
  };
  // One state for each open group. The table flag and the collected text live outside it, so a
  // closing brace does not restore them.
  std::vector<State> stack;
  std::string para, cell;
  RtfRow row;
  bool in_table = false;
  bool row_header = false;
  int uc_skip = 0;
  char16_t high = 0;
  std::size_t i = 0;
  bool closed = false;
  auto put = [&](const std::string& s) {
    if (stack.empty()) return;
    if (stack.back().skip) return;
    if (stack.back().title) doc.title += s;
    else if (in_table) cell += s;
    else para += s;
  };
  while (i < text.size()) {
    char c = text[i];
    if (closed) {
      if (c != '\n' && c != '\r') return fail("text after the document's group");
      ++i;
      continue;
    }
    if (c == '{') {
      // A group starts with its parent's state, and popping it brings the parent's back: skip set
      // inside the font table's group ends at that group's brace.
      stack.push_back(stack.empty() ? State{} : stack.back());
      ++i;
      continue;
    }
    if (c == '}') {
      if (stack.empty()) return fail("unbalanced }");
      stack.pop_back();
      if (stack.empty()) closed = true;
      ++i;
      continue;
    }
    // Raw line breaks in RTF source are not text; breaks in the result come from \line and \par.
    // They do not use up a pending fallback character either.
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      if (uc_skip > 0) --uc_skip;
      else put(std::string(1, c));
      ++i;
      continue;
    }
    // A control word or symbol.
    ++i;
    if (i >= text.size()) return fail("\\ at the end");
    char s = text[i];
    if (!is_letter(s)) {
      ++i;
      if (s == '\\' || s == '{' || s == '}') {
        put(std::string(1, s));
      } else if (s == '\'') {
        return fail("an 8-bit escape where Unicode was expected");
      }
      // Other control symbols, such as \*, are passed over and add no text.
      continue;
    }
    std::string word;
    while (i < text.size() && is_letter(text[i])) word += text[i++];
    std::string param;
    if (i < text.size() && (text[i] == '-' || (text[i] >= '0' && text[i] <= '9'))) {
      param += text[i++];
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') param += text[i++];
    }
    // One space after a control word only ends the word; a second one would be text.
    if (i < text.size() && text[i] == ' ') ++i;
    if (stack.empty()) return fail("control word outside the document");
    if (word == "fonttbl") stack.back().skip = true;
    else if (word == "title") stack.back().title = true;
    else if (word == "u") {
      long v = std::stol(param);
      // RTF writes the unit as a signed 16-bit number: -10179 becomes 55357, which is 0xD83D, a
      // high surrogate.
      if (v < 0) v += 65536;
      char16_t unit = static_cast<char16_t>(v);
      std::string out;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        high = unit;
      } else if (unit >= 0xDC00 && unit <= 0xDFFF && high) {
        // A high half waits in high until its low half comes: 0xD83D followed by 0xDE00 gives
        // U+1F600.
        pb::utf8_append(out, 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00));
        high = 0;
      } else {
        pb::utf8_append(out, unit);
      }
      put(out);
      // Each half of a surrogate pair brings its own fallback, so this is set even when no
      // character was put out yet.
      uc_skip = 1;
    } else if (word == "tab") put("\t");
    else if (word == "line") put("\n");
    else if (word == "pard") in_table = false;
    else if (word == "intbl") in_table = true;
    else if (word == "trhdr") row_header = true;
    else if (word == "trowd") row.edges.clear();
    else if (word == "cellx") row.edges.push_back(std::stol(param));
    else if (word == "trgaph") row.gap = std::stol(param);
    else if (word == "paperw") doc.paper_width = std::stol(param);
    else if (word == "paperh") doc.paper_height = std::stol(param);
    else if (word == "margl") doc.margin_left = std::stol(param);
    else if (word == "margr") doc.margin_right = std::stol(param);
    else if (word == "cell") {
      row.cells.push_back(cell);
      cell.clear();
    } else if (word == "row") {
      row.header = row_header;
      // Each \cellx gives one cell's edge, so the two counts must agree: two cells with three
      // edges fail the whole read.
      if (row.edges.size() != row.cells.size()) return fail("a row of " + std::to_string(row.cells.size()) + " cells and " +
                                                            std::to_string(row.edges.size()) + " edges");
      doc.rows.push_back(std::move(row));
      // A fresh row drops the cells, edges and gap, so the next row has to state its own.
      row = RtfRow{};
      row_header = false;
      in_table = false;
    } else if (word == "par") {
      // Empty paragraphs are left out, so indexes into paragraphs count only those with text.
      // Table text goes to cell and never gets here.
      if (!para.empty()) doc.paragraphs.push_back(para);
      para.clear();
    }
  }
  if (!closed) return fail("the document's group is not closed");
  return doc;
}

}  // namespace printer::testing
