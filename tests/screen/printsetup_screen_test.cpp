// The print-setup dialog on the screen, opened from the preview's setup button as the person opens it:
// its tab pages chosen by clicks, the spin bars stepping the margins and copies, the print-file box, the
// drop-down lists, and its OK, cancel and close box answering the preview.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>

#include "printsetup/w_printer.h"
#include "runtime/builtins.h"
#include "runtime/dw/page_content.h"
#include "screen_support.h"
#include "tests/paint/drawn_texts.h"

namespace pb::screen::testing {
namespace {

using printsetup::w_printer;

class PrintSetupScreen : public ScreenTest {
 protected:
  // Opens the preview, then the dialog by a click on the setup button; `person` works the dialog while
  // the preview's script waits for it.
  void work_dialog(const std::function<void(w_printer&)>& person) {
    preview = open_preview(40);
    ASSERT_TRUE(preview.valid());
    ScreenTest::work_dialog<w_printer>(
        "w_printer",
        [&] {
          QTest::mouseClick(widget(*preview->cb_option), Qt::LeftButton);
          settle();
        },
        [&](w_printer& d, QWidget&) { person(d); });
  }

  QTabBar* strip(w_printer& d) const { return widget(*d.tab_print)->findChild<QTabBar*>(); }
  void choose_tab(w_printer& d, int index) const {
    QTabBar* bar = strip(d);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index - 1).center());
  }
  // One click on the upper (up) or lower (down) arrow of a spin bar.
  void step(pb::VScrollBar& bar, bool up) const {
    QWidget* w = widget(bar);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, up ? 2 : w->height() - 3));
  }
  // Picks an item of a drop-down list from its list dropped down.
  void choose_item(pb::DropDownListBox& list, const QString& text) const {
    auto* combo = widget<QComboBox>(list);
    ASSERT_NE(combo, nullptr);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->showPopup();
    QAbstractItemView* items = combo->view();
    items->scrollTo(items->model()->index(index, 0));
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(items->model()->index(index, 0)).center());
    // The offscreen platform has no window manager to give the dialog back its activation once the list
    // has closed.
    settle();
    combo->window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(combo->window()));
  }

  pb::Ref<printer::w_print_preview> preview;
};

// Waits, handling events, until `done` holds or five seconds have passed.
bool eventually(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qSleep(5);
  }
  return done();
}

