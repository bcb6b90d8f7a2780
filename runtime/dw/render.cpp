#include "runtime/dw/render.h"

#include <algorithm>
#include <cmath>

#include "runtime/builtins.h"
#include "runtime/object.h"

namespace pb::dw {
namespace {

constexpr double kCellWidth = 8;    // pixels per character cell across
constexpr double kLineHeight = 12;  // objects whose tops lie closer than this share a line

bool ieq(std::string_view a, std::string_view b) { return lower_ascii(a) == lower_ascii(b); }

// Decodes one UTF-8 sequence; a malformed byte counts as one narrow character.
char32_t next_char(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (extra == 0 || i + extra >= s.size()) {
    ++i;
    return c;
  }
  char32_t cp = c & (0x3Fu >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    unsigned char b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return c;
    }
    cp = (cp << 6) | (b & 0x3Fu);
  }
  i += extra + 1;
  return cp;
}

bool wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// The longest start of the text that fits in `cells`.
std::string fit(std::string_view s, std::size_t cells) {
  std::size_t used = 0, i = 0;
  while (i < s.size()) {
    std::size_t start = i;
    char32_t c = next_char(s, i);
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    std::size_t w = wide(c) ? 2 : 1;
    if (used + w > cells) return std::string(s.substr(0, start));
    used += w;
  }
  return std::string(s);
}

std::string flat(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return s;
}

struct Placed {
  double y = 0;
  double x = 0;
  double width = 0;
  int align = 0;
  std::string text;
};

// Objects of one region as lines.
std::vector<std::string> lay_out(std::vector<Placed> objs, std::size_t page_cells) {
  std::vector<std::string> lines;
  std::stable_sort(objs.begin(), objs.end(), [](const Placed& a, const Placed& b) { return a.y < b.y; });
  std::size_t i = 0;
  while (i < objs.size()) {
    double top = objs[i].y;
    std::size_t j = i;
    while (j < objs.size() && objs[j].y < top + kLineHeight) ++j;
    std::vector<Placed> line(objs.begin() + static_cast<long>(i), objs.begin() + static_cast<long>(j));
    std::stable_sort(line.begin(), line.end(), [](const Placed& a, const Placed& b) { return a.x < b.x; });
    std::string out;
    std::size_t col = 0;
    // Cells are counted in double and the line stops at the page's edge before any padding: an object placed
    // or sized far past the page costs nothing.
    const double edge = static_cast<double>(page_cells);
    for (const Placed& p : line) {
      const double start = std::max(0.0, std::round(p.x / kCellWidth));
      const double cells = std::max(1.0, std::floor(p.width / kCellWidth + 0.5));
      std::string text = fit(flat(p.text), static_cast<std::size_t>(cells));
      const std::size_t w = display_width(text);
      double at = start;
      if (p.align == 1) at += cells - static_cast<double>(w);
      else if (p.align == 2) at += std::floor((cells - static_cast<double>(w)) / 2);
      // Overlapping objects keep one blank between them.
      if (at < static_cast<double>(col)) at = col == 0 ? 0 : static_cast<double>(col + 1);
      if (at >= edge) break;  // this object and the ones after it start past the edge
      const auto pos = static_cast<std::size_t>(at);
      if (pos > col) out.append(pos - col, ' ');
      out += text;
      col = std::max(pos, col) + w;
    }
    out = fit(out, page_cells);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    lines.push_back(std::move(out));
    i = j;
  }
  return lines;
}

bool drawn_type(const std::string& t) { return t == "text" || t == "column" || t == "compute"; }

double num(const ObjectDef& o, std::string_view key) {
  auto it = o.props.find(key);
  return it == o.props.end() ? 0 : to_double_value(it->second);
}

std::string object_text(const ObjectDef& o, const EvalContext& ctx, ExpressionCache& cache) {
  if (o.type == "text") {
    auto it = o.props.find("text");
    return it == o.props.end() ? std::string() : it->second;
  }
  if (o.type == "column") {
    auto v = ctx.name_value(o.name);
    return v ? display_text(*v) : std::string();
  }
  auto it = o.props.find("expression");
  if (it == o.props.end()) return {};
  const Expression* e = cache.get(it->second);
  if (!e) return "!";
  auto v = e->evaluate(ctx);
  return v ? display_text(*v) : std::string("!");
}

// The shown objects of a band at a row, placed in pixels of the page.
void place_band(const Definition& d, std::string_view band, const EvalContext& ctx, ExpressionCache& cache,
                double x_offset, std::vector<Placed>& out) {
  const int units = d.units();
  for (const ObjectDef& o : d.objects) {
    if (!ieq(o.band, band) || !drawn_type(o.type)) continue;
    if (!object_visible(o, ctx, cache)) continue;
    double w = units_to_px_x(units, num(o, "width"));
    if (w <= 0) continue;
    Placed p;
    p.x = x_offset + units_to_px_x(units, num(o, "x"));
    p.y = units_to_px_y(units, num(o, "y"));
    p.width = w;
    p.align = static_cast<int>(num(o, "alignment"));
    p.text = object_text(o, ctx, cache);
    out.push_back(std::move(p));
  }
}

void append(std::vector<std::string>& to, std::vector<std::string> lines) {
  for (auto& l : lines) to.push_back(std::move(l));
}

long total_rows(const ReportView& v) { return static_cast<long>(v.rows->primary.size()); }

// Group header/trailer, detail and summary items of a report's page, with the report's header and footer.
void report_body(const ReportView& v, long page, long page_number, long page_total, double x_offset,
                 std::size_t cells, ExpressionCache& cache, std::vector<std::string>& header_lines,
                 std::vector<std::string>& body, std::vector<std::string>& footer_lines) {
  const Definition& d = *v.def;
  long first = v.pages->first_row(page);
  auto ctx_at = [&](long row) { return RowContext(d, *v.rows, row, page_number, page_total, v.current_row, cache); };
  {
    std::vector<Placed> objs;
    place_band(d, "header", ctx_at(first), cache, x_offset, objs);
    append(header_lines, lay_out(std::move(objs), cells));
  }
  for (const auto& item : v.pages->items(page)) {
    std::vector<Placed> objs;
    switch (item.kind) {
      case PageModel::Item::Kind::GroupHeader:
        place_band(d, "header." + std::to_string(item.level + 1), ctx_at(item.row), cache, x_offset, objs);
        break;
      case PageModel::Item::Kind::Detail: place_band(d, "detail", ctx_at(item.row), cache, x_offset, objs); break;
      case PageModel::Item::Kind::GroupTrailer:
        place_band(d, "trailer." + std::to_string(item.level + 1), ctx_at(item.row), cache, x_offset, objs);
        break;
      case PageModel::Item::Kind::Summary: place_band(d, "summary", ctx_at(total_rows(v)), cache, x_offset, objs); break;
    }
    append(body, lay_out(std::move(objs), cells));
  }
  {
    std::vector<Placed> objs;
    place_band(d, "footer", ctx_at(first), cache, x_offset, objs);
    append(footer_lines, lay_out(std::move(objs), cells));
  }
}

}  // namespace

