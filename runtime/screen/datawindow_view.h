#pragma once
#include <QFrame>

#include "runtime/dw/datawindow.h"
#include "runtime/screen/view.h"

namespace pb::screen {

// The DataWindow control on the screen: an area of the control's size with its border, on which the
// report is to be drawn. A right click, a double click, a released key and the page keys go to the run
// time's person for DataWindows (on no object of the report: the area knows none yet). A drawing of the
// report replaces this view through Screen::set_view_factory(ObjectType::DataWindow, ...), or derives
// from it and paints in paintEvent.
class DataWindowView : public ControlView<QFrame, DataWindow> {
 public:
  DataWindowView(DataWindow& control, QWidget* parent, Screen& screen);

 protected:
  void sync_control(DataWindow& dw) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
};

}  // namespace pb::screen
