/*
 * Shows a DataWindow control in a scroll area, either as a form scrolled row by row or, in
 * preview, as one print page on paper scrolled by pixels. sync_control reads the control's state
 * into the view's fields; scroll bars, painting and hit testing work from these and share
 * placement(), so a click lands on what is drawn there. Mouse, key and wheel input goes to
 * dw::person through act(), and a page turned that way comes back through sync_control. Two flags
 * tell the view's own scroll bar changes from the person's scrolling.
 */
#include "runtime/screen/datawindow_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "runtime/builtins.h"
#include "runtime/dw/definition.h"
#include "runtime/dw/pagination.h"
#include "runtime/dw/person.h"
#include "runtime/paint/colors.h"
#include "runtime/paint/form_content.h"
#include "runtime/paint/hit_test.h"
#include "runtime/paint/rulers.h"
#include "runtime/screen/screen.h"

namespace pb::screen {
namespace {

// Grey round the paper in preview, as wide on every side.
constexpr double kGap = 12;
const QColor kDesk(171, 171, 171);
// Widths beyond this are not scrolled to: a report object placed far out does not make the bar endless.
constexpr double kMaxFormWidth = 100000;

bool yes(const std::string& answer) { return lower_ascii(answer) == "yes"; }

double number_or(const std::string& text, double otherwise) {
  return isnumber(text) ? to_double_value(text) : otherwise;
}

int clamp_int(double v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, 0.0, 1e9)) : 0; }

}  // namespace

DataWindowView::DataWindowView(DataWindow& control, QWidget* parent, Screen& screen)
    : ControlView(control, parent, screen) {
  setFocusPolicy(Qt::ClickFocus);
  viewport()->setAutoFillBackground(false);
  // The form's vertical bar counts rows, so a step is one row; arrange_scroll_bars changes it to
  // 20 pixels for preview.
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setSingleStep(20);
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int action) { scroll_past_page(action); });
}

