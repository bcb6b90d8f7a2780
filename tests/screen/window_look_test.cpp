// The windows' own look: one plain face for everything the windows say (menus, tips, message boxes, Qt's
// dialogs), whatever face the desktop's sans-serif resolves to in the user's locale (ctest runs these tests
// under C.UTF-8 and zh_CN.UTF-8 too).
#include <QAbstractButton>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTabBar>
#include <QToolTip>

#include "printsetup/w_printer.h"
#include "runtime/menu.h"
#include "runtime/paint/fonts.h"
#include "screen_support.h"

namespace pb::screen::testing {
namespace {

using WindowLook = ScreenTest;

// Whether a widget's text is drawn in the window face at 9 points (12 pixels).
::testing::AssertionResult in_window_font(const QWidget& w) {
  const QFontInfo info(w.font());
  if (info.family() == window_face() && info.pixelSize() == 12) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << w.metaObject()->className() << " draws in "
                                       << info.family().toStdString() << " at " << info.pixelSize() << " px";
}

TEST_F(WindowLook, TheWindowFaceIsTheHeiFaceTheReadmeInstalls) {
  // Found by its English name in every locale; the face tests prove the name is the font's.
  EXPECT_EQ(window_face(), paint::face_families("WenQuanYi Micro Hei").front());
  EXPECT_TRUE(QFontDatabase::families().contains(window_face()));
  EXPECT_EQ(QFontInfo(QApplication::font()).family(), window_face());
}

TEST_F(WindowLook, MessageBoxesMenusTipsAndQtsDialogsDrawInTheWindowFace) {
  QStringList seen;
  when_modal([&](QWidget& w) {
    auto* box = dynamic_cast<QMessageBox*>(&w);
    ASSERT_NE(box, nullptr);
    for (const QWidget* part : box->findChildren<QWidget*>()) {
      if (part->objectName() == "qt_msgbox_label" || qobject_cast<const QAbstractButton*>(part)) {
        EXPECT_TRUE(in_window_font(*part));
        seen << part->metaObject()->className();
      }
    }
    box->accept();
  });
  pb::app().step([&] { pb::messagebox("提示信息", "数据导出成功！", pb::Icon::Information, pb::Buttons::Ok, 1); });
  EXPECT_TRUE(seen.contains("QLabel") && seen.contains("QPushButton")) << seen.join(u',').toStdString();

  when_modal([&](QWidget& w) {
    EXPECT_TRUE(in_window_font(w));
    for (const QAbstractButton* b : w.findChildren<QAbstractButton*>()) EXPECT_TRUE(in_window_font(*b));
    dynamic_cast<QDialog&>(w).reject();
  });
  long color = pb::rgb(255, 0, 0);
  std::vector<long> custom;
  pb::app().step([&] { pb::choosecolor(color, custom); });

  // The tips of the preview's buttons and its column menu.
  EXPECT_EQ(QFontInfo(QToolTip::font()).family(), window_face());
  EXPECT_EQ(QFontInfo(QToolTip::font()).pixelSize(), 12);
  auto w = open_preview(5);
  bool menu_seen = false;
  when_popup([&](QWidget& shown) {
    menu_seen = true;
    EXPECT_TRUE(in_window_font(shown));
    QTest::keyClick(&shown, Qt::Key_Escape);
  });
  auto* v = widget<DataWindowView>(*w->dw_print);
  ASSERT_NE(v, nullptr);
  const QRectF cell = v->object_rect("salary", w->dw_print->first_row_on_page());
  QTest::mouseClick(v->viewport(), Qt::RightButton, {}, cell.center().toPoint());
  EXPECT_TRUE(menu_seen);
}

// What a plain Qt edit of the same size, font, frame and text shows, enabled or not: the platform's look.
QImage plain_edit(const QLineEdit& like, bool enabled) {
  QLineEdit reference;
  reference.setFont(like.font());
  reference.setFrame(like.hasFrame());
  reference.setText(like.text());
  reference.setEnabled(enabled);
  reference.resize(like.size());
  return reference.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The print-setup dialog's edits that take no typing until their box is ticked or their button checked.
TEST_F(WindowLook, AnEditThatTakesNoTypingLooksDisabledUntilItsBoxOrButtonEnablesIt) {
  auto w = open_preview(5);
  const QPalette platform = QApplication::palette();
  ASSERT_NE(platform.color(QPalette::Disabled, QPalette::Base), platform.color(QPalette::Active, QPalette::Base));
  work_dialog<printsetup::w_printer>(
      "w_printer", [&] { QTest::mouseClick(widget(*w->cb_option), Qt::LeftButton); },
      [&](printsetup::w_printer& d, QWidget&) {
        auto* bar = widget(*d.tab_print)->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        const struct Case {
          const char* name;
          int tab;
          pb::SingleLineEdit* edit;
          pb::WindowObject* enabler;
        } cases[] = {
            {"页码范围", 0, d.tab_print->tabpage_printer->sle_range, d.tab_print->tabpage_printer->rb_range},
            {"打印到文件", 2, d.tab_print->tabpage_other->sle_printtofile, d.tab_print->tabpage_other->cbx_printtofile},
        };
        for (const Case& c : cases) {
          SCOPED_TRACE(c.name);
          QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(c.tab).center());
          settle();
          auto* edit = widget<QLineEdit>(*c.edit);
          ASSERT_TRUE(edit && edit->isVisible());
          EXPECT_FALSE(edit->isEnabled());
          EXPECT_TRUE(same_picture(picture(*edit), plain_edit(*edit, false)));
          EXPECT_FALSE(same_picture(picture(*edit), plain_edit(*edit, true)));
          QTest::mouseClick(widget(*c.enabler), Qt::LeftButton);
          settle();
          ASSERT_TRUE(edit->isEnabled());
          // Enabled, it shows its own colour again (white), where its text and cursor are not.
          EXPECT_EQ(picture(*edit).pixelColor(edit->width() - 5, edit->height() / 2), QColor(Qt::white));
        }
        QTest::mouseClick(widget(*d.cb_exit), Qt::LeftButton);
      });
}

// The window's size in pixels less the frame the window system draws (on Qt's offscreen platform a frame of
// 2 pixels on each side).
QSize client_of(const QWidget& w, int width_units, int height_units) {
  const QSize frame = w.frameGeometry().size() - w.geometry().size();
  return QSize(to_pixels_x(width_units), to_pixels_y(height_units)) - frame;
}

TEST_F(WindowLook, ThePrintSetupDialogsWorkAreaHoldsItsControlsWholeAndItStaysUnmaximized) {
  auto w = open_preview(5);
  work_dialog<printsetup::w_printer>(
      "w_printer", [&] { QTest::mouseClick(widget(*w->cb_option), Qt::LeftButton); },
      [&](printsetup::w_printer& d, QWidget& shown) {
        settle();
        ASSERT_NE(shown.frameGeometry(), shown.geometry()) << "the platform draws no frame to test against";
        // The window's stored size is its frame's; the run time's work area is what shows inside.
        EXPECT_EQ(shown.size(), client_of(shown, d.width, d.height));
        EXPECT_EQ(shown.size(), work_area(d.workspacewidth(), d.workspaceheight()));
        for (pb::WindowObject* c : d.control) {
          QWidget* control = widget(*c);
          if (!control || !control->isVisible()) continue;
          EXPECT_TRUE(shown.rect().contains(control->geometry())) << c->name();
        }
        EXPECT_FALSE(shown.windowFlags() & Qt::WindowMaximizeButtonHint);
        // Maximized by the window manager all the same (a double click on the title bar), it goes back.
        const QRect place = shown.geometry();
        shown.showMaximized();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isMaximized(); }, 2000));
        settle();
        EXPECT_EQ(shown.geometry(), place);
        QTest::mouseClick(widget(*d.cb_exit), Qt::LeftButton);
      });
}

