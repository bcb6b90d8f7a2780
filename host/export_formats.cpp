// The two export file formats: SpreadsheetML 2003 for Excel, RTF for Word.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/code_points.h"
#include "host/export_table.h"
#include "host/export_widths.h"
#include "runtime/utf8.h"

namespace host::exporting {
namespace {

// Collects a format's bytes and passes them on to the stream in pieces, so that a file of any size is
// never held whole.
class Sink {
 public:
  explicit Sink(std::ostream& out) : out_(out) { buf_.reserve(kPiece + 4096); }
  std::string& text() { return buf_; }
  // After each line: passes the bytes on once a piece is full.
  void line_done() {
    if (buf_.size() >= kPiece) flush();
  }
  void flush() {
    out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    buf_.clear();
  }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  std::ostream& out_;
  std::string buf_;
};

// The first pass of both formats: the room each column's texts need, the cells of band lines beyond the
// last column included. A spreadsheet shows a text on into the empty cells to its right: there a band
// line's text (a group's title) needs no room of its own column when the next cell is empty.
class ColumnMeasure : public TableWriter {
 public:
  explicit ColumnMeasure(bool texts_run_on) : texts_run_on_(texts_run_on) {}
  void head(const TableHead&) override {}
  void line(const Line& line) override {
    if (rooms.size() < line.cells.size()) rooms.resize(line.cells.size());
    const bool band = line.kind != LineKind::Header && line.kind != LineKind::Detail;
    for (std::size_t i = 0; i < line.cells.size(); ++i)
      if (!(texts_run_on_ && band && (i + 1 == line.cells.size() || line.cells[i + 1].text.empty())))
        measure(rooms[i], line.cells[i].text);
  }
  void end() override {}

  std::vector<TextRoom> rooms;

 private:
  bool texts_run_on_;
};

// ---- SpreadsheetML

void xml_append(std::string& out, std::string_view s) {
  for_each_code_point(s, [&](char32_t cp, char32_t) {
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
  });
}

std::string xml_text(std::string_view s) {
  std::string out;
  xml_append(out, s);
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

constexpr double kSheetFontSize = 11;  // points

class SpreadsheetWriter : public TableWriter {
 public:
  explicit SpreadsheetWriter(std::ostream& out) : sink_(out) {}

  TableWriter* first_pass() override { return &measured_; }

  void head(const TableHead& t) override {
    std::string& x = sink_.text();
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
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      // Pixels at 96 per inch to points.
      const double report = std::max(t.columns[i].width_px, 8.0) * 0.75;
      const long points = std::lround(
          i < measured_.rooms.size() ? sheet_column_width(report, measured_.rooms[i], kSheetFontSize) : report);
      x += "   <Column ss:Width=\"" + std::to_string(points) + "\"/>\n";
    }
    sink_.line_done();
  }

  void line(const Line& line) override {
    std::string& x = sink_.text();
    x += "   <Row>";
    const char* style = style_of(line.kind);
    for (const Cell& cell : line.cells) {
      x += "<Cell";
      if (style) {
        x += " ss:StyleID=\"";
        x += style;
        x += "\"";
      }
      x += "><Data ss:Type=\"";
      x += cell.number ? "Number" : "String";
      x += "\">";
      xml_append(x, cell.text);
      x += "</Data></Cell>";
    }
    x += "</Row>\n";
    sink_.line_done();
  }

  void end() override {
    std::string& x = sink_.text();
    x += "  </Table>\n";
    x += " </Worksheet>\n";
    x += "</Workbook>\n";
    sink_.flush();
  }

 private:
  Sink sink_;
  ColumnMeasure measured_{true};
};

}  // namespace

std::unique_ptr<TableWriter> spreadsheet_writer(std::ostream& out) { return std::make_unique<SpreadsheetWriter>(out); }

// ---- RTF

namespace {

void rtf_append(std::string& out, std::string_view s) {
  for_each_code_point(s, [&](char32_t cp, char32_t next) {
    if (cp == '\\' || cp == '{' || cp == '}') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\t') {
      out += "\\tab ";
    } else if (cp == '\n') {
      out += "\\line ";
    } else if (cp == '\r' && next == '\n') {
      // CR LF is one line end
    } else if (cp >= 0x20 && cp < 0x7F) {
      out += static_cast<char>(cp);
    } else {
      // Everything else, control characters included, goes as \uN: no raw control byte reaches the file.
      // \uN takes a signed 16-bit number; characters beyond it go as their two UTF-16 halves. "?" is what
      // a reader that knows no Unicode shows instead.
      auto unit = [&](unsigned u) {
        out += "\\u";
        out += std::to_string(static_cast<int>(static_cast<std::int16_t>(u)));
        out += '?';
      };
      if (cp < 0x10000) {
        unit(static_cast<unsigned>(cp));
      } else {
        char32_t v = cp - 0x10000;
        unit(static_cast<unsigned>(0xD800 + (v >> 10)));
        unit(static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
      }
    }
  });
}

std::string rtf_text(std::string_view s) {
  std::string out;
  rtf_append(out, s);
  return out;
}

constexpr long kExtraCellWidth = 1440;  // the report's width for a band's text beyond its last column

class RtfWriter : public TableWriter {
 public:
  explicit RtfWriter(std::ostream& out) : sink_(out) {}

