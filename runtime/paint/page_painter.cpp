#include "runtime/paint/page_painter.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPageSize>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/dw/datawindow.h"
#include "runtime/dw/frame_texts.h"
#include "runtime/paint/clip.h"
#include "runtime/paint/colors.h"
#include "runtime/paint/fitted_text.h"
#include "runtime/paint/fonts.h"
#include "runtime/paint/pictures.h"
#include "runtime/paint/text_cache.h"
#include "runtime/paint/text_runs.h"

namespace pb::paint {
namespace {

using dw::ObjectKind;
using dw::ObjectLayout;
using dw::PageBlock;
using dw::PageContent;
using dw::PageItem;

// What one object may show: longer texts are cut (a line longer than this never fits a page at any font
// the painter draws).
constexpr qsizetype kMaxLineChars = 1024;
constexpr qsizetype kMaxLines = 256;
// The widest pen drawn, in page pixels.
constexpr double kMaxPen = 200;
// Scales beyond these draw nothing sensible on any device.
constexpr double kMinScale = 1e-3;
constexpr double kMaxScale = 500;

QColor shade(int gray) { return QColor(gray, gray, gray); }

// The lines of an object's text, cut to what can show.
QStringList text_lines(const std::string& text) {
  // Most cells hold one short line.
  if (text.size() <= static_cast<std::size_t>(kMaxLineChars) && text.find_first_of("\r\n\t") == std::string::npos)
    return {QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))};
  QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min<std::size_t>(text.size(),
                                                                                       kMaxLineChars * kMaxLines * 4)));
  s.remove(u'\r');
  QStringList lines = s.split(u'\n');
  if (lines.size() > kMaxLines) lines.resize(kMaxLines);
  for (QString& l : lines) {
    l.replace(u'\t', u' ');
    if (l.size() > kMaxLineChars) l.truncate(kMaxLineChars);
  }
  return lines;
}

// The band a block shows, for its colour.
std::string band_name(const PageBlock& b) {
  switch (b.kind) {
    case PageBlock::Kind::Header: return "header";
    case PageBlock::Kind::GroupHeader: return "header." + std::to_string(b.level + 1);
    case PageBlock::Kind::Detail: return "detail";
    case PageBlock::Kind::GroupTrailer: return "trailer." + std::to_string(b.level + 1);
    case PageBlock::Kind::Summary: return "summary";
    case PageBlock::Kind::Footer: return "footer";
    case PageBlock::Kind::Layer: return {};
  }
  return {};
}

bool in_layer(const ObjectLayout& o) { return o.band == "foreground" || o.band == "background"; }

bool writes_text(const ObjectLayout& o) {
  return o.kind == ObjectKind::Text || o.kind == ObjectKind::Column || o.kind == ObjectKind::Compute;
}

// Where a text's lines are fitted in its box: a little room inside the box's edges, more inside a border.
QRectF text_box(const ObjectLayout& o, const QRectF& box) {
  return box.adjusted(o.border ? 3 : 1, 0, o.border ? -3 : -1, 0);
}

// Draws the blocks of a page or form. Coordinates: page pixels from the sheet's top-left corner (the
// paper's, or the form's); the items stand in the frame whose origin is `frame` (the margins' corner).
class Drawer {
 public:
  Drawer(QPainter& p, const PageContent& c, const QRectF& sheet, const QRectF& visible, const QPointF& frame,
         double width, TextCache& texts)
      : p_(p), c_(c), sheet_(sheet), visible_(visible), frame_(frame), width_(width), texts_(texts) {}

  void draw() {
    place_frame_texts();
    for (const PageBlock& b : c_.blocks) block(b);
    runs_.finish();
  }

 private:
  const dw::Layout* layout_of(const PageBlock& b) const {
    return (b.nested ? c_.nested_layout : c_.layout).get();
  }

