// The sample host application on the screen: the sales ledger in the preview window, drawn by the page
// painter, worked with the mouse and the keyboard.
//
// With a display (DISPLAY or WAYLAND_DISPLAY set, and one that answers) the window opens and waits for the
// person: page buttons, the zoom box, the ruler button, the preview box, a right click on a column for its
// menu (font, colour, export, title), the template buttons and print setup all answer by hand, with the
// screen's real dialogs. Without a display it runs those steps itself on Qt's offscreen platform and writes
// a picture (PNG) of every window and dialog it meets and of each page it previews into a folder it names.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "examples/preview/sample_host.h"
#include "host/w_modelname.h"
#include "host/w_print_model.h"
#include "host/w_set_print_font.h"
#include "host/w_set_print_title.h"
#include "preview/w_print_preview.h"
#include "printsetup/w_printer.h"
#include "runtime/application.h"
#include "runtime/dw/definition.h"
#include "runtime/paint/page_painter.h"
#include "runtime/print/gui_application.h"
#include "runtime/screen/datawindow_view.h"
#include "runtime/screen/qt_ui.h"
#include "runtime/screen/screen.h"

namespace {

namespace fs = std::filesystem;
using printer::w_print_preview;

bool has_display() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

// The person's hands when no person is there: clicks and keys on the real widgets, answers to the dialogs
// as they show, and a picture of everything seen.
class Hands {
 public:
  Hands(pb::screen::Screen& screen, fs::path folder) : screen_(screen), folder_(std::move(folder)) {}

  void settle() {
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
  }
  QWidget* widget(const pb::PowerObject& o) const { return screen_.widget(o); }

  void click(const pb::PowerObject& control, Qt::MouseButton button = Qt::LeftButton, QPoint at = {}) {
    if (QWidget* w = widget(control)) QTest::mouseClick(w, button, {}, at.isNull() ? w->rect().center() : at);
    settle();
  }
  void type(const pb::PowerObject& edit, const QString& text) {
    auto* e = qobject_cast<QLineEdit*>(widget(edit));
    if (!e) return;
    e->setFocus();
    settle();
    e->selectAll();
    // Chinese comes from the input method, as one committed string.
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(e, &typed);
    QTest::keyClick(e, Qt::Key_Return);
    settle();
  }
  // A right click at a point of a report area's viewport.
  void right_click(pb::DataWindow& dw, QPoint at) {
    if (auto* v = dynamic_cast<pb::screen::DataWindowView*>(widget(dw))) {
      QTest::mouseClick(v->viewport(), Qt::RightButton, {}, at);
      settle();
    }
  }

  // What to do with the next dialog, response window or popup menu that shows, in order.
  void then(std::function<void(QWidget&)> answer) {
    answers_.push_back(std::move(answer));
    if (answers_.size() == 1) poll();
  }