void DataWindowView::sync_control(DataWindow& dw) {
  set_border(*this, dw.border, dw.borderstyle);
  setVerticalScrollBarPolicy(dw.vscrollbar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(dw.hscrollbar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);

  // The print page is always shown as it prints.
  preview_ = dw.definition().composite() || yes(dw.describe("datawindow.print.preview"));
  rulers_ = yes(dw.describe("datawindow.print.preview.rulers"));
  zoom_ = std::clamp(number_or(dw.describe("datawindow.print.preview.zoom"), 100), paint::kMinZoom, paint::kMaxZoom);
  page_ = dw.current_page();
  geometry_ = dw::page_geometry(dw.definition());
  if (preview_) {
    // Forgetting the page makes the form, when preview ends, differ from any page but 0 and so
    // start at the first row of the page shown last.
    seen_page_ = 0;
  } else {
    // The form follows the engine's page when a script or a button turned it; its own scrolling moves the
    // page with it.
    if (own_scroll_) seen_page_ = page_;
    // If the person scrolls to row 21 and that row lies on page 2, page 2 already counts as seen
    // and row 21 stays on top; if a script turns to page 2, the top row jumps to that page's first
    // row.
    if (page_ != seen_page_) {
      seen_page_ = page_;
      top_row_ = dw.first_row_on_page();
    }
    // The inner max keeps the upper bound at 1 or more, so an empty DataWindow gives row 1 and
    // std::clamp never gets bounds in the wrong order.
    top_row_ = std::clamp(top_row_, 1L, std::max(1L, dw.rowcount()));
    form_color_ = paint::report_color(
        static_cast<std::uint32_t>(std::clamp(number_or(dw.describe("datawindow.color"), 16777215), 0.0, 4294967295.0)),
        Qt::white);
    // Measured on what content() gives for the present top row, so preview_ and top_row_ must be
    // settled before this, and the scroll bars arranged after it.
    form_width_ = 0;
    for (const auto& b : content().blocks)
      for (const auto& item : b.items) {
        const double right = std::max(item.x + item.width, std::max(item.x1, item.x2));
        if (std::isfinite(right)) form_width_ = std::max(form_width_, std::min(right, kMaxFormWidth));
      }
  }
  arrange_scroll_bars();
  // A page turned to in preview shows from its top, across where the person had scrolled to (its columns
  // stand where the last page's did); scrolled back past a page's start, turn_page then shows the page
  // before from its bottom. A row asked for (第一页 on the first page) shows its page from the top as well.
  if (preview_ && (page_ != preview_page_ || dw.row_scrolls() != preview_row_scrolls_))
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
  // Zero outside preview makes entering preview count as a turned page, which then shows from its
  // top.
  preview_page_ = preview_ ? page_ : 0;
  preview_row_scrolls_ = dw.row_scrolls();
  viewport()->update();
}

// Maps page coordinates to viewport pixels. The form has no vertical offset, because its content
// already begins at top_row_. In preview, paper that fits is centred beside the ruler: without a
// ruler, paper 600 wide in a view of 800 starts at 100. Wider paper starts at the gap less the
// scrolled distance.
paint::Placement DataWindowView::placement() const {
  const QSizeF view = viewport()->size();
  if (!preview_) {
    return {QPointF(-horizontalScrollBar()->value(), 0), paint::scale_for(*viewport(), 100), {}};
  }
  const double scale = paint::scale_for(*viewport(), zoom_);
  const QSizeF paper = paint::paper_size(geometry_) * scale;
  const double ruler = rulers() ? paint::kRulerThickness : 0;
  const double width = paper.width() + 2 * kGap + ruler;
  const double x = width <= view.width() ? ruler + (view.width() - ruler - paper.width()) / 2
                                         : ruler + kGap - horizontalScrollBar()->value();
  return {QPointF(std::round(x), ruler + kGap - verticalScrollBar()->value()), scale, {}};
}

// The offset of the page's content from the paper's corner, which is where placement() has its
// origin; hit testing subtracts it and object_rect adds it.
QPointF DataWindowView::frame() const { return preview_ ? QPointF(geometry_.left, geometry_.top) : QPointF(0, 0); }

dw::PageContent DataWindowView::content() const {
  const DataWindow* dw = control();
  if (!dw) return {};
  if (preview_) return dw->page_content(page_);
  const double scale = paint::scale_for(*viewport(), 100);
  return paint::form_content(*dw, top_row_, viewport()->height() / scale);
}

// At least as wide as the viewport's right edge after scrolling, so the form reaches across the
// whole view even when its objects end earlier.
QSizeF DataWindowView::form_size() const {
  const double scale = paint::scale_for(*viewport(), 100);
  return QSizeF(std::max(form_width_, (viewport()->width() + horizontalScrollBar()->value()) / scale),
                viewport()->height() / scale);
}

void DataWindowView::arrange_scroll_bars() {
  const DataWindow* dw = control();
  if (!dw) return;
  // Setting a range or value can move a bar and so call scrollContentsBy, which would take it for
  // the person's scrolling and send the control to another row.
  arranging_ = true;
  const QSize view = viewport()->size();
  QScrollBar& h = *horizontalScrollBar();
  QScrollBar& v = *verticalScrollBar();
  if (preview_) {
    const double scale = paint::scale_for(*viewport(), zoom_);
    const QSizeF paper = paint::paper_size(geometry_) * scale;
    const double ruler = rulers() ? paint::kRulerThickness : 0;
    // Paper 1000 wide without a ruler in a view of 800 gives 0 to 224; at 224 the paper ends at
    // 788, leaving the same gap of 12 on the right.
    h.setRange(0, std::max(0, clamp_int(paper.width() + 2 * kGap + ruler) - view.width()));
    v.setRange(0, std::max(0, clamp_int(paper.height() + 2 * kGap + ruler) - view.height()));
    h.setPageStep(view.width());
    v.setPageStep(view.height());
    v.setSingleStep(20);
  } else {
    const double scale = paint::scale_for(*viewport(), 100);
    const dw::Definition& d = dw->definition();
    const double detail = dw::units_to_px_y(d.units(), d.band_height("detail")) * scale;
    const double fixed = (dw::units_to_px_y(d.units(), d.band_height("header")) +
                          dw::units_to_px_y(d.units(), d.band_height("footer"))) * scale;
    // A page step is the number of whole detail rows between header and footer: a view of 500 with
    // 100 fixed and rows of 20 gives 20. A detail band without height gives 1.
    const int rows = detail > 0 && std::isfinite(detail) ? clamp_int((view.height() - fixed) / detail) : 1;
    // The bar's value is the top row less one: 50 rows give 0 to 49, so the last row can stand at
    // the top. The range must be set before the value, which the bar would otherwise cut to the
    // old range.
    v.setRange(0, static_cast<int>(std::clamp(dw->rowcount() - 1, 0L, 2147483646L)));
    v.setPageStep(std::max(1, rows));
    v.setSingleStep(1);
    v.setValue(static_cast<int>(std::min(top_row_ - 1, 2147483646L)));
    h.setRange(0, std::max(0, clamp_int(form_width_ * scale) - view.width()));
    h.setPageStep(view.width());
  }
  arranging_ = false;
}

void DataWindowView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  arrange_scroll_bars();
}

