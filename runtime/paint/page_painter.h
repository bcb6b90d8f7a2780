#pragma once
// The page painter: page N of a report as it prints, onto any Qt paint device (an image, a widget, a PDF
// writer or a printer) at any resolution and zoom, from the engine's page content (runtime/dw/
// page_content.h), so the pages, the rows on each and the page numbers are those of pageCount(). Preview and
// print call the same routine: what a person previews is what prints. Needs a QGuiApplication (fonts), no
// screen.
//
//   QImage image(800, 1100, QImage::Format_RGB32);
//   QPainter p(&image);
//   pb::paint::paint_page(p, dw, 2, {QPointF(10, 10), pb::paint::scale_for(image, 150)});
//
//   QPdfWriter pdf(path);                                  // printing: the paper, no margins of the writer's
//   pdf.setPageLayout(pb::paint::page_layout(content.geometry));
//   QPainter p(&pdf);
//   pb::paint::paint_page(p, content, {QPointF(0, 0), pb::paint::scale_for(pdf, 100)});
//
// Lengths: page pixels are 1/96 inch (the engine's); a Placement says where the paper's top-left corner
// lands on the device and how many device pixels one page pixel takes. Only what lies in the exposed part of
// the device is drawn, and every number a report holds is held to that part first: no position, size, font
// or picture of a report makes the painter allocate beyond the device it draws on.
//
// Pages of one report drawn one after another share a TextCache (text_cache.h): its fonts are resolved and
// its repeated texts shaped once, not once a page.
#include <QColor>
#include <QPageLayout>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "runtime/dw/page_content.h"
#include "runtime/paint/text_cache.h"

class QPainter;
class QPaintDevice;

namespace pb {
class DataWindowBase;
}

namespace pb::paint {

struct Placement {
  QPointF origin;    // the paper's top-left corner, device pixels
  double scale = 1;  // device pixels per page pixel
  QRectF exposed;    // the part of the device to draw, device pixels; empty: all of it
};

// The zoom a preview may ask for, in per cent (the engine's range for "datawindow.print.preview.zoom").
constexpr double kMinZoom = 1;
constexpr double kMaxZoom = 1000;

// Device pixels per page pixel on a device at a zoom in per cent (held within kMinZoom and kMaxZoom).
double scale_for(const QPaintDevice& device, double zoom_percent);
// The paper in page pixels, as oriented.
QSizeF paper_size(const dw::PageGeometry& geometry);
// The paper as a page layout for a PDF writer or a printer: its size and orientation, no margins (the
// painter places the report's own margins).
QPageLayout page_layout(const dw::PageGeometry& geometry);

// Draws a page: the white paper with the report inside its margins, each item in its box with its font,
// colours, alignment and border, lines, shapes and pictures. Draws nothing for a content without blocks.
// `texts`: the report's fonts and shaped texts kept from earlier pages (none: this page's own).
void paint_page(QPainter& painter, const dw::PageContent& page, const Placement& at, TextCache* texts = nullptr);
// Page `page` of a report (a DataWindow control, a DataStore, a nested report, the composite print page):
// false, with nothing drawn, for a page the report does not have.
bool paint_page(QPainter& painter, const DataWindowBase& report, long page, const Placement& at,
                TextCache* texts = nullptr);

// Outside print preview: a continuous form (form_content.h), `size` page pixels on `background` from
// at.origin, without paper or margins.
void paint_form(QPainter& painter, const dw::PageContent& form, const QSizeF& size, const QColor& background,
                const Placement& at, TextCache* texts = nullptr);

}  // namespace pb::paint
