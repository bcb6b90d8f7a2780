#pragma once
// The one pagination model of reports and of the composite print page. It knows nothing of windows:
// pages come from the paper, the orientation, the margins and the band heights alone.
//
// All lengths here are pixels at 96 per inch. Object units convert as datawindows/README.md says:
// units 0 (the run time's layout units) 7/32 pixel per unit across and 1/4 down; 1 pixels; 2 thousandths
// of an inch; 3 thousandths of a centimetre.
//
// A page holds the header band, then items (group headers, detail rows, group trailers, the summary) while
// they fit, then the footer band. An item that does not fit goes to the next page; an item taller than a
// whole page is placed alone and cut. A group with "newpage" starts on a fresh page. Items of no height never
// start a page.
#include <functional>
#include <vector>

#include "runtime/dw/definition.h"

namespace pb::dw {

double units_to_px_x(int units, double v);
double units_to_px_y(int units, double v);
// A band's height in pixels, as the definition gives it.
double band_px(const Definition& d, std::string_view band);

// The paper (oriented) and the margins of a definition's print properties.
struct PageGeometry {
  double paper_width = 0;
  double paper_height = 0;
  double left = 0, right = 0, top = 0, bottom = 0;
  double printable_width() const;
  double printable_height() const;
};
PageGeometry page_geometry(const Definition& d);
// The paper of size `number` (the default paper for 0 and for a number without a size), turned for
// landscape; no margins.
PageGeometry paper_geometry(int number, bool landscape);

// The report object whose rows a composite pages by: its first report object in the detail band, else its
// first report object; null for a report that is no composite or has none.
const ObjectDef* pager_object(const Definition& d);
// What a composite's own bands take of every page: its header, its footer and the place above the report
// it pages by.
double composite_frame_height(const Definition& d);

// The least printable area on which a page prints something besides its header and footer. Down: the
// header, the footer and one detail row; for a composite, its frame around what `nested` (the report it
// pages by) needs. Across: a centimetre. On less, every page carries its header and footer and a row cut
// away to nothing.
double least_printable_height(const Definition& d, const Definition* nested = nullptr);
constexpr double kLeastPrintableWidth = 96.0 / 2.54;

class PageModel {
 public:
  struct Input {
    long rows = 0;
    double body = 0;  // the height that header, items and footer share on a page
    double header = 0, footer = 0, detail = 0, summary = 0;
    std::vector<double> group_header, group_trailer;  // per group level, outermost first
    std::vector<bool> group_newpage;
    // The outermost group level that starts a new group at the row (0 for row 1); the number of group
    // levels when none does. Needed only when there are groups.
    std::function<int(long row)> break_level;
    // Whether two inputs make the same pages from the same rows (all but break_level compared).
    bool same_pages(const Input& o) const {
      return rows == o.rows && body == o.body && header == o.header && footer == o.footer && detail == o.detail &&
             summary == o.summary && group_header == o.group_header && group_trailer == o.group_trailer &&
             group_newpage == o.group_newpage;
    }
  };

  struct Item {
    enum class Kind { GroupHeader, Detail, GroupTrailer, Summary } kind;
    long row = 0;  // the row the item belongs to (0 for the summary)
    int level = 0;
  };

  PageModel() = default;
  explicit PageModel(Input in);

  // At least 1: a report without rows still prints its header and footer on one page.
  long page_count() const;
  // The first and last row on a page; 0 when the page has no row (or does not exist).
  long first_row(long page) const;
  long last_row(long page) const;
  // The page of a row; 0 for a row that does not exist.
  long page_of_row(long row) const;
  // What a page holds, in order.
  std::vector<Item> items(long page) const;
  const Input& input() const { return in_; }

 private:
  // A place in the stream of items.
  struct Pos {
    long row = 1;
    int phase = 0;  // 0 group headers, 1 detail, 2 group trailers, 3 summary, 4 end
    int level = 0;
  };
  bool grouped() const { return !in_.group_header.empty(); }
  Pos first_pos() const;
  Pos next(Pos p) const;
  bool at_end(const Pos& p) const { return p.phase == 4; }
  Item item_at(const Pos& p) const;
  double height_of(const Item& it) const;
  void scan();

  Input in_;
  double avail_ = 0;
  // Closed form (no groups): rows per page and pages that hold rows.
  long per_page_ = 1;
  long row_pages_ = 0;
  long pages_ = 1;
  // With groups: where each page starts, and the first and last row on it.
  std::vector<Pos> starts_;
  std::vector<long> first_rows_, last_rows_;
  std::vector<long> row_page_first_, row_page_number_;  // the pages that hold rows
};

}  // namespace pb::dw
