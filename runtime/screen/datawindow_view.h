#pragma once
#include <QAbstractScrollArea>
#include <QRectF>
#include <string>
#include <string_view>

#include "runtime/dw/datawindow.h"
#include "runtime/paint/page_painter.h"
#include "runtime/screen/view.h"

namespace pb::screen {

// The DataWindow control on the screen, drawn by the page painter (runtime/paint).
// - In print preview ("datawindow.print.preview" yes) and always for a composite (the print page prints as
//   it shows): the current page on its paper, at "datawindow.print.preview.zoom", with the rulers while
//   "datawindow.print.preview.rulers" is yes; the scroll bars move over the page.
// - Otherwise the report as a continuous form from its top row: the header on top, the rows, the summary
//   after the last one, the footer at the bottom; the vertical scroll bar moves by rows.
// Whichever it shows, it follows the engine's current page (scrollnextpage, scrolltorow, the page
// buttons); in preview a page turned to shows from its top. Only what is on the page or in sight is drawn. A click, a double click and a right click find
// the object and the row under the pointer and go to the run time's person for DataWindows with them; the
// page keys turn pages; a vertical scroll outside preview scrolls the report there. In preview, scrolling on
// past the page's end (the wheel, the scroll bar, the arrow keys) turns to the next page, shown from its
// top, and past its start to the page before, shown from its bottom.
class DataWindowView : public ControlView<QAbstractScrollArea, DataWindow> {
 public:
  DataWindowView(DataWindow& control, QWidget* parent, Screen& screen);

  // What the view shows, as last brought up to date.
  bool previewing() const { return preview_; }
  long page() const { return page_; }
  long top_row() const { return top_row_; }
  bool rulers() const { return preview_ && rulers_; }
  // Where the paper (in preview) or the form lies in the viewport, and its scale.
  paint::Placement placement() const;
  // The viewport rectangle an object of a row (0: of no row, as a header's) is drawn in; empty when it is
  // not shown now.
  QRectF object_rect(std::string_view object, long row = 0) const;
  // The object and row under a point of the viewport: the report object's name ("datawindow" for none)
  // and type, as the control's events get them.
  struct Found {
    std::string name = "datawindow", type = "datawindow", band;
    long row = 0;
  };
  Found found_at(const QPointF& at) const;

 protected:
  void sync_control(DataWindow& dw) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // In preview, a step of the vertical scroll bar that would go past the page's end or start.
  void scroll_past_page(int action);
  // The person turns `pages` pages on (negative: back); the page turned to shows from its top going on,
  // from its bottom going back.
  void turn_page(int pages);
  // What is shown now: the page, or the form from the top row as high as the viewport.
  dw::PageContent content() const;
  // The frame's corner (the margins' on paper) in page pixels from the sheet's corner.
  QPointF frame() const;
  void arrange_scroll_bars();
  QSizeF form_size() const;

  bool preview_ = false;
  bool rulers_ = false;
  double zoom_ = 100;
  long page_ = 1;
  long seen_page_ = 0;
  long preview_page_ = 0;  // the page shown in preview (0: none)
  std::uint64_t preview_row_scrolls_ = 0;
  long top_row_ = 1;
  double form_width_ = 0;  // page pixels
  QColor form_color_ = Qt::white;
  dw::PageGeometry geometry_;
  bool arranging_ = false;
  bool own_scroll_ = false;
  int wheel_past_page_ = 0;  // the wheel's turn past the page's end or start, in eighths of a degree
  // The report's fonts and shaped texts, from one drawing to the next: a page drawn again (exposed,
  // scrolled, zoomed) or the next one with the same customers and goods is not shaped again.
  paint::TextCache texts_;
};

}  // namespace pb::screen