TEST_F(PrintSetupScreen, TabsSpinBarsCheckBoxAndListsAnswerThePersonAndOkWritesTheReport) {
  work_dialog([&](w_printer& d) {
    auto& pages = *d.tab_print;
    QWidget* top = widget(d);
    EXPECT_EQ(top->windowTitle(), QString("打印设置窗口"));
    QTabBar* bar = strip(d);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 3);
    EXPECT_EQ(bar->tabText(0), QString("打印机"));
    EXPECT_EQ(bar->tabText(1), QString("页边距"));
    EXPECT_EQ(bar->tabText(2), QString("其它"));
    EXPECT_TRUE(widget(*pages.tabpage_printer)->isVisible());
    EXPECT_FALSE(widget(*pages.tabpage_page)->isVisible());

    // The printer list: another printer shows its driver and port.
    auto& printer_page = *pages.tabpage_printer;
    choose_item(*printer_page.ddlb_printerlist, "Office");
    EXPECT_EQ(widget<QLabel>(*printer_page.st_driver)->text(), QString("PS"));
    EXPECT_EQ(widget<QLabel>(*printer_page.st_port)->text(), QString("LPT2:"));
    // The paper list: A4 chosen.
    choose_item(*printer_page.ddlb_papersize, "A4 210 x 297 毫米");
    EXPECT_EQ(d.ii_index, 9);
    EXPECT_EQ(widget<QComboBox>(*printer_page.ddlb_papersize)->currentText(), QString("A4 210 x 297 毫米"));

    // The margins page by a click on its tab.
    choose_tab(d, 2);
    EXPECT_EQ(pages.selectedtab, 2);
    EXPECT_EQ(bar->currentIndex(), 1);
    EXPECT_FALSE(widget(*pages.tabpage_printer)->isVisible());
    ASSERT_TRUE(widget(*pages.tabpage_page)->isVisible());
    auto& margins = *pages.tabpage_page;
    auto* left = widget<QLineEdit>(*margins.sle_left);
    auto* top_margin = widget<QLineEdit>(*margins.sle_top);
    ASSERT_TRUE(left && left->isVisible() && top_margin);
    const double left_before = left->text().toDouble();
    const QString top_before = top_margin->text();
    step(*margins.vsb_left, true);
    step(*margins.vsb_left, true);
    step(*margins.vsb_left, false);
    EXPECT_NEAR(left->text().toDouble(), left_before + 0.1, 1e-9);
    EXPECT_EQ(left->text().toStdString(), margins.sle_left->text);
    EXPECT_EQ(top_margin->text(), top_before);
    // Held down, the arrow steps again and again until it is let go.
    QWidget* down_arrow = widget(*margins.vsb_top);
    const QPoint lower(down_arrow->width() / 2, down_arrow->height() - 3);
    const double top_value = top_before.toDouble();
    QTest::mousePress(down_arrow, Qt::LeftButton, {}, lower);
    EXPECT_TRUE(eventually([&] { return pb::to_double_value(margins.sle_top->text) <= top_value - 0.3 + 1e-9; }))
        << margins.sle_top->text;
    QTest::mouseRelease(down_arrow, Qt::LeftButton, {}, lower);
    const std::string held = margins.sle_top->text;
    QTest::qWait(500);
    EXPECT_EQ(margins.sle_top->text, held);
    EXPECT_EQ(top_margin->text().toStdString(), held);

    // The output page: the print-file box enables its edit and moves the focus there; copies step.
    choose_tab(d, 3);
    EXPECT_EQ(pages.selectedtab, 3);
    auto& output = *pages.tabpage_other;
    auto* to_file = widget<QCheckBox>(*output.cbx_printtofile);
    auto* file = widget<QLineEdit>(*output.sle_printtofile);
    ASSERT_TRUE(to_file && to_file->isVisible() && file);
    EXPECT_FALSE(file->isEnabled());
    QTest::mouseClick(to_file, Qt::LeftButton);
    EXPECT_TRUE(to_file->isChecked());
    EXPECT_TRUE(file->isEnabled());
    EXPECT_TRUE(file->hasFocus());
    EXPECT_TRUE(widget(*output.pb_selectfile)->isEnabled());
    QTest::keyClicks(file, "/tmp/week.prn");
    step(*output.vsb_copies, true);
    step(*output.vsb_copies, true);
    EXPECT_EQ(widget<QLineEdit>(*output.sle_copies)->text(), QString("3"));

    // Back to the first page.
    choose_tab(d, 1);
    EXPECT_TRUE(widget(*pages.tabpage_printer)->isVisible());
    EXPECT_FALSE(widget(*pages.tabpage_other)->isVisible());
    QTest::mouseClick(widget(*d.cb_ok), Qt::LeftButton);
  });
  EXPECT_EQ(pb::app().message().stringparm, "ok");
  EXPECT_FALSE(pb::app().global_window("w_printer").valid());
  pb::DataWindow& dw = *preview->dw_print;
  EXPECT_EQ(dw.describe("datawindow.print.paper.size"), "9");
  EXPECT_EQ(dw.describe("datawindow.print.copies"), "3");
  EXPECT_EQ(dw.describe("datawindow.print.filename"), "/tmp/week.prn");
  EXPECT_TRUE(pb::app().errors().empty());
}

