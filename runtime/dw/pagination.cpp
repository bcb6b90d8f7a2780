/*
 * Converts object units to pixels, works out paper and margins, and splits a report's rows into
 * pages. Without groups the page model is pure arithmetic: rows per page, pages with rows, and
 * perhaps one more for the summary. With groups the constructor walks the whole stream of headers,
 * rows, trailers and summary once, recording where each page starts and which rows it holds. Later
 * queries read those records, and listing a page replays the same walk from its start, so
 * break_level must keep giving the same answers.
 */
#include "runtime/dw/pagination.h"

#include <algorithm>
#include <cmath>

#include "runtime/builtins.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/paper.h"

namespace pb::dw {
namespace {
// Slack for rounding in the fit tests, so that items whose heights add up to exactly the room left
// still fit.
constexpr double kEps = 1e-6;
}

double units_to_px_x(int units, double v) {
  switch (units) {
    case 1: return v;
    case 2: return v * 96.0 / 1000.0;
    case 3: return v * 96.0 / 2540.0;
    // Across and down differ for these units: 32 units make 7 pixels across but 8 down.
    default: return v * 7.0 / 32.0;
  }
}

double units_to_px_y(int units, double v) {
  switch (units) {
    case 1: return v;
    case 2: return v * 96.0 / 1000.0;
    case 3: return v * 96.0 / 2540.0;
    default: return v / 4.0;
  }
}

double PageGeometry::printable_width() const { return paper_width - left - right; }
double PageGeometry::printable_height() const { return paper_height - top - bottom; }

PageGeometry paper_geometry(int number, bool landscape) {
  const PaperSize* p = paper_size(number);
  if (!p) p = paper_size(default_paper_size());
  PageGeometry g;
  // Millimetres to inches to pixels: 210 mm gives about 793.7.
  g.paper_width = p->width_mm / 25.4 * 96.0;
  g.paper_height = p->height_mm / 25.4 * 96.0;
  if (landscape) std::swap(g.paper_width, g.paper_height);
  return g;
}

PageGeometry page_geometry(const Definition& d) {
  const int units = d.units();
  PageGeometry g = paper_geometry(static_cast<int>(to_long_value(d.prop_view("print.paper.size"))),
                                  d.prop_view("print.orientation") == "1");
  g.left = units_to_px_x(units, to_double_value(d.prop_view("print.margin.left")));
  g.right = units_to_px_x(units, to_double_value(d.prop_view("print.margin.right")));
  g.top = units_to_px_y(units, to_double_value(d.prop_view("print.margin.top")));
  g.bottom = units_to_px_y(units, to_double_value(d.prop_view("print.margin.bottom")));
  return g;
}

const ObjectDef* pager_object(const Definition& d) {
  if (!d.composite()) return nullptr;
  const ObjectDef* first = nullptr;
  for (const ObjectDef& o : d.objects) {
    if (o.type != "report") continue;
    // A report in the detail band wins at once, even after others; the first one seen elsewhere is
    // only the fallback.
    if (same_name(o.band, "detail")) return &o;
    if (!first) first = &o;
  }
  return first;
}

double band_px(const Definition& d, std::string_view band) { return units_to_px_y(d.units(), d.band_height(band)); }

double composite_frame_height(const Definition& d) {
  const ObjectDef* o = pager_object(d);
  return band_px(d, "header") + band_px(d, "footer") + (o ? px_down(d, *o, "y") : 0);
}

double least_printable_height(const Definition& d, const Definition* nested) {
  // Recurses, so a composite nested in a composite adds its own frame around what the innermost
  // report needs.
  if (d.composite()) return composite_frame_height(d) + (nested ? least_printable_height(*nested) : 0);
  return band_px(d, "header") + band_px(d, "footer") + band_px(d, "detail");
}

PageModel::PageModel(Input in) : in_(std::move(in)) {
  if (in_.rows < 0) in_.rows = 0;
  // Can be negative when header and footer outgrow the body; the paging below still puts at least
  // one row on a page.
  avail_ = in_.body - in_.header - in_.footer;
  if (grouped()) {
    scan();
    return;
  }
  const long n = in_.rows;
  // The single page carries the summary whatever its height, as there are no rows for it to
  // overflow from.
  if (n == 0) {
    row_pages_ = 0;
    pages_ = 1;
    return;
  }
  if (in_.detail > 0) {
    double fit = std::floor((avail_ + kEps) / in_.detail);
    // At least one row per page, even if it is cut, keeps the divisions below valid. The upper
    // bound is tested before the cast, since a tiny row height could give a quotient too large for
    // a long.
    per_page_ = fit < 1 ? 1 : (fit > static_cast<double>(n) ? n : static_cast<long>(fit));
  } else {
    per_page_ = n;
  }
  // Rounds up: 25 rows at 10 a page make 3 pages, the last with 5 rows. The summary must fit in
  // what those 5 leave, or it gets a page 4 of its own.
  row_pages_ = (n + per_page_ - 1) / per_page_;
  long rows_last = n - (row_pages_ - 1) * per_page_;
  double left = avail_ - static_cast<double>(rows_last) * in_.detail;
  pages_ = (in_.summary > 0 && in_.summary > left + kEps) ? row_pages_ + 1 : row_pages_;
}

long PageModel::page_count() const { return grouped() ? static_cast<long>(starts_.size()) : pages_; }

long PageModel::first_row(long page) const {
  if (page < 1 || page > page_count()) return 0;
  if (grouped()) return first_rows_[static_cast<std::size_t>(page - 1)];
  // A page past the row pages exists only for the summary.
  if (page > row_pages_) return 0;
  return (page - 1) * per_page_ + 1;
}

long PageModel::last_row(long page) const {
  if (page < 1 || page > page_count()) return 0;
  if (grouped()) return last_rows_[static_cast<std::size_t>(page - 1)];
  if (page > row_pages_) return 0;
  return std::min(in_.rows, page * per_page_);
}

long PageModel::page_of_row(long row) const {
  if (row < 1 || row > in_.rows) return 0;
  if (!grouped()) return (row - 1) / per_page_ + 1;
  // The last page with rows whose first row is at or before the row.
  auto it = std::upper_bound(row_page_first_.begin(), row_page_first_.end(), row);
  // upper_bound finds the first page starting after the row, so the one before it holds the row:
  // with first rows 1, 8 and 15, row 10 stops at 15 and belongs to the page starting at 8.
  if (it == row_page_first_.begin()) return 0;
  return row_page_number_[static_cast<std::size_t>(it - row_page_first_.begin() - 1)];
}

PageModel::Pos PageModel::first_pos() const {
  if (in_.rows == 0) return Pos{0, 3, 0};
  if (grouped()) return Pos{1, 0, 0};
  return Pos{1, 1, 0};
}

PageModel::Pos PageModel::next(Pos p) const {
  const int groups = static_cast<int>(in_.group_header.size());
  auto row_start = [&](long r) {
    int l = in_.break_level ? in_.break_level(r) : groups;
    // Row 1 opens every group, whatever break_level says.
    if (r == 1) l = 0;
    return l < groups ? Pos{r, 0, l} : Pos{r, 1, 0};
  };
  auto after_row = [&](long r) { return r >= in_.rows ? Pos{0, 3, 0} : row_start(r + 1); };
  switch (p.phase) {
    case 0:
      if (p.level + 1 < groups) return Pos{p.row, 0, p.level + 1};
      return Pos{p.row, 1, 0};
    case 1: {
      int t = 0;
      // t is the outermost level that closes after this row, and the last row leaves it at 0 so
      // that all close. Trailers then run from the innermost level out to t. With 3 levels and a
      // break at level 1 on the next row, trailers 2 and 1 come first, then headers 1 and 2.
      if (p.row < in_.rows) t = in_.break_level ? in_.break_level(p.row + 1) : groups;
      if (t < groups) return Pos{p.row, 2, groups - 1};
      return after_row(p.row);
    }
    case 2: {
      int t = 0;
      if (p.row < in_.rows) t = in_.break_level ? in_.break_level(p.row + 1) : groups;
      if (p.level - 1 >= t) return Pos{p.row, 2, p.level - 1};
      return after_row(p.row);
    }
    default: return Pos{0, 4, 0};
  }
}

PageModel::Item PageModel::item_at(const Pos& p) const {
  switch (p.phase) {
    case 0: return Item{Item::Kind::GroupHeader, p.row, p.level};
    case 1: return Item{Item::Kind::Detail, p.row, 0};
    case 2: return Item{Item::Kind::GroupTrailer, p.row, p.level};
    default: return Item{Item::Kind::Summary, 0, 0};
  }
}

double PageModel::height_of(const Item& it) const {
  switch (it.kind) {
    case Item::Kind::GroupHeader: return in_.group_header[static_cast<std::size_t>(it.level)];
    case Item::Kind::GroupTrailer: return in_.group_trailer[static_cast<std::size_t>(it.level)];
    case Item::Kind::Detail: return in_.detail;
    case Item::Kind::Summary: return in_.summary;
  }
  return 0;
}

void PageModel::scan() {
  Pos p = first_pos();
  starts_.push_back(p);
  first_rows_.push_back(0);
  last_rows_.push_back(0);
  double used = 0;
  bool content = false;
  while (!at_end(p)) {
    Item it = item_at(p);
    double h = height_of(it);
    bool new_page = false;
    // Breaking only once the page has content keeps an item taller than the page from leaving
    // blank pages before it, and a "newpage" group from skipping a page that is still empty. The
    // newpage and trailer lists need an entry for each header level.
    if (content) {
      if (it.kind == Item::Kind::GroupHeader && in_.group_newpage[static_cast<std::size_t>(it.level)]) new_page = true;
      else if (h > 0 && used + h > avail_ + kEps) new_page = true;
    }
    if (new_page) {
      starts_.push_back(p);
      first_rows_.push_back(0);
      last_rows_.push_back(0);
      used = 0;
      content = false;
    }
    used += h;
    // A detail row counts as content even at height 0, so a "newpage" group after such rows still
    // breaks.
    if (h > 0 || it.kind == Item::Kind::Detail) content = true;
    if (it.kind == Item::Kind::Detail) {
      if (first_rows_.back() == 0) first_rows_.back() = it.row;
      last_rows_.back() = it.row;
    }
    p = next(p);
  }
  // Pages without a row are left out, which keeps the first rows ascending for the binary search
  // in page_of_row; the page number is stored beside each because the indexes no longer match.
  for (std::size_t i = 0; i < first_rows_.size(); ++i) {
    if (first_rows_[i] == 0) continue;
    row_page_first_.push_back(first_rows_[i]);
    row_page_number_.push_back(static_cast<long>(i + 1));
  }
}

std::vector<PageModel::Item> PageModel::items(long page) const {
  std::vector<Item> out;
  if (page < 1 || page > page_count()) return out;
  if (grouped()) {
    Pos p = starts_[static_cast<std::size_t>(page - 1)];
    const bool last = page == page_count();
    // A page ends where the next one starts; the last has no next start and runs until the stream
    // ends.
    const Pos stop = last ? Pos{0, 4, 0} : starts_[static_cast<std::size_t>(page)];
    while (!at_end(p) && (last || p.row != stop.row || p.phase != stop.phase || p.level != stop.level)) {
      out.push_back(item_at(p));
      p = next(p);
    }
    return out;
  }
  for (long r = first_row(page), e = last_row(page); r != 0 && r <= e; ++r)
    out.push_back(Item{Item::Kind::Detail, r, 0});
  // The summary is listed on the last page even at height 0. On a page of its own the loop above
  // adds nothing, as first_row gives 0.
  if (page == pages_) out.push_back(Item{Item::Kind::Summary, 0, 0});
  return out;
}

}  // namespace pb::dw