  void block(const PageBlock& b) {
    const QRectF band = finite_rect(frame_.x(), frame_.y() + b.y, width_, b.height);
    if (const dw::Layout* layout = layout_of(b); layout && b.kind != PageBlock::Kind::Layer) {
      if (const dw::BandLayout* bl = layout->band(band_name(b))) {
        const QColor color = report_color(bl->color.value, Qt::transparent);
        const QRectF area = band.intersected(visible_);
        if (color.alpha() != 0 && !area.isEmpty()) {
          runs_.finish();
          p_.fillRect(area, color);
        }
      }
    }
    // An item is cut at its band's edges, the page layer's only at the sheet's: `bounds` whatever part is
    // in sight, `area` the part drawn now.
    const QRectF rows = QRectF(sheet_.left(), band.top(), sheet_.width(), band.height()).intersected(sheet_);
    // A composite's own header, page layer and footer frame its pages (the print page's titles, print date
    // and footer): their texts keep whole on the printable width.
    const bool frame = c_.nested_layout && !b.nested;
    for (const PageItem& item : b.items) {
      if (!item.object) continue;
      const bool layer = b.kind == PageBlock::Kind::Layer || in_layer(*item.object);
      const QRectF& bounds = layer ? sheet_ : rows;
      const QRectF area = bounds.intersected(visible_);
      if (area.isEmpty()) continue;
      draw_item(item, frame_.y() + b.y, bounds, area, frame);
    }
  }

  int units_of(const ObjectLayout& o) const {
    for (const auto* l : {c_.layout.get(), c_.nested_layout.get()})
      if (l && !l->objects.empty() && &o >= l->objects.data() && &o < l->objects.data() + l->objects.size())
        return l->units;
    return 1;
  }

  double pen_width(const ObjectLayout& o) const {
    const double w = dw::units_to_px_x(units_of(o), o.pen.width);
    return std::isfinite(w) ? std::clamp(w, 0.0, kMaxPen) : 0;
  }

  const ReportText& font(const ObjectLayout& o) {
    auto [it, added] = fonts_.try_emplace(&o, nullptr);
    if (added) it->second = &texts_.font(o.font, font_scale_);
    return *it->second;
  }

  // An item's box, in a block whose top is at `top` (page pixels).
  QRectF item_box(const PageItem& item, double top) const {
    return finite_rect(frame_.x() + item.x, top + item.y, item.width, item.height);
  }

  // The printable width across the sheet, on the paper.
  QRectF printable() const {
    const double from = std::max(frame_.x(), sheet_.left()), to = std::min(frame_.x() + width_, sheet_.right());
    return to > from ? QRectF(from, sheet_.top(), to - from, sheet_.height()) : QRectF();
  }

  // The page frame's texts keep whole on the printable width and apart from each other (frame_texts.h):
  // the stretch each may show in.
  void place_frame_texts() {
    if (!c_.nested_layout) return;
    const QRectF printable_width = printable();
    if (printable_width.isEmpty()) return;
    std::vector<const PageItem*> items;
    std::vector<QRectF> boxes;
    std::vector<dw::FrameText> texts;
    for (const PageBlock& b : c_.blocks) {
      if (b.nested) continue;
      for (const PageItem& item : b.items)
        if (item.object && writes_text(*item.object) && !item.text.empty()) {
          const QRectF box = item_box(item, frame_.y() + b.y);
          if (box.isEmpty()) continue;
          items.push_back(&item);
          boxes.push_back(text_box(*item.object, box));
          texts.push_back({boxes.back().left(), boxes.back().width(), item.object->alignment,
                           font(*item.object).metrics().horizontalAdvance(QChar(u' '))});
        }
    }
    const std::vector<dw::FrameRoom> rooms = dw::frame_rooms(
        texts, printable_width.left(), printable_width.right(),
        [&](std::size_t i, const std::function<dw::FitBox(double)>& box_of) {
          const ReportText& f = font(*items[i]->object);
          dw::FrameSpan span;
          for (const QString& line : text_lines(items[i]->text)) {
            const FittedText fitted = f.fit(line, box_of(f.width(line)), items[i]->object->alignment,
                                            items[i]->number);
            if (fitted.text.isEmpty()) continue;
            span.left = span.shows ? std::min(span.left, fitted.x) : fitted.x;
            span.right = span.shows ? std::max(span.right, fitted.x + fitted.width) : fitted.x + fitted.width;
            span.shows = true;
          }
          return span;
        },
        [&](std::size_t i, std::size_t j) {
          return boxes[i].top() < boxes[j].bottom() && boxes[j].top() < boxes[i].bottom();
        });
    for (std::size_t i = 0; i < items.size(); ++i)
      if (rooms[i].shows) frame_room_[items[i]] = {rooms[i].from, rooms[i].to};
  }