// The form's dy counts rows, not pixels, so the viewport is repainted whole instead of being
// shifted. While the control is told of the new row, own_scroll_ keeps sync_control from moving
// top_row_ to a page start.
void DataWindowView::scrollContentsBy(int, int dy) {
  if (!arranging_ && !preview_ && dy != 0) {
    top_row_ = verticalScrollBar()->value() + 1;
    own_scroll_ = true;
    act([this](DataWindow& dw) { dw::person::scroll_to_row(dw, top_row_); });
    own_scroll_ = false;
  }
  viewport()->update();
}

void DataWindowView::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  const QRect exposed = event->rect();
  const DataWindow* dw = control();
  if (!dw) {
    p.fillRect(exposed, Qt::white);
    return;
  }
  paint::Placement at = placement();
  at.exposed = exposed;
  if (!preview_) {
    paint::paint_form(p, content(), form_size(), form_color_, at, &texts_);
    if (hasFocus()) draw_focus_mark(p, viewport()->rect().adjusted(1, 1, -2, -2));
    return;
  }
  p.fillRect(exposed, kDesk);
  const QRectF paper(at.origin, paint::paper_size(geometry_) * at.scale);
  p.fillRect(paper.translated(4, 4).intersected(QRectF(exposed)), QColor(96, 96, 96));
  paint::paint_page(p, content(), at, &texts_);
  // Drawn after the page, so that a page scrolled under the rulers does not cover them.
  if (rulers())
    paint::paint_rulers(p, QRectF(viewport()->rect()), at, paint::paper_size(geometry_),
                        paint::ruler_unit(dw->definition().units()));
  if (hasFocus()) draw_focus_mark(p, viewport()->rect().adjusted(1, 1, -2, -2));
}

void DataWindowView::focusInEvent(QFocusEvent* event) {
  ControlView::focusInEvent(event);
  viewport()->update();
}

void DataWindowView::focusOutEvent(QFocusEvent* event) {
  ControlView::focusOutEvent(event);
  viewport()->update();
}

// Undoes placement() and frame() to find what lies under a viewport point. Without an object the
// name stays empty, though a gap within a row still gives its row; a nested report's own rows are
// not the control's, so there the row is 0.
DataWindowView::Found DataWindowView::found_at(const QPointF& at) const {
  Found found;
  const DataWindow* dw = control();
  if (!dw) return found;
  const paint::Placement pl = placement();
  const dw::PageContent c = content();
  const paint::Hit hit = paint::hit_test(c, (at - pl.origin) / pl.scale - frame());
  if (!hit.item) {
    found.row = hit.block && !hit.block->nested ? hit.row : 0;
    return found;
  }
  const dw::ObjectLayout* o = hit.item->object;
  if (hit.block && hit.block->nested) {
    // Inside a composite's nested report: the report object that shows it.
    o = nullptr;
    for (const auto& candidate : c.layout->objects)
      if (candidate.kind == dw::ObjectKind::Report) {
        o = &candidate;
        break;
      }
    if (!o) return found;
  } else {
    found.row = hit.row;
  }
  const auto& objects = dw->definition().objects;
  if (o->index >= objects.size()) return found;
  found.name = o->name;
  found.type = objects[o->index].type;
  found.band = o->band;
  return found;
}