  // A picture of a widget (a window, a dialog, a menu) into the folder.
  void picture(QWidget& w, const std::string& name) {
    const fs::path file = folder_ / (std::to_string(++count_) + "-" + name + ".png");
    w.grab().save(QString::fromStdString(file.string()));
    std::cout << "  " << file.filename().string() << "\n";
  }
  void picture(const pb::PowerObject& window, const std::string& name) {
    if (QWidget* w = widget(window)) picture(*w, name);
  }
  // A previewed page as it prints, at 100 %.
  void page(const pb::DataWindowBase& report, const std::string& name) {
    const long n = report.current_page();
    const dw_geometry g = report.page_content(n).geometry;
    QImage image(static_cast<int>(g.paper_width), static_cast<int>(g.paper_height), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    pb::paint::paint_page(p, report, n, {QPointF(0, 0), pb::paint::scale_for(image, 100), {}});
    p.end();
    const fs::path file = folder_ / (std::to_string(++count_) + "-" + name + "-page-" + std::to_string(n) + ".png");
    image.save(QString::fromStdString(file.string()));
    std::cout << "  " << file.filename().string() << "\n";
  }

 private:
  using dw_geometry = pb::dw::PageGeometry;

  void poll() {
    QTimer::singleShot(20, [this] {
      if (answers_.empty()) return;
      QWidget* shown = QApplication::activePopupWidget();
      if (!shown) shown = QApplication::activeModalWidget();
      if (!shown || !shown->isVisible()) {
        poll();
        return;
      }
      auto answer = std::move(answers_.front());
      answers_.pop_front();
      answer(*shown);
      if (!answers_.empty()) poll();
    });
  }

  pb::screen::Screen& screen_;
  fs::path folder_;
  int count_ = 0;
  std::deque<std::function<void(QWidget&)>> answers_;
};

// Presses a message box's first button (its OK).
void press_first(QWidget& box) {
  if (auto* m = qobject_cast<QMessageBox*>(&box); m && !m->buttons().isEmpty()) m->buttons().front()->click();
  else if (auto* d = qobject_cast<QDialog*>(&box)) d->done(0);
}

// Clicks a menu's entry by its text.
void choose(QWidget& popup, const QString& entry) {
  auto* menu = qobject_cast<QMenu*>(&popup);
  if (!menu) return;
  for (QAction* a : menu->actions())
    if (a->text() == entry) {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
      return;
    }
  QTest::keyClick(menu, Qt::Key_Escape);
}

// The run-time window of a class that is open now.
template <class W>
W* open_window() {
  for (pb::Window* w : pb::app().open_windows())
    if (auto* found = dynamic_cast<W*>(w)) return found;
  return nullptr;
}

int run_offscreen(pb::screen::Screen& screen, pb::DataWindow& ledger, const fs::path& folder) {
  Hands hands(screen, folder);
  screen.ui().keep_open("w_print_preview");
  pb::Ref<w_print_preview> w;
  pb::app().step([&] { w = pb::open_with_parm<w_print_preview>(pb::Value(ledger)); });
  hands.settle();
  if (!w.valid()) return 1;
  auto* report_view = dynamic_cast<pb::screen::DataWindowView*>(hands.widget(*w->dw_print));
  if (!report_view) return 1;

  std::cout << "the preview window on the ledger, " << w->st_page->text << "\n";
  hands.picture(*w, "preview");
  hands.page(*w->dw_print, "report");

  std::cout << "ticks 预览: the print page\n";
  hands.click(*w->cbx_preview);
  hands.picture(*w, "print-page");
  hands.page(*w->dw_temp, "print-page");
  std::cout << "下一页, 最后一页, 第一页\n";
  for (auto [button, name] : {std::pair{w->pb_next, "next"}, {w->pb_last, "last"}, {w->pb_first, "first"}}) {
    hands.click(*button);
    std::cout << "  " << w->st_page->text << "\n";
    hands.picture(*w, name);
    hands.page(*w->dw_temp, name);
  }

  std::cout << "unticks 预览 and types 150 in the zoom box\n";
  hands.click(*w->cbx_preview);
  hands.type(*w->sle_scale, "150");
  hands.picture(*w, "zoom-150");
  hands.type(*w->sle_scale, "100");
  std::cout << "显示标尺 on and off\n";
  hands.click(*w->cb_rule);
  hands.picture(*w, "rulers");
  hands.click(*w->cb_rule);

  const QPoint customer = report_view->object_rect("customer", 1).center().toPoint();
  std::cout << "right click on the customer column: 字体设置, a bigger bold font\n";
  hands.then([&](QWidget& menu) {
    hands.picture(menu, "column-menu");
    choose(menu, QString::fromUtf8("字体设置(&Z)"));
  });
  hands.then([&](QWidget& dialog) {
    hands.picture(dialog, "font-dialog");
    if (auto* d = open_window<host::w_set_print_font>()) {
      hands.type(*d->sle_size, "12");
      hands.click(*d->cbx_bold);
      hands.picture(dialog, "font-dialog-set");
      hands.click(*d->cb_ok);
    }
  });
  hands.right_click(*w->dw_print, customer);
  hands.picture(*w, "font");

  std::cout << "right click on the customer column: 颜色设置, blue\n";
  hands.then([&](QWidget& menu) { choose(menu, QString::fromUtf8("颜色设置(&C)")); });
  hands.then([&](QWidget& dialog) {
    hands.picture(dialog, "colour-dialog");
    if (auto* d = qobject_cast<QColorDialog*>(&dialog)) {
      d->setCurrentColor(QColor(0, 0, 192));
      d->accept();
    }
  });
  hands.right_click(*w->dw_print, customer);
  hands.picture(*w, "colour");

  const fs::path xls = folder / "ledger.xls";
  fs::remove(xls);
  std::cout << "right click: 数据导出 to " << xls.string() << "\n";
  hands.then([&](QWidget& menu) { choose(menu, QString::fromUtf8("数据导出(&S)...")); });
  hands.then([&](QWidget& dialog) {
    hands.picture(dialog, "export-dialog");
    if (auto* d = qobject_cast<QFileDialog*>(&dialog)) {
      d->selectFile(QString::fromStdString(xls.string()));
      QMetaObject::invokeMethod(d, "accept");
    }
  });
  hands.then([&](QWidget& box) {
    hands.picture(box, "export-done");
    press_first(box);
  });
  hands.right_click(*w->dw_print, customer);
  std::cout << "  " << (fs::exists(xls) ? fs::file_size(xls) : 0) << " bytes\n";

  std::cout << "right click: 标题设置, a title of the person's\n";
  hands.then([&](QWidget& menu) { choose(menu, QString::fromUtf8("标题设置(&T)")); });
  hands.then([&](QWidget& dialog) {
    if (auto* d = open_window<host::w_set_print_title>()) {
      hands.type(*d->sle_main, QString::fromUtf8("二〇二四年销售台账"));
      hands.picture(dialog, "title-dialog");
      hands.click(*d->cb_ok);
    }
  });
  hands.right_click(*w->dw_print, customer);
  std::cout << "  main title: " << w->dw_temp->describe("title_main.text") << "\n";

  std::cout << "将报表格式设置保存到模板: a template named 宽客户栏\n";
  hands.then([&](QWidget& dialog) {
    if (auto* d = open_window<host::w_modelname>()) {
      hands.type(*d->sle_name, QString::fromUtf8("宽客户栏"));
      hands.picture(dialog, "template-name");
      hands.click(*d->cb_ok);
    }
  });
  hands.then([&](QWidget& box) {
    hands.picture(box, "template-saved");
    press_first(box);
  });
  hands.click(*w->cb_savemodel);
  std::cout << "使用和管理以前保存的模板\n";
  hands.then([&](QWidget& dialog) {
    hands.picture(dialog, "template-manager");
    if (auto* d = open_window<host::w_print_model>()) {
      hands.click(*d->cb_apply);
      hands.click(*d->cb_close);
    }
  });
  hands.click(*w->cb_modelmanage);

  std::cout << "打印页面及打印机设置: landscape\n";
  hands.then([&](QWidget& dialog) {
    hands.picture(dialog, "print-setup");
    if (auto* d = open_window<printsetup::w_printer>()) {
      hands.click(*d->tab_print->tabpage_printer->rb_l);
      hands.picture(dialog, "print-setup-landscape");
      hands.click(*d->cb_ok);
    }
  });
  hands.click(*w->cb_option);
  hands.click(*w->cbx_preview);
  std::cout << "  the print page: " << w->st_page->text << "\n";
  hands.picture(*w, "landscape");
  hands.page(*w->dw_temp, "landscape");

  pb::app().step([&] { pb::close(*w); });
  hands.settle();
  return pb::app().errors().empty() ? 0 : 1;
}

}  // namespace

// Offscreen, Qt notes what a platform without windows cannot do (raise a window, grab the keyboard):
// nothing the person would miss.
void quiet_offscreen(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtWarningMsg && (text.startsWith(u"This plugin does not support") || text.startsWith(u"QStandardPaths")))
    return;
  std::cerr << text.toStdString() << "\n";
}

