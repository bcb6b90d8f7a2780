#include "runtime/screen/datawindow_view.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "runtime/dw/person.h"
#include "runtime/screen/screen.h"

namespace pb::screen {

DataWindowView::DataWindowView(DataWindow& control, QWidget* parent, Screen& screen)
    : ControlView(control, parent, screen) {
  setFocusPolicy(Qt::ClickFocus);
}

void DataWindowView::sync_control(DataWindow& dw) {
  apply_background(*this, kColorWhite, QPalette::Window);
  if (!dw.border) setFrameStyle(QFrame::NoFrame);
  else if (dw.borderstyle == 6) setFrameStyle(QFrame::Panel | QFrame::Raised);
  else if (dw.borderstyle == 5) setFrameStyle(QFrame::Panel | QFrame::Sunken);
  else setFrameStyle(QFrame::Box | QFrame::Plain);
}

void DataWindowView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) act([](DataWindow& dw) { dw::person::right_click(dw); });
  else QFrame::mousePressEvent(event);
}

void DataWindowView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) act([](DataWindow& dw) { dw::person::double_click(dw); });
}

void DataWindowView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_PageDown) act([](DataWindow& dw) { dw::person::scroll_pages(dw, 1); });
  else if (event->key() == Qt::Key_PageUp) act([](DataWindow& dw) { dw::person::scroll_pages(dw, -1); });
  else QFrame::keyPressEvent(event);
}

void DataWindowView::keyReleaseEvent(QKeyEvent* event) {
  if (!event->isAutoRepeat()) act([](DataWindow& dw) { dw::person::key_up(dw); });
}

}  // namespace pb::screen