std::size_t display_width(std::string_view s) {
  std::size_t w = 0, i = 0;
  while (i < s.size()) w += wide(next_char(s, i)) ? 2 : 1;
  return w;
}

const Expression* ExpressionCache::get(const std::string& text) {
  auto it = parsed_.find(text);
  if (it == parsed_.end()) it = parsed_.emplace(text, Expression::parse(text)).first;
  return it->second ? &*it->second : nullptr;
}

RowContext::RowContext(const Definition& d, const RowData& rows, long row, long page, long page_count,
                       long current_row, ExpressionCache& cache)
    : d_(d), rows_(rows), row_(row), page_(page), page_count_(page_count), current_row_(current_row), cache_(cache) {}

long RowContext::row_count() const { return static_cast<long>(rows_.primary.size()); }

std::optional<Value> RowContext::name_value(std::string_view name) const {
  int c = d_.column_index(name);
  if (c >= 0) {
    if (row_ < 1 || row_ > row_count()) return Value();
    const auto& values = rows_.primary[static_cast<std::size_t>(row_ - 1)].values;
    return static_cast<std::size_t>(c) < values.size() ? values[static_cast<std::size_t>(c)] : Value();
  }
  const ObjectDef* o = d_.find_object(name);
  if (!o || o->type != "compute") return std::nullopt;
  // Each computed field is worked out once here: fields that name one another many times take linear time,
  // and one that names itself, directly or not, finds itself in progress and has no value.
  auto [known, fresh] = computed_.try_emplace(o);
  if (!fresh) return known->second;
  auto it = o->props.find("expression");
  if (it == o->props.end()) return std::nullopt;
  const Expression* e = cache_.get(it->second);
  if (!e) return std::nullopt;
  // Fields that name one another nest their evaluations: together they stay within one expression's depth.
  if (depth_ + e->depth() > Expression::kMaxDepth) {
    computed_.erase(o);
    return std::nullopt;
  }
  depth_ += e->depth();
  auto v = e->evaluate(*this);
  depth_ -= e->depth();
  computed_[o] = v;
  return v;
}

