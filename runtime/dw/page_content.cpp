/*
 * Turns one page of a paged report into blocks of items whose text and colours are already worked
 * out. One routine places a band: it drops hidden objects, evaluates the others against a row
 * context and leaves their y relative to the block, so only blocks know how far down the page they
 * stand. The body builder stacks what the page model lists for the page and hangs the footer from
 * the bottom. A plain report goes through it once; a composite puts its own header, layer and
 * footer around its nested report's body.
 */
#include "runtime/dw/page_content.h"

#include "runtime/dw/row_context.h"

namespace pb::dw {
namespace {

using Kind = PageBlock::Kind;

// What an object shows at a row, and whether it is a number.
struct Shown {
  std::string text;
  bool number = false;
};

Shown shown(const Value& v) { return {display_text(v), v.is_number()}; }

Shown shown_text(const ObjectLayout& o, const RowContext& ctx) {
  switch (o.kind) {
    case ObjectKind::Text:
    case ObjectKind::GroupBox:
    case ObjectKind::Button: return {o.text};
    case ObjectKind::Column: {
      // A column object without a column number (-1) is looked up by its own name instead, and
      // shows nothing when the name gives no value.
      if (o.column >= 0) return shown(ctx.column_value(static_cast<std::size_t>(o.column)));
      auto v = ctx.name_value(o.name);
      return v ? shown(*v) : Shown{};
    }
    case ObjectKind::Compute: {
      // Three outcomes are kept apart: no expression shows nothing, while one that did not parse
      // or gives no value for this row shows "!". The "!" is not flagged as a number.
      if (!o.expression_text) return {};
      if (!o.expression) return {"!"};
      auto v = o.expression->evaluate(ctx);
      return v ? shown(*v) : Shown{"!"};
    }
    default: return {};
  }
}

// The shown objects of a band at a row. Nested reports inside a band are not drawn; shapes and pictures of
// no width neither (a line has its ends instead).
void place_band(const Layout& layout, const BandLayout* band, const RowContext& ctx, double x_offset,
                std::vector<PageItem>& out) {
  if (!band) return;
  for (std::size_t i : band->objects) {
    const ObjectLayout& o = layout.objects[i];
    if (o.kind == ObjectKind::Report) continue;
    if (!o.visible.at(ctx)) continue;
    // A line is let through whatever its width, since a vertical one has none; it is drawn from
    // its ends.
    if (o.kind != ObjectKind::Line && o.px_width <= 0) continue;
    PageItem item;
    // Points into the layout's own vector, so the item is valid only while that layout lives;
    // PageContent holds the layouts for this reason.
    item.object = &o;
    // Only x takes the offset, which moves a nested report across to its place. The vertical shift
    // is already in the block's y, and adding it here would count it twice.
    item.x = x_offset + o.px_x;
    item.y = o.px_y;
    item.width = o.px_width;
    item.height = o.px_height;
    item.x1 = x_offset + o.px_x1;
    item.y1 = o.px_y1;
    item.x2 = x_offset + o.px_x2;
    item.y2 = o.px_y2;
    Shown what = shown_text(o, ctx);
    item.text = std::move(what.text);
    item.number = what.number;
    item.color = o.color.at(ctx);
    item.background_color = o.background_color.at(ctx);
    item.pen_color = o.pen.color.at(ctx);
    item.brush_color = o.brush.color.at(ctx);
    out.push_back(std::move(item));
  }
}

PageBlock block(Kind kind, double y, double height, long row = 0, bool nested = false, int level = 0) {
  PageBlock b;
  b.kind = kind;
  b.y = y;
  b.height = height;
  b.row = row;
  b.nested = nested;
  b.level = level;
  return b;
}

// The page layer's objects: those standing within the header join it, the rest form a block of their own.
void place_layer(const Layout& layout, const RowContext& ctx, double header_height, PageBlock& header,
                 PageBlock& rest) {
  std::vector<PageItem> layer;
  place_band(layout, layout.band("foreground"), ctx, 0, layer);
  place_band(layout, layout.band("background"), ctx, 0, layer);
  // Layer objects are placed from the top of the printable area. They can join the header
  // unchanged because both callers' headers start at y 0. An object exactly at the header's height
  // goes to the other block: with a header of 40, y 39 joins it and y 40 does not.
  for (auto& item : layer) (item.y < header_height ? header.items : rest.items).push_back(std::move(item));
}

// A report's header, the items of the page (group headers and trailers, detail rows, the summary) stacked
// from `top`, and its footer standing on `bottom`.
struct Body {
  PageBlock header;
  std::vector<PageBlock> items;
  PageBlock footer;
};

Body report_body(const ReportView& v, long page, long page_total, double x_offset, double top, double bottom,
                 bool nested) {
  const Definition& d = *v.def;
  const Layout& layout = *v.layout;
  // 0 when the page holds no row, as on a page with only the summary; the header and footer are
  // then evaluated at row 0.
  const long first = v.pages->first_row(page);
  auto ctx_at = [&](long row) { return RowContext(d, layout, *v.rows, row, page, page_total, v.current_row); };
  std::vector<const BandLayout*> group_headers, group_trailers;
  // Band names count group levels from 1 but items count from 0, so "header.1" lands at index 0. A
  // band the layout lacks is stored as null to keep the indexes in step; it takes no height and
  // places nothing.
  for (std::size_t g = 1; g <= d.groups.size(); ++g) {
    group_headers.push_back(layout.band("header." + std::to_string(g)));
    group_trailers.push_back(layout.band("trailer." + std::to_string(g)));
  }
  const BandLayout* detail = layout.band("detail");
  const BandLayout* summary = layout.band("summary");
  const BandLayout* header = layout.band("header");
  const BandLayout* footer = layout.band("footer");
  auto height = [](const BandLayout* b) { return b ? b->px_height : 0.0; };

  Body body;
  body.header = block(Kind::Header, top, height(header), first, nested);
  place_band(layout, header, ctx_at(first), x_offset, body.header.items);
  double y = top + height(header);
  for (const auto& item : v.pages->items(page)) {
    const BandLayout* band = nullptr;
    Kind kind = Kind::Detail;
    long row = item.row;
    switch (item.kind) {
      case PageModel::Item::Kind::GroupHeader:
        band = group_headers[static_cast<std::size_t>(item.level)];
        kind = Kind::GroupHeader;
        break;
      case PageModel::Item::Kind::Detail: band = detail; break;
      case PageModel::Item::Kind::GroupTrailer:
        band = group_trailers[static_cast<std::size_t>(item.level)];
        kind = Kind::GroupTrailer;
        break;
      case PageModel::Item::Kind::Summary:
        band = summary;
        kind = Kind::Summary;
        // The summary's item carries row 0, so it is evaluated at the last row of the primary
        // buffer instead, or at 0 when there are no rows.
        row = static_cast<long>(v.rows->primary.size());
        break;
    }
    PageBlock b = block(kind, y, height(band), row, nested, item.level);
    place_band(layout, band, ctx_at(row), x_offset, b.items);
    y += b.height;
    body.items.push_back(std::move(b));
  }
  // Measured up from the bottom, not from where the rows ended, so the footer stands at the same
  // place on a short last page.
  body.footer = block(Kind::Footer, bottom - height(footer), height(footer), first, nested);
  place_band(layout, footer, ctx_at(first), x_offset, body.footer.items);
  return body;
}

void append(std::vector<PageBlock>& to, std::vector<PageBlock>& blocks) {
  for (auto& b : blocks) to.push_back(std::move(b));
}

}  // namespace

PageContent page_content(const ReportView& report, long page, const ReportView* nested,
                         const ObjectLayout* nested_object) {
  PageContent c;
  const Definition& d = *report.def;
  const Layout& layout = *report.layout;
  c.page = page;
  c.geometry = page_geometry(d);
  c.layout = report.layout;
  // A composite takes its page count from the nested report, while the paper and margins stay its
  // own.
  const ReportView& pager = nested ? *nested : report;
  c.page_count = pager.pages->page_count();
  const double page_height = c.geometry.printable_height();
  const double header_height = layout.band_px_height("header");
  const double footer_height = layout.band_px_height("footer");

  if (!nested) {
    Body body = report_body(report, page, c.page_count, 0, 0, page_height, false);
    RowContext ctx(d, layout, *report.rows, report.pages->first_row(page), page, c.page_count, report.current_row);
    PageBlock rest = block(Kind::Layer, 0, page_height);
    place_layer(layout, ctx, header_height, body.header, rest);
    c.blocks.push_back(std::move(body.header));
    append(c.blocks, body.items);
    c.blocks.push_back(std::move(rest));
    c.blocks.push_back(std::move(body.footer));
    return c;
  }

  // The composite's own header, page layer and footer, around its nested report's part of the page.
  c.nested_layout = nested->layout;
  // The composite's own bands are evaluated at row 0 on every page, as the rows being paged belong
  // to the nested report.
  RowContext ctx(d, layout, *report.rows, 0, page, c.page_count, report.current_row);
  PageBlock header = block(Kind::Header, 0, header_height);
  place_band(layout, layout.band("header"), ctx, 0, header.items);
  PageBlock rest = block(Kind::Layer, 0, page_height);
  place_layer(layout, ctx, header_height, header, rest);
  c.blocks.push_back(std::move(header));
  const double x_offset = nested_object ? nested_object->px_x : 0;
  const double top = header_height + (nested_object ? nested_object->px_y : 0);
  // The nested body starts below the composite's header plus the report object's own y: a header
  // of 40 and an object at 10 give a top of 50. It ends where the composite's footer begins. The
  // nested report's foreground and background are not placed, as only the outer layout goes
  // through place_layer.
  Body body = report_body(*nested, page, c.page_count, x_offset, top, page_height - footer_height, true);
  c.blocks.push_back(std::move(body.header));
  append(c.blocks, body.items);
  c.blocks.push_back(std::move(body.footer));
  c.blocks.push_back(std::move(rest));
  PageBlock footer = block(Kind::Footer, page_height - footer_height, footer_height);
  place_band(layout, layout.band("footer"), ctx, 0, footer.items);
  c.blocks.push_back(std::move(footer));
  return c;
}

}  // namespace pb::dw