TEST_F(WindowLook, RestoredFromMaximizedThePreviewComesBackWhereAndAsLargeAsItOpenedItsTitleBarOnTheScreen) {
  host_opens_preview(5, [&](printer::w_print_preview& w) {
    QWidget* shown = widget(w);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->isMaximized());
    const QRect room = shown->screen()->availableGeometry();
    // The place it opened with: its frame centred on the screen, kept on it from the top left when the
    // window is the larger.
    const QSize client = client_of(*shown, 3666, 3164);
    const QSize outer = client + (shown->frameGeometry().size() - shown->geometry().size());
    const QPoint opened(std::max(room.left(), room.left() + (room.width() - outer.width()) / 2),
                        std::max(room.top(), room.top() + (room.height() - outer.height()) / 2));
    shown->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown->isMaximized(); }, 2000));
    settle();
    const QRect frame = shown->frameGeometry();
    EXPECT_GE(frame.top(), room.top());
    EXPECT_GE(frame.left(), room.left());
    EXPECT_EQ(shown->size(), client);
    EXPECT_EQ(frame.topLeft(), opened);
    // The run time's work area follows what shows, and the report fills it.
    EXPECT_EQ(work_area(w.workspacewidth(), w.workspaceheight()), shown->size());
  });
}

}  // namespace
}  // namespace pb::screen::testing