  void draw_item(const PageItem& item, double top, const QRectF& bounds, const QRectF& area, bool frame) {
    const ObjectLayout& o = *item.object;
    if (o.kind == ObjectKind::Line) {
      line(item, top, area);
      return;
    }
    const QRectF box = item_box(item, top);
    if (box.isEmpty()) return;
    // Room around the area for borders and pens, so that the edges of a box cut to it stay out of sight.
    const double pen = pen_width(o);
    const QRectF reach = area.adjusted(-pen - 4, -pen - 4, pen + 4, pen + 4);
    // The page frame's texts may stand anywhere across the room place_frame_texts leaves them.
    const bool moves_in = frame && writes_text(o);
    QRectF across;
    if (moves_in) {
      const auto room = frame_room_.find(&item);
      if (room != frame_room_.end())
        across = QRectF(room->second.first, box.top(), room->second.second - room->second.first, box.height());
    }
    if (!box.intersects(reach) && !across.intersects(reach)) return;
    const QRectF shown = box.intersected(reach);
    switch (o.kind) {
      case ObjectKind::Text:
      case ObjectKind::Column:
      case ObjectKind::Compute:
        background(item, shown, area);
        text(item, text_box(o, box), moves_in ? across.intersected(bounds) : box.intersected(bounds), area,
             o.alignment, moves_in);
        border(o.border, shown, area);
        break;
      case ObjectKind::Picture:
        picture(o, box, box.intersected(area));
        border(o.border, shown, area);
        break;
      case ObjectKind::Rectangle:
      case ObjectKind::RoundRectangle:
      case ObjectKind::Ellipse:
        shape(item, box, reach, area);
        break;
      case ObjectKind::GroupBox:
        group_box(item, box, shown, bounds, area);
        break;
      case ObjectKind::Button:
        panel(shown, area, true);
        text(item, box, box.intersected(bounds), area, 2);
        break;
      case ObjectKind::Line:
      case ObjectKind::Report: break;
    }
  }

  void background(const PageItem& item, const QRectF& shown, const QRectF& area) {
    if (item.object->background_mode != 0) return;
    const QColor color = report_color(item.background_color, Qt::transparent);
    if (color.alpha() == 0) return;
    runs_.finish();
    p_.fillRect(shown.intersected(area), color);
  }

