// The two export file formats: SpreadsheetML 2003 for Excel, RTF for Word.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "host/export_table.h"
#include "runtime/utf8.h"

namespace host::exporting {
namespace {


// ---- SpreadsheetML

std::string xml_text(std::string_view s) {
  std::string out;
  for (char32_t cp : pb::utf8_decode(s)) {
    switch (cp) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '\n': out += "&#10;"; break;
      case '\t': out += "&#9;"; break;
      default:
        // Other control characters cannot stand in XML 1.0.
        if (cp >= 0x20 && cp != 0xFFFE && cp != 0xFFFF) pb::utf8_append(out, cp);
    }
  }
  return out;
}

// Excel's rules for a sheet name: none of : \ / ? * [ ], at most 31 characters, not empty.
std::string sheet_name(std::string_view title) {
  std::string out;
  std::size_t count = 0;
  for (char32_t cp : pb::utf8_decode(title)) {
    if (cp < 0x20 || std::u32string_view(U":\\/?*[]").find(cp) != std::u32string_view::npos) continue;
    if (++count > 31) break;
    pb::utf8_append(out, cp);
  }
  return out.empty() ? std::string("Sheet1") : out;
}

const char* style_of(LineKind k) {
  switch (k) {
    case LineKind::Header: return "sHeader";
    case LineKind::Detail: return nullptr;
    default: return "sBand";
  }
}

}  // namespace

std::string spreadsheet_xml(const Table& t) {
  std::string x;
  x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  x += "<?mso-application progid=\"Excel.Sheet\"?>\n";
  x += "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n";
  x += " xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n";
  x += " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\n";
  x += " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n";
  x += " <DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">\n";
  x += "  <Title>" + xml_text(t.title) + "</Title>\n";
  x += " </DocumentProperties>\n";
  x += " <Styles>\n";
  x += "  <Style ss:ID=\"Default\" ss:Name=\"Normal\"><Font ss:FontName=\"宋体\" x:CharSet=\"134\" ss:Size=\"11\"/></Style>\n";
  x += "  <Style ss:ID=\"sHeader\"><Font ss:FontName=\"宋体\" x:CharSet=\"134\" ss:Size=\"11\" ss:Bold=\"1\"/>"
       "<Interior ss:Color=\"#D9D9D9\" ss:Pattern=\"Solid\"/></Style>\n";
  x += "  <Style ss:ID=\"sBand\"><Font ss:FontName=\"宋体\" x:CharSet=\"134\" ss:Size=\"11\" ss:Italic=\"1\"/></Style>\n";
  x += " </Styles>\n";
  x += " <Worksheet ss:Name=\"" + xml_text(sheet_name(t.title)) + "\">\n";
  x += "  <Table>\n";
  for (const Column& c : t.columns) {
    // Pixels at 96 per inch to points.
    long points = std::lround(std::max(c.width_px, 8.0) * 0.75);
    x += "   <Column ss:Width=\"" + std::to_string(points) + "\"/>\n";
  }
  for (const Line& line : t.lines) {
    x += "   <Row>";
    const char* style = style_of(line.kind);
    for (const Cell& cell : line.cells) {
      x += "<Cell";
      if (style) x += std::string(" ss:StyleID=\"") + style + "\"";
      x += "><Data ss:Type=\"";
      x += cell.number ? "Number" : "String";
      x += "\">" + xml_text(cell.text) + "</Data></Cell>";
    }
    x += "</Row>\n";
  }
  x += "  </Table>\n";
  x += " </Worksheet>\n";
  x += "</Workbook>\n";
  return x;
}

// ---- RTF

namespace {

std::string rtf_text(std::string_view s) {
  std::string out;
  const std::vector<char32_t> text = pb::utf8_decode(s);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t cp = text[i];
    if (cp == '\\' || cp == '{' || cp == '}') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\t') {
      out += "\\tab ";
    } else if (cp == '\n') {
      out += "\\line ";
    } else if (cp == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      continue;  // CR LF is one line end
    } else if (cp >= 0x20 && cp < 0x7F) {
      out += static_cast<char>(cp);
    } else {
      // Everything else, control characters included, goes as \uN: no raw control byte reaches the file.
      // \uN takes a signed 16-bit number; characters beyond it go as their two UTF-16 halves. "?" is what
      // a reader that knows no Unicode shows instead.
      auto unit = [&](unsigned u) { out += "\\u" + std::to_string(static_cast<int>(static_cast<std::int16_t>(u))) + "?"; };
      if (cp < 0x10000) {
        unit(static_cast<unsigned>(cp));
      } else {
        char32_t v = cp - 0x10000;
        unit(static_cast<unsigned>(0xD800 + (v >> 10)));
        unit(static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
      }
    }
  }
  return out;
}

constexpr long kPageWidth = 11906;   // A4, twips
constexpr long kPageHeight = 16838;
constexpr long kMargin = 1134;       // 2 cm
constexpr long kTextWidth = kPageWidth - 2 * kMargin;
constexpr long kExtraCellWidth = 1440;

}  // namespace

std::string rtf_document(const Table& t) {
  std::string r;
  r += "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n";
  r += "{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n";
  r += "{\\info{\\title " + rtf_text(t.title) + "}}\n";
  r += "\\paperw" + std::to_string(kPageWidth) + "\\paperh" + std::to_string(kPageHeight) + "\\margl" +
       std::to_string(kMargin) + "\\margr" + std::to_string(kMargin) + "\\margt" + std::to_string(kMargin) +
       "\\margb" + std::to_string(kMargin) + "\n";
  r += "\\f0\\fs21\n";
  if (!t.title.empty()) r += "\\pard\\qc\\sa120{\\b\\fs32 " + rtf_text(t.title) + "}\\par\n";
  for (const std::string& note : t.notes) r += "\\pard\\ql\\sa60 " + rtf_text(note) + "\\par\n";

  // Cell widths follow the report's column widths (a pixel is 15 twips), narrowed to the page when
  // they do not fit.
  std::vector<long> widths;
  double total = 0;
  for (const Column& c : t.columns) total += std::max(c.width_px, 8.0) * 15;
  const double scale = total > kTextWidth ? kTextWidth / total : 1.0;
  for (const Column& c : t.columns) widths.push_back(std::max(1L, std::lround(std::max(c.width_px, 8.0) * 15 * scale)));

  for (const Line& line : t.lines) {
    if (line.cells.empty()) continue;
    r += "\\trowd\\trgaph70\\trleft0";
    if (line.kind == LineKind::Header) r += "\\trhdr";
    long edge = 0;
    for (std::size_t i = 0; i < line.cells.size(); ++i) {
      edge += i < widths.size() ? widths[i] : kExtraCellWidth;
      r += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx" +
           std::to_string(edge);
    }
    r += "\n";
    for (const Cell& cell : line.cells) {
      r += "\\pard\\intbl";
      r += cell.number ? "\\qr " : "\\ql ";
      if (line.kind == LineKind::Header) r += "{\\b " + rtf_text(cell.text) + "}";
      else if (line.kind != LineKind::Detail) r += "{\\i " + rtf_text(cell.text) + "}";
      else r += rtf_text(cell.text);
      r += "\\cell\n";
    }
    r += "\\row\n";
  }
  r += "\\pard\\par\n}\n";
  return r;
}

}  // namespace host::exporting