  TableWriter* first_pass() override { return &measured_; }

  void head(const TableHead& t) override {
    // The report's widths (a pixel is 15 twips), the cells of band lines beyond the last column included.
    std::vector<long> report(std::max(t.columns.size(), measured_.rooms.size()), kExtraCellWidth);
    for (std::size_t i = 0; i < t.columns.size(); ++i) report[i] = std::lround(std::max(t.columns[i].width_px, 8.0) * 15);
    const TableLayout layout = lay_out(report, measured_.rooms);
    widths_ = layout.widths;

    std::string& r = sink_.text();
    r += "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n";
    r += "{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n";
    r += "{\\info{\\title " + rtf_text(t.title) + "}}\n";
    r += "\\paperw" + std::to_string(layout.paper_width) + "\\paperh" + std::to_string(layout.paper_height);
    if (layout.paper_width > layout.paper_height) r += "\\landscape";
    const std::string margin = std::to_string(kPageMargin);
    r += "\\margl" + margin + "\\margr" + margin + "\\margt" + margin + "\\margb" + margin + "\n";
    r += "\\f0\\fs21\n";
    if (!t.title.empty()) r += "\\pard\\qc\\sa120{\\b\\fs32 " + rtf_text(t.title) + "}\\par\n";
    for (const std::string& note : t.notes) r += "\\pard\\ql\\sa60 " + rtf_text(note) + "\\par\n";
    sink_.line_done();
  }

  void line(const Line& line) override {
    if (line.cells.empty()) return;
    std::string& r = sink_.text();
    r += "\\trowd\\trgaph70\\trleft0";
    if (line.kind == LineKind::Header) r += "\\trhdr";
    long edge = 0;
    for (std::size_t i = 0; i < line.cells.size(); ++i) {
      edge += i < widths_.size() ? widths_[i] : kExtraCellWidth;
      r += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx";
      r += std::to_string(edge);
    }
    r += "\n";
    for (const Cell& cell : line.cells) {
      r += "\\pard\\intbl";
      r += cell.number ? "\\qr " : "\\ql ";
      if (line.kind == LineKind::Header) {
        r += "{\\b ";
        rtf_append(r, cell.text);
        r += "}";
      } else if (line.kind != LineKind::Detail) {
        r += "{\\i ";
        rtf_append(r, cell.text);
        r += "}";
      } else {
        rtf_append(r, cell.text);
      }
      r += "\\cell\n";
    }
    r += "\\row\n";
    sink_.line_done();
  }

  void end() override {
    sink_.text() += "\\pard\\par\n}\n";
    sink_.flush();
  }

 private:
  Sink sink_;
  ColumnMeasure measured_{false};
  std::vector<long> widths_;
};

}  // namespace

std::unique_ptr<TableWriter> rtf_writer(std::ostream& out) { return std::make_unique<RtfWriter>(out); }

}  // namespace host::exporting