bool object_visible(const ObjectDef& o, const EvalContext& ctx, ExpressionCache& cache) {
  auto it = o.props.find("visible");
  if (it == o.props.end()) return true;
  const std::string& v = it->second;
  if (isnumber(v)) return to_double_value(v) != 0;
  std::string fallback = "1", expr = v;
  if (auto tab = v.find('\t'); tab != std::string::npos) {
    fallback = v.substr(0, tab);
    expr = v.substr(tab + 1);
  }
  if (const Expression* e = cache.get(expr)) {
    if (auto r = e->evaluate(ctx); r && !r->is_null()) {
      if (r->is_bool()) return r->to_bool();
      if (r->is_number()) return r->to_double() != 0;
      if (isnumber(r->to_string())) return to_double_value(r->to_string()) != 0;
    }
  }
  return !isnumber(fallback) || to_double_value(fallback) != 0;
}

std::string render_page(const ReportView& report, long page, const ReportView* nested, const ObjectDef* nested_object) {
  const Definition& d = *report.def;
  PageGeometry g = page_geometry(d);
  // Margins below zero widen nothing past the paper.
  const double width = std::min(g.printable_width(), g.paper_width);
  const std::size_t cells = static_cast<std::size_t>(std::max(1.0, std::floor(width / kCellWidth)));
  ExpressionCache cache;
  const ReportView& pager = nested ? *nested : report;
  const long total = pager.pages->page_count();
  std::vector<std::string> lines, body, footer;

  if (!nested) {
    std::vector<std::string> header;
    report_body(report, page, page, total, 0, cells, cache, header, body, footer);
    // The page layer joins the header's lines by position.
    RowContext ctx(d, *report.rows, report.pages->first_row(page), page, total, report.current_row, cache);
    std::vector<Placed> layer, header_objs;
    place_band(d, "foreground", ctx, cache, 0, layer);
    place_band(d, "background", ctx, cache, 0, layer);
    if (!layer.empty()) {
      place_band(d, "header", ctx, cache, 0, header_objs);
      double header_h = units_to_px_y(d.units(), d.band_height("header"));
      std::vector<Placed> tail;
      for (auto& p : layer) (p.y < header_h ? header_objs : tail).push_back(p);
      header = lay_out(std::move(header_objs), cells);
      append(body, lay_out(std::move(tail), cells));
    }
    append(lines, std::move(header));
  } else {
    // The composite's own header, footer and page layer, around the nested report's part of this page.
    RowContext ctx(d, *report.rows, 0, page, total, report.current_row, cache);
    std::vector<Placed> header_objs, layer_tail;
    place_band(d, "header", ctx, cache, 0, header_objs);
    double header_h = units_to_px_y(d.units(), d.band_height("header"));
    std::vector<Placed> layer;
    place_band(d, "foreground", ctx, cache, 0, layer);
    place_band(d, "background", ctx, cache, 0, layer);
    for (auto& p : layer) (p.y < header_h ? header_objs : layer_tail).push_back(p);
    append(lines, lay_out(std::move(header_objs), cells));
    double x_offset = nested_object ? units_to_px_x(d.units(), num(*nested_object, "x")) : 0;
    std::vector<std::string> nested_header, nested_footer;
    report_body(*nested, page, page, total, x_offset, cells, cache, nested_header, body, nested_footer);
    append(lines, std::move(nested_header));
    append(lines, std::move(body));
    append(lines, std::move(nested_footer));
    body.clear();
    append(lines, lay_out(std::move(layer_tail), cells));
    std::vector<Placed> footer_objs;
    place_band(d, "footer", ctx, cache, 0, footer_objs);
    footer = lay_out(std::move(footer_objs), cells);
  }
  append(lines, std::move(body));
  append(lines, std::move(footer));
  std::string out;
  for (auto& l : lines) {
    out += l;
    out += '\n';
  }
  return out;
}

}  // namespace pb::dw