  // The text's lines in the box: each fitted across as fit_text says (whole characters ended by "…", or "#"
  // marks for a number too wide), down centred when they fit, else from the top, with the lines whose middle
  // lies below the box left out. `room`: the part of the sheet that may show text, whatever part is in
  // sight (the box's, or with `move_in` the printable width the text keeps whole on); `area`: the part drawn
  // now. Only what shows is drawn, so a PDF holds no hidden text. Lines drawn whole go in runs_ with the
  // lines before them.
  void text(const PageItem& item, const QRectF& box, const QRectF& room, const QRectF& area, int alignment,
            bool move_in = false) {
    const QRectF clip = room.intersected(area);
    if (clip.isEmpty() || item.text.empty()) return;
    const ReportText& f = font(*item.object);
    const ReportMetrics& fm = f.metrics();
    const QStringList lines = text_lines(item.text);
    const double line_height = fm.height();
    const double total = line_height * static_cast<double>(lines.size());
    const double top = total <= box.height() ? box.top() + (box.height() - total) / 2 : box.top();
    const QColor color = report_color(item.color, Qt::black);
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const double y = top + line_height * static_cast<double>(i);
      if (y > clip.bottom() || (i > 0 && y + line_height / 2 > room.bottom())) break;
      if (y + line_height < clip.top() || lines[i].isEmpty()) continue;
      const dw::FitBox across =
          move_in ? dw::frame_box({box.left(), box.width(), alignment}, f.width(lines[i]), room.left(), room.right())
                  : dw::FitBox{box.left(), box.width(), room.left(), room.right(), false};
      const FittedText fitted = f.fit(lines[i], across, alignment, item.number);
      if (fitted.text.isEmpty() || fitted.x > clip.right() || fitted.x + fitted.width < clip.left()) continue;
      const QRectF ink(fitted.x, y, fitted.width, line_height);
      if (clip.contains(ink)) {
        f.draw(runs_, fitted, y + fm.ascent(), color);
        continue;
      }
      runs_.finish();
      p_.save();
      p_.setClipRect(clip, Qt::IntersectClip);
      p_.setPen(color);
      f.draw(p_, fitted, y + fm.ascent());
      p_.restore();
    }
  }

  void border(int kind, const QRectF& r, const QRectF& area) {
    if (kind <= 0 || kind > 6 || r.isEmpty()) return;
    runs_.finish();
    p_.save();
    p_.setClipRect(area.adjusted(-3, -3, 3, 3), Qt::IntersectClip);
    p_.setBrush(Qt::NoBrush);
    switch (kind) {
      case 1:  // shadow box
        p_.fillRect(QRectF(r.left() + 2, r.bottom(), r.width(), 2), shade(128));
        p_.fillRect(QRectF(r.right(), r.top() + 2, 2, r.height()), shade(128));
        p_.setPen(QPen(Qt::black, 1));
        p_.drawRect(r);
        break;
      case 2:  // box
        p_.setPen(QPen(Qt::black, 1));
        p_.drawRect(r);
        break;
      case 3:  // resize: a double frame
        p_.setPen(QPen(shade(128), 1));
        p_.drawRect(r.adjusted(-2, -2, 2, 2));
        p_.setPen(QPen(Qt::black, 1));
        p_.drawRect(r);
        break;
      case 4:  // underline
        p_.setPen(QPen(Qt::black, 1));
        p_.drawLine(QLineF(r.bottomLeft(), r.bottomRight()));
        break;
      case 5:  // lowered
      case 6:  // raised
        bevel(r, kind == 6);
        break;
      default: break;
    }
    p_.restore();
  }

  void bevel(const QRectF& r, bool raised) {
    const QColor light = Qt::white, dark = shade(128);
    p_.setPen(QPen(raised ? light : dark, 1));
    p_.drawLine(QLineF(r.topLeft(), r.topRight()));
    p_.drawLine(QLineF(r.topLeft(), r.bottomLeft()));
    p_.setPen(QPen(raised ? dark : light, 1));
    p_.drawLine(QLineF(r.bottomLeft(), r.bottomRight()));
    p_.drawLine(QLineF(r.topRight(), r.bottomRight()));
  }

  void panel(const QRectF& r, const QRectF& area, bool raised) {
    runs_.finish();
    p_.fillRect(r.intersected(area), report_color(67108864u, Qt::lightGray));
    p_.save();
    p_.setClipRect(area.adjusted(-3, -3, 3, 3), Qt::IntersectClip);
    bevel(r, raised);
    p_.restore();
  }

  // The visible part of the picture, from the matching part of its image: no image larger than its file.
  void picture(const ObjectLayout& o, const QRectF& box, const QRectF& shown) {
    if (shown.isEmpty()) return;
    const QImage image = report_picture(o.filename);
    if (image.isNull()) return;
    runs_.finish();
    const double sx = image.width() / box.width(), sy = image.height() / box.height();
    const QRectF source((shown.left() - box.left()) * sx, (shown.top() - box.top()) * sy, shown.width() * sx,
                        shown.height() * sy);
    p_.save();
    p_.setRenderHint(QPainter::SmoothPixmapTransform);
    p_.drawImage(shown, image, source);
    p_.restore();
  }

  QPen pen_of(const PageItem& item) const {
    const ObjectLayout& o = *item.object;
    if (o.pen.style == 5) return Qt::NoPen;
    const QColor color = report_color(item.pen_color, Qt::black);
    if (color.alpha() == 0) return Qt::NoPen;
    QPen pen(color, std::max(pen_width(o), 0.0));
    static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                               Qt::DashDotDotLine};
    pen.setStyle(o.pen.style >= 0 && o.pen.style < 5 ? kStyles[o.pen.style] : Qt::SolidLine);
    return pen;
  }

  QBrush brush_of(const PageItem& item) const {
    const int hatch = item.object->brush.hatch;
    if (hatch == 8) return Qt::NoBrush;
    const QColor color = report_color(item.brush_color, Qt::white);
    if (color.alpha() == 0) return Qt::NoBrush;
    static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::BDiagPattern,     Qt::VerPattern,
                                                  Qt::CrossPattern, Qt::FDiagPattern,     Qt::DiagCrossPattern,
                                                  Qt::Dense4Pattern};
    return QBrush(color, hatch >= 0 && hatch < 7 ? kHatches[hatch] : Qt::SolidPattern);
  }

  void line(const PageItem& item, double top, const QRectF& area) {
    const QPen pen = pen_of(item);
    if (pen.style() == Qt::NoPen) return;
    const double reach = pen.widthF() + 4;
    const QLineF whole(frame_.x() + item.x1, top + item.y1, frame_.x() + item.x2, top + item.y2);
    const auto seen = clip_line(whole, area.adjusted(-reach, -reach, reach, reach));
    if (!seen) return;
    runs_.finish();
    p_.save();
    p_.setClipRect(area.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    p_.setPen(pen);
    p_.drawLine(*seen);
    p_.restore();
  }

  // A shape far larger than the area becomes the polygon of its part inside `reach`: its outline there is
  // the shape's own, and the cut edges lie outside what is drawn.
  void shape(const PageItem& item, const QRectF& box, const QRectF& reach, const QRectF& area) {
    const ObjectKind kind = item.object->kind;
    runs_.finish();
    p_.save();
    p_.setClipRect(area.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    p_.setRenderHint(QPainter::Antialiasing, kind != ObjectKind::Rectangle);
    p_.setPen(pen_of(item));
    p_.setBrush(brush_of(item));
    const bool bounded = reach.adjusted(-reach.width(), -reach.height(), reach.width(), reach.height()).contains(box);
    if (kind == ObjectKind::Rectangle) {
      p_.drawRect(box.intersected(reach));
    } else if (bounded && kind == ObjectKind::Ellipse) {
      p_.drawEllipse(box);
    } else if (bounded) {
      const double radius = std::min({box.width() / 4, box.height() / 4, 8.0});
      p_.drawRoundedRect(box, radius, radius);
    } else {
      const QPolygonF outline =
          kind == ObjectKind::Ellipse ? ellipse_polygon(box, reach) : QPolygonF(box.intersected(reach));
      const QPolygonF part = clip_polygon(outline, reach);
      if (part.size() >= 3) p_.drawPolygon(part);
    }
    p_.restore();
  }

  void group_box(const PageItem& item, const QRectF& box, const QRectF& shown, const QRectF& bounds,
                 const QRectF& area) {
    const ReportText& f = font(*item.object);
    const ReportMetrics& fm = f.metrics();
    const double half = fm.height() / 2;
    runs_.finish();
    p_.save();
    p_.setClipRect(area.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    p_.setPen(QPen(shade(128), 1));
    p_.setBrush(Qt::NoBrush);
    QRectF frame = shown;
    if (box.top() + half >= shown.top()) frame.setTop(box.top() + half);
    if (!frame.isEmpty()) p_.drawRect(frame);
    p_.restore();
    const QRectF caption(box.left() + 8, box.top(), std::max(0.0, box.width() - 16), fm.height());
    if (!item.text.empty()) {
      const double w = f.fit(text_lines(item.text).value(0), {0, caption.width()}, 0, false).width;
      const QRectF gap = QRectF(caption.left() - 2, caption.top(), w + 4, caption.height()).intersected(area);
      if (!gap.isEmpty()) p_.fillRect(gap, Qt::white);
    }
    text(item, caption, caption.intersected(bounds), area, 0);
  }

  QPainter& p_;
  const PageContent& c_;
  QRectF sheet_;
  QRectF visible_;
  QPointF frame_;
  double width_;
  TextCache& texts_;
  const int font_scale_ = font_scale(p_);
  std::unordered_map<const ObjectLayout*, const ReportText*> fonts_;
  // The room across the sheet each of the page frame's texts may take (place_frame_texts).
  std::unordered_map<const PageItem*, std::pair<double, double>> frame_room_;
  // Lines drawn whole, gathered into runs where the device writes its text state with each (a PDF).
  TextRuns runs_{p_};
};

// Sets up the painter for a sheet of `size` page pixels at the placement: the part of the sheet in sight,
// in page pixels, or an empty rectangle when nothing is.
QRectF begin_sheet(QPainter& painter, const QSizeF& size, const Placement& at) {
  QPaintDevice* device = painter.device();
  if (!device || !std::isfinite(at.scale) || at.scale < kMinScale || at.scale > kMaxScale) return {};
  if (!std::isfinite(at.origin.x()) || !std::isfinite(at.origin.y())) return {};
  const QRectF device_area =
      at.exposed.isEmpty() ? QRectF(0, 0, device->width(), device->height()) : at.exposed.normalized();
  painter.translate(at.origin);
  painter.scale(at.scale, at.scale);
  bool invertible = false;
  const QTransform to_sheet = painter.combinedTransform().inverted(&invertible);
  if (!invertible) return {};
  return to_sheet.mapRect(device_area).intersected(QRectF(QPointF(0, 0), size));
}

void draw_sheet(QPainter& painter, const PageContent& content, const QSizeF& size, const QColor& fill,
                const QPointF& frame, double frame_width, const Placement& at, TextCache* texts) {
  if (size.isEmpty() || !std::isfinite(size.width()) || !std::isfinite(size.height())) return;
  painter.save();
  const QRectF visible = begin_sheet(painter, size, at);
  if (!visible.isEmpty()) {
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(visible, fill);
    std::optional<TextCache> own;
    TextCache& kept = texts ? *texts : own.emplace();
    kept.trim();
    Drawer(painter, content, QRectF(QPointF(0, 0), size), visible, frame, frame_width, kept).draw();
  }
  painter.restore();
}

}  // namespace

double scale_for(const QPaintDevice& device, double zoom_percent) {
  const double zoom = std::isfinite(zoom_percent) ? std::clamp(zoom_percent, kMinZoom, kMaxZoom) : 100.0;
  const int dpi = device.logicalDpiX();
  return (dpi > 0 ? dpi : 96) / 96.0 * zoom / 100.0;
}

QSizeF paper_size(const dw::PageGeometry& g) { return QSizeF(g.paper_width, g.paper_height); }

QPageLayout page_layout(const dw::PageGeometry& g) {
  // Points are 1/72 inch, page pixels 1/96.
  const QSizeF points(g.paper_width * 72.0 / 96.0, g.paper_height * 72.0 / 96.0);
  const bool landscape = points.width() > points.height();
  const QPageSize size(landscape ? points.transposed() : points, QPageSize::Point, QString(), QPageSize::ExactMatch);
  return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

void paint_page(QPainter& painter, const PageContent& page, const Placement& at, TextCache* texts) {
  if (page.blocks.empty()) return;
  const dw::PageGeometry& g = page.geometry;
  draw_sheet(painter, page, paper_size(g), Qt::white, QPointF(g.left, g.top), g.printable_width(), at, texts);
}

bool paint_page(QPainter& painter, const DataWindowBase& report, long page, const Placement& at, TextCache* texts) {
  if (page < 1 || page > report.page_count()) return false;
  paint_page(painter, report.page_content(page), at, texts);
  return true;
}

void paint_form(QPainter& painter, const PageContent& form, const QSizeF& size, const QColor& background,
                const Placement& at, TextCache* texts) {
  draw_sheet(painter, form, size, background.alpha() == 0 ? QColor(Qt::white) : background, QPointF(0, 0),
             size.width(), at, texts);
}

}  // namespace pb::paint