// Gives the viewport rectangle of the first match; row 0 accepts any block, and an object not on
// show gives an empty rectangle. With origin 12, scale 2 and left margin 40, an object at x 100
// starts at 12 + 140 * 2 = 292.
QRectF DataWindowView::object_rect(std::string_view object, long row) const {
  const paint::Placement pl = placement();
  const dw::PageContent c = content();
  const QPointF corner = frame();
  for (const auto& b : c.blocks) {
    if (row != 0 && b.row != row) continue;
    for (const auto& item : b.items)
      if (dw::same_name(item.object->name, object)) {
        const QRectF page(corner.x() + item.x, corner.y() + b.y + item.y, item.width, item.height);
        return QRectF(pl.origin + page.topLeft() * pl.scale, page.size() * pl.scale);
      }
  }
  return {};
}

void DataWindowView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const Found f = found_at(event->position());
  DwObject dwo(f.name, f.type, f.band);
  // The person gets the position in viewport pixels, not in the report's coordinates.
  const long x = std::lround(event->position().x()), y = std::lround(event->position().y());
  if (event->button() == Qt::RightButton) act([&](DataWindow& dw) { dw::person::right_click(dw, dwo, f.row, x, y); });
  else act([&](DataWindow& dw) { dw::person::click(dw, dwo, f.row, x, y); });
}

void DataWindowView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const Found f = found_at(event->position());
  DwObject dwo(f.name, f.type, f.band);
  const long x = std::lround(event->position().x()), y = std::lround(event->position().y());
  act([&](DataWindow& dw) { dw::person::second_click(dw, dwo, f.row, x, y); });
}

void DataWindowView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_PageDown) act([](DataWindow& dw) { dw::person::scroll_pages(dw, 1); });
  else if (event->key() == Qt::Key_PageUp) act([](DataWindow& dw) { dw::person::scroll_pages(dw, -1); });
  else QAbstractScrollArea::keyPressEvent(event);
}

void DataWindowView::keyReleaseEvent(QKeyEvent* event) {
  // A held key sends repeated releases; only the real one counts as key up.
  if (!event->isAutoRepeat()) act([](DataWindow& dw) { dw::person::key_up(dw); });
}

void DataWindowView::scroll_past_page(int action) {
  if (!preview_ || arranging_) return;
  // The bar's position has taken the step, its value not yet: a value at the bar's end cannot move on.
  const QScrollBar& v = *verticalScrollBar();
  // The step that reaches the end only scrolls; the next one turns the page. A page that fits
  // whole has both ends at once, so every step turns it.
  if ((action == QAbstractSlider::SliderSingleStepAdd || action == QAbstractSlider::SliderPageStepAdd) &&
      v.value() == v.maximum())
    turn_page(1);
  else if ((action == QAbstractSlider::SliderSingleStepSub || action == QAbstractSlider::SliderPageStepSub) &&
           v.value() == v.minimum())
    turn_page(-1);
}

void DataWindowView::wheelEvent(QWheelEvent* event) {
  const QScrollBar& v = *verticalScrollBar();
  const int delta = event->angleDelta().y();
  const bool at_end = delta < 0 ? v.value() == v.maximum() : v.value() == v.minimum();
  if (!preview_ || delta == 0 || event->angleDelta().x() != 0 || event->modifiers() != Qt::NoModifier || !at_end) {
    // Ordinary scrolling drops what was collected, so turning a page takes a full notch made at
    // the end.
    wheel_past_page_ = 0;
    return QAbstractScrollArea::wheelEvent(event);
  }
  event->accept();
  // A page a notch: the small steps of a touchpad add up to one first.
  wheel_past_page_ += delta;
  // A notch is 120: touchpad steps of 30 turn the page at the fourth, and a step the other way
  // takes some back.
  if (std::abs(wheel_past_page_) < QWheelEvent::DefaultDeltasPerStep) return;
  wheel_past_page_ = 0;
  turn_page(delta < 0 ? 1 : -1);
}

void DataWindowView::turn_page(int pages) {
  const long before = page_;
  act([pages](DataWindow& dw) { dw::person::scroll_pages(dw, pages); });
  // act() has synced the view by now, so an unchanged page_ means there was no page to turn to and
  // the bar stays put. Otherwise this must follow the sync, which had put the new page at its top.
  if (page_ == before) return;
  QScrollBar& v = *verticalScrollBar();
  v.setValue(pages > 0 ? v.minimum() : v.maximum());
}

}  // namespace pb::screen
