// A host program built against the installed screen library: shows the print preview on a report of its
// own as a real window (offscreen unless a display is given), clicks its next-page button and closes it
// by its close box, and checks what a person would see.
//   screen_host <folder of the host's report definitions> <PNG file to write>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <iostream>
#include <string>

#include "host/globals.h"
#include "host_check.h"
#include "preview/w_print_preview.h"
#include "runtime/application.h"
#include "runtime/dw/definition.h"
#include "runtime/screen/qt_ui.h"
#include "runtime/screen/screen.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: screen_host <report folder> <png>\n";
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  pb::dw::add_search_directory(argv[1]);
  host::gs_apppath = argv[1];
  {
    pb::screen::Screen screen;
    screen.install();
    screen.ui().keep_open("w_print_preview");
    pb::DataStore items;
    items.set_dataobject("d_items");
    std::string rows;
    for (int i = 1; i <= 200; ++i) rows += std::to_string(i) + "\t铅笔\t2.5\n";
    items.importstring(rows);

    pb::Ref<printer::w_print_preview> w;
    pb::app().step([&] { w = pb::open_with_parm<printer::w_print_preview>(pb::Value(&items)); });
    QApplication::processEvents();
    QWidget* top = w.valid() ? screen.widget(*w) : nullptr;
    expect(top && top->isVisible(), "the preview window shows");
    if (top) {
      expect(top->windowTitle() == QString::fromUtf8("打印窗口"), "the window title", top->windowTitle().toStdString());
      auto* page = dynamic_cast<QLabel*>(screen.widget(*w->st_page));
      const QString first = page ? page->text() : QString();
      expect(first.startsWith(QString::fromUtf8("第1页")), "the page indicator", first.toStdString());
      QTest::mouseClick(screen.widget(*w->pb_next), Qt::LeftButton);
      QApplication::processEvents();
      const QString second = page ? page->text() : QString();
      expect(second.startsWith(QString::fromUtf8("第2页")), "the next page by a click", second.toStdString());
      top->grab().save(QString::fromLocal8Bit(argv[2]));
      top->close();
      QApplication::processEvents();
      expect(!w.valid() && pb::app().open_windows().empty(), "the close box closes the window");
    }
    for (const auto& e : pb::app().errors()) expect(false, "a script failed", e);
  }
  pb::reset_application();
  if (failures == 0) std::cout << "screen host: the preview shown, paged and closed on the installed library\n";
  return failures == 0 ? 0 : 1;
}