// The clerk's envelope (Envelope #9, 22.54 cm high): the top margin's upper arrow, held, stops where a step
// would leave the print page no room for its titles, its footer and a row of the staff report, and stays
// there while held; confirmed, every page of the print page carries its row whole.
TEST_F(PrintSetupScreen, AHeldTopMarginArrowStopsWhereTheEnvelopeKeepsRoomAndEveryPrintedPageCarriesARow) {
  preview = open_preview(40);
  ASSERT_TRUE(preview.valid());
  // The host's top margin: 600 pixels (2400 layout units), shown as 15.6 cm; the bottom one 0.6 cm.
  pb::app().step([&] { ASSERT_EQ(preview->dw_print->modify("datawindow.print.margin.top=2400"), ""); });
  settle();
  ScreenTest::work_dialog<w_printer>(
      "w_printer", [&] { QTest::mouseClick(widget(*preview->cb_option), Qt::LeftButton); },
      [&](w_printer& d, QWidget&) {
        choose_item(*d.tab_print->tabpage_printer->ddlb_papersize, "Envelope 3 7/8 x 8 7/8");
        choose_tab(d, 2);
        auto& margins = *d.tab_print->tabpage_page;
        auto* top_margin = widget<QLineEdit>(*margins.sle_top);
        ASSERT_TRUE(top_margin && top_margin->isVisible());
        EXPECT_EQ(top_margin->text(), QString("15.6"));
        QWidget* arrows = widget(*margins.vsb_top);
        const QPoint upper(arrows->width() / 2, 2);
        // Held until the margin has not moved for a while (the arrow repeats every 60 ms).
        QTest::mousePress(arrows, Qt::LeftButton, {}, upper);
        QString last = top_margin->text();
        QElapsedTimer still;
        still.start();
        EXPECT_TRUE(eventually([&] {
          if (top_margin->text() != last) {
            last = top_margin->text();
            still.restart();
          }
          return last != "15.6" && still.elapsed() > 600;
        }));
        // 852 pixels high, less the bottom margin's 24, the print page's 144 and the report's header,
        // footer and row of 56 leave 628 pixels: 16.5 cm are 627 of them, 16.6 would be 630.
        EXPECT_EQ(top_margin->text(), QString("16.5"));
        QTest::mouseRelease(arrows, Qt::LeftButton, {}, upper);
        EXPECT_EQ(margins.sle_top->text, "16.5");
        QTest::mouseClick(widget(*d.cb_ok), Qt::LeftButton);
      });
  EXPECT_EQ(pb::app().message().stringparm, "ok");
  EXPECT_EQ(preview->dw_print->describe("datawindow.print.margin.top"), "2508");  // 627 pixels

  // The print page, shown: 16.5 cm down its first page the titles, then the staff report's header, its
  // first row and its footer; on every page a row whole above the page footer.
  QTest::mouseClick(widget(*preview->cbx_preview), Qt::LeftButton);
  settle();
  pb::DataWindow& page = *preview->dw_temp;
  ASSERT_TRUE(page.visible);
  EXPECT_EQ(page.page_count(), 41);  // a row a page, and the summary on a page of its own
  for (long p = 1; p <= 40; ++p) {
    const pb::dw::PageContent content = page.page_content(p);
    const double footer_top = content.geometry.printable_height() - 43;
    long whole = 0;
    for (const auto& block : content.blocks)
      if (block.nested && block.kind == pb::dw::PageBlock::Kind::Detail && block.y + block.height <= footer_top + 1e-6)
        ++whole;
    EXPECT_EQ(whole, 1) << "page " << p;
  }
  auto* v = widget<DataWindowView>(page);
  ASSERT_TRUE(v && v->isVisible());
  v->verticalScrollBar()->setValue(v->verticalScrollBar()->maximum());
  settle();
  painttest::TextRecorder texts(v->viewport()->size());
  v->viewport()->render(&texts);
  for (const char* seen : {"工号", "员工1", "第1页 - 共41页"}) EXPECT_NE(texts.find(QString::fromUtf8(seen)), nullptr) << seen;
  EXPECT_TRUE(pb::app().errors().empty());
}

// A caption's "&" letter is underlined, and Alt with it puts the focus on the control the caption leads
// to, on the page in sight only; the run time's focus follows.
TEST_F(PrintSetupScreen, ACaptionsLetterPutsTheFocusOnTheControlItLeadsTo) {
  work_dialog([&](w_printer& d) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget(d)));
    auto& printer_page = *d.tab_print->tabpage_printer;
    auto& margins = *d.tab_print->tabpage_page;
    auto& output = *d.tab_print->tabpage_other;
    QWidget* printers = widget(*printer_page.ddlb_printerlist);
    ASSERT_NE(printers, nullptr);
    if (printers->hasFocus()) QTest::keyClick(printers, Qt::Key_Tab);
    ASSERT_FALSE(printers->hasFocus());

    // The caption is disabled, as every caption of the dialog: it looks as a disabled text looks, with
    // its letter underlined, and still answers its letter.
    auto* name = widget<QLabel>(*printer_page.st_1);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(picture(*name), plain_label(*name, *printer_page.st_1, "名称(&N):", true, true));
    EXPECT_TRUE(underlines(*name, *printer_page.st_1, "名称(N):", "N"));

    const struct {
      int tab;
      Qt::Key key;
      pb::WindowObject* reached;  // null: the focus stays where it was
    } presses[] = {
        {1, Qt::Key_N, printer_page.ddlb_printerlist},
        {1, Qt::Key_C, nullptr},  // the copies caption is on a page out of sight
        {3, Qt::Key_C, output.sle_copies},
        {3, Qt::Key_N, nullptr},
        {2, Qt::Key_L, margins.sle_left},
        {2, Qt::Key_R, nullptr},  // "右(R):" has no letter
        {2, Qt::Key_T, margins.sle_left},  // leads to the first box created after it
        {3, Qt::Key_C, output.sle_copies},
    };
    for (const auto& p : presses) {
      SCOPED_TRACE(::testing::Message() << "tab " << p.tab << " key " << QKeySequence(p.key).toString().toStdString());
      if (d.tab_print->selectedtab != p.tab) choose_tab(d, p.tab);
      QWidget* before = QApplication::focusWidget();
      pb::WindowObject* focused_before = d.focused();
      press_alt(p.key);
      if (p.reached) {
        EXPECT_TRUE(widget(*p.reached)->hasFocus());
        EXPECT_EQ(d.focused(), p.reached);
      } else {
        EXPECT_EQ(QApplication::focusWidget(), before);
        EXPECT_EQ(d.focused(), focused_before);
      }
    }

    // A script gives the caption another letter: after the screen's update the new letter leads to the
    // list and the old one to nothing.
    choose_tab(d, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_FALSE(printers->hasFocus());
    pb::app().step([&] { printer_page.st_1->text = "型号(&M):"; });
    settle();
    EXPECT_TRUE(underlines(*name, *printer_page.st_1, "型号(M):", "M"));
    press_alt(Qt::Key_N);
    EXPECT_FALSE(printers->hasFocus());
    press_alt(Qt::Key_M);
    EXPECT_TRUE(printers->hasFocus());
    EXPECT_EQ(d.focused(), printer_page.ddlb_printerlist);
    // Enabled by a script, it shows as an enabled text.
    pb::app().step([&] { printer_page.st_1->enabled = true; });
    settle();
    EXPECT_EQ(picture(*name), plain_label(*name, *printer_page.st_1, "型号(&M):", false, true));
    QTest::mouseClick(widget(*d.cb_exit), Qt::LeftButton);
  });
  EXPECT_EQ(pb::app().message().stringparm, "cancel");
  EXPECT_TRUE(pb::app().errors().empty());
}