int main(int argc, char** argv) {
  // The display named, then offscreen: a display that cannot be reached (an X server that has gone, a
  // Wayland without its compositor) runs the steps offscreen, as no display does.
  qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(pb::print::qt_platforms()));
  if (!has_display()) qInstallMessageHandler(quiet_offscreen);
  QApplication qt(argc, argv);
  const bool display = QGuiApplication::platformName() != u"offscreen";
  if (!display && has_display()) {
    qInstallMessageHandler(quiet_offscreen);
    std::cout << "the display named cannot be reached";
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
      if (const char* v = std::getenv(name); v && *v) std::cout << " (" << name << "=" << v << ")";
    std::cout << "\n";
  }
  pb::reset_application();
  const fs::path work = example::start_host("printing_preview_screen", true);
  if (work.empty()) return 1;
  // What Qt's dialogs remember (the file dialog's folders, the colour dialog's custom colours) stays in the
  // run's folder, not in the user's settings: one run leaves nothing for the next to show.
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(work.string()));
  pb::screen::Screen screen;
  screen.install();
  pb::DataWindow& ledger = example::ledger_sheet(300);

  if (display) {
    std::cout << "the preview window is open on the screen; close it to end" << std::endl;
    pb::app().step([&] { pb::open_with_parm<w_print_preview>(pb::Value(ledger)); });
    return 0;
  }
  std::cout << "no display: the steps run offscreen; pictures in " << work.string() << "\n";
  return run_offscreen(screen, ledger, work);
}