TEST_F(PrintSetupScreen, ButtonsAndPicturesShowTheImageSet) {
  auto shows = [this](pb::WindowObject& control, const char* image, int frame = 0) {
    QWidget* shown = widget(control);
    if (!shown || !shown->isVisible()) return false;
    const QImage want(QString::fromStdString(source_dir() + "/" + image));
    const QRect inside = want.rect().adjusted(frame, frame, -frame, -frame);
    return same_picture(picture(*shown).copy(inside), want.copy(inside));
  };
  work_dialog([&](w_printer& d) {
    // OK is the default button: the default frame lies over its picture's edge.
    EXPECT_TRUE(shows(*d.cb_ok, "bmp/cb_ok.bmp", 1));
    EXPECT_TRUE(shows(*d.cb_exit, "bmp/cb_cancel.bmp"));
    EXPECT_FALSE(same_picture(picture(*widget(*d.cb_ok)), picture(*widget(*d.cb_exit))));
    auto& printer_page = *d.tab_print->tabpage_printer;
    EXPECT_TRUE(shows(*printer_page.p_t, "bmp/p_1.bmp"));
    QTest::mouseClick(widget(*printer_page.rb_l), Qt::LeftButton, {}, QPoint(4, widget(*printer_page.rb_l)->height() / 2));
    settle();
    EXPECT_TRUE(shows(*printer_page.p_l, "bmp/p_2.bmp"));
    choose_tab(d, 2);
    settle();
    EXPECT_TRUE(shows(*d.tab_print->tabpage_page->p_page, "bmp/p_3.jpg"));
    choose_tab(d, 3);
    settle();
    EXPECT_TRUE(shows(*d.tab_print->tabpage_other->p_1, "bmp/duplicate.bmp"));
    EXPECT_TRUE(shows(*d.tab_print->tabpage_other->p_2, "bmp/duplicate.bmp"));
    QTest::mouseClick(widget(*d.cb_exit), Qt::LeftButton);
  });
  EXPECT_EQ(pb::app().message().stringparm, "cancel");
}

TEST_F(PrintSetupScreen, TheCloseBoxAnswersCancelAndLeavesTheReportAsItWas) {
  std::string paper_before, copies_before;
  work_dialog([&](w_printer& d) {
    paper_before = preview->dw_print->describe("datawindow.print.paper.size");
    copies_before = preview->dw_print->describe("datawindow.print.copies");
    choose_tab(d, 3);
    step(*d.tab_print->tabpage_other->vsb_copies, true);
    EXPECT_EQ(d.tab_print->tabpage_other->sle_copies->text, "2");
    widget(d)->close();
  });
  EXPECT_EQ(pb::app().message().stringparm, "cancel");
  EXPECT_FALSE(pb::app().global_window("w_printer").valid());
  EXPECT_EQ(preview->dw_print->describe("datawindow.print.paper.size"), paper_before);
  EXPECT_EQ(preview->dw_print->describe("datawindow.print.copies"), copies_before);

  // The preview's own close box closes it; its window leaves the screen.
  QPointer<QWidget> top = widget(*preview);
  ASSERT_FALSE(top.isNull());
  top->close();
  settle();
  EXPECT_FALSE(preview.valid());
  EXPECT_TRUE(pb::app().open_windows().empty());
  EXPECT_TRUE(top.isNull() || !top->isVisible());
  EXPECT_TRUE(pb::app().errors().empty());
}

}  // namespace
}  // namespace pb::screen::testing
