#pragma once
// What the screen tests share: the run time started afresh with the screen installed, the preview
// window opened on a report as the host opens it, and a person's hands on the real widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRawFont>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/globals.h"
#include "preview/w_print_preview.h"
#include "runtime/application.h"
#include "runtime/person.h"
#include "runtime/dw/definition.h"
#include "runtime/screen/datawindow_view.h"
#include "runtime/screen/look.h"
#include "runtime/screen/qt_ui.h"
#include "runtime/screen/screen.h"
#include "tests/preview/preview_support.h"
#include "tests/preview/staff_rows.h"

// GoogleTest shows a QString that differs as its text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace pb::screen::testing {

inline std::string source_dir() { return PRINTING_SOURCE_DIR; }

using printer::testing::staff;

// Runs `act` on the widget `find` answers once it shows (a message box, a dialog, a response window, a
// popup menu) and has the keyboard, as a person's keys reach it, while the code under test waits for it.
// The window system activates a window after it shows, later on a busy machine; one never activated is
// acted on after a few seconds all the same.
inline void when_shown(std::function<QWidget*()> find, std::function<void(QWidget&)> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, find, act] {
    QPointer<QWidget> shown = find();
    if (!shown || !shown->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    static_cast<void>(QTest::qWaitFor([&] { return !shown || shown->isActiveWindow(); }, 5000));
    if (shown) act(*shown);
  });
  timer->start();
}
// The modal widget to wait for is the next one: none of the windows there now (the preview opened as the
// host opens it is modal itself, and a dialog that is closing may be the active modal one for a moment
// before the message its closing brings shows, later on a busy machine).
inline void when_modal(std::function<void(QWidget&)> person) {
  std::vector<QPointer<QWidget>> there;
  for (QWidget* w : QApplication::topLevelWidgets()) there.emplace_back(w);
  when_shown(
      [there] {
        QWidget* modal = QApplication::activeModalWidget();
        for (const QPointer<QWidget>& w : there)
          if (w.data() == modal) return static_cast<QWidget*>(nullptr);
        return modal;
      },
      std::move(person));
}
inline void when_popup(std::function<void(QWidget&)> person) {
  when_shown([] { return QApplication::activePopupWidget(); }, std::move(person));
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pb::reset_application();
    pb::app().set_image_root(source_dir());
    pb::app().set_today(pb::Date{2024, 5, 7});
    pb::app().printers().set({{"HP LaserJet", "HPPCL", "LPT1:"}, {"Office", "PS", "LPT2:"}}, "HP LaserJet");
    pb::dw::clear_search_directories();
    pb::dw::add_search_directory(source_dir() + "/tests/preview/fixtures");
    host::gs_apppath = source_dir();
    host::gs_commname = "某某公司";
    screen = std::make_unique<Screen>();
    screen->install();
  }
  void TearDown() override {
    screen.reset();
    pb::reset_application();
    pb::dw::clear_search_directories();
  }

  // The report the preview opens on: `rows` staff rows.
  void make_report(int rows) {
    report = std::make_unique<pb::DataStore>();
    report->set_dataobject("d_staff");
    report->importstring(staff(rows));
  }

  // The preview window on `rows` staff rows, kept open after the host's call returns so that the test
  // works it as the person.
  pb::Ref<printer::w_print_preview> open_preview(int rows) {
    make_report(rows);
    screen->ui().keep_open("w_print_preview");
    pb::Ref<printer::w_print_preview> w;
    pb::app().step([&] { w = pb::open_with_parm<printer::w_print_preview>(pb::Value(report.get())); });
    settle();
    return w;
  }

  // Opens the preview on `rows` staff rows as the host opens it: a response window, the host's script
  // waiting in the window's own loop until the window has closed. `person` works the window from inside
  // that loop; once it is done the close button closes the window (the close box, should the button not).
  // Returns when the host's open has returned.
  void host_opens_preview(int rows, const std::function<void(printer::w_print_preview&)>& person) {
    make_report(rows);
    bool worked = false;
    when_shown([this] { return preview_widget(); },
               [this, &worked, person](QWidget&) {
                 auto w = pb::app().global_window("w_print_preview").cast<printer::w_print_preview>();
                 if (!w.valid()) return;
                 worked = true;
                 person(*w);
                 if (w.valid() && w->is_open()) QTest::mouseClick(widget(*w->cb_close), Qt::LeftButton);
                 if (w.valid() && w->is_open()) pb::person::close_box(*w);
               });
    pb::app().step([&] { pb::open_with_parm<printer::w_print_preview>(pb::Value(report.get())); });
    EXPECT_TRUE(worked) << "the preview never showed";
    EXPECT_FALSE(pb::app().global_window("w_print_preview").valid() &&
                 pb::app().global_window("w_print_preview")->is_open());
  }
  QWidget* preview_widget() const {
    auto w = pb::app().global_window("w_print_preview");
    return w.valid() && w->is_open() ? widget(*w) : nullptr;
  }

  // Works the dialog of class `name` that `open` brings up (a person's click): once it shows, `person`
  // works it while the script that opened it waits; then checks that it showed as the modal window and has
  // closed.
  template <class D>
  void work_dialog(const char* name, const std::function<void()>& open,
                   const std::function<void(D&, QWidget&)>& person) {
    bool worked = false;
    when_modal([&](QWidget& shown) {
      auto d = pb::app().global_window(name).template cast<D>();
      ASSERT_TRUE(d.valid()) << name;
      ASSERT_EQ(&shown, widget(*d)) << name;
      worked = true;
      person(*d, shown);
    });
    open();
    EXPECT_TRUE(worked) << name << " never showed";
    EXPECT_FALSE(pb::app().global_window(name).valid()) << name << " still open";
  }

  // A person's click on a control's widget.
  void click(pb::WindowObject& control) const {
    QWidget* shown = widget(control);
    ASSERT_NE(shown, nullptr) << control.classname();
    QTest::mouseClick(shown, Qt::LeftButton);
  }

  // A right click on `column` of `row` of the preview's report (0: the first row of the page shown), then
  // the entry of the column menu that pops up (Esc when the menu lacks it).
  void column_menu(printer::w_print_preview& w, const char* column, const QString& entry, long row = 0) {
    auto* v = widget<DataWindowView>(*w.dw_print);
    ASSERT_TRUE(v && v->isVisible());
    const QRectF cell = v->object_rect(column, row ? row : w.dw_print->first_row_on_page());
    ASSERT_FALSE(cell.isEmpty()) << column << " row " << row;
    choose_in_popup(entry);
    QTest::mouseClick(v->viewport(), Qt::RightButton, {}, cell.center().toPoint());
    EXPECT_TRUE(popup_chosen) << entry.toStdString();
  }

  // Chooses `entry` of the popup menu when it shows: the person clicks it, or presses Esc when the menu
  // has no such entry enabled. Records the menu's entries with whether each was enabled, and whether the
  // entry was chosen.
  void choose_in_popup(const QString& entry) {
    popup_chosen = false;
    when_popup([this, entry](QWidget& shown) {
      auto* menu = qobject_cast<QMenu*>(&shown);
      ASSERT_NE(menu, nullptr);
      popup_entries.clear();
      QAction* wanted = nullptr;
      for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        popup_entries.emplace_back(a->text(), a->isEnabled());
        if (a->text() == entry) wanted = a;
      }
      popup_chosen = wanted && wanted->isEnabled();
      if (popup_chosen)
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(wanted).center());
      else
        QTest::keyClick(menu, Qt::Key_Escape);
    });
  }

  // Lets the screen handle what is queued (a window shown maximized tells its size this way).
  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  template <class T = QWidget>
  T* widget(const pb::PowerObject& object) const {
    return dynamic_cast<T*>(screen->widget(object));
  }

  // What the person sees of a widget.
  static QImage picture(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

  std::unique_ptr<Screen> screen;
  std::unique_ptr<pb::DataStore> report;
  std::vector<std::pair<QString, bool>> popup_entries;
  bool popup_chosen = false;
};

// The host's database for templates, in a folder of the test's own that is also the application
// directory, for as long as it lives.
class TemplateDatabase {
 public:
  TemplateDatabase() : dir_(printer::testing::test_directory("screen_templates")) {
    host::gs_apppath = dir_.string();
    host::sqlca.BusyTimeout = 0;
    EXPECT_EQ(host::connect_database((dir_ / "printing.db").string()), 0) << host::sqlca.SQLErrText;
  }
  ~TemplateDatabase() {
    host::sqlca.disconnect();
    host::sqlca.BusyTimeout = 5000;
    std::filesystem::remove_all(dir_);
  }
  TemplateDatabase(const TemplateDatabase&) = delete;
  TemplateDatabase& operator=(const TemplateDatabase&) = delete;

 private:
  std::filesystem::path dir_;
};

// Creates a control of a test window at its place, in the run time's units.
template <class C>
C* place_control(pb::Container& parent, const char* name, int x, int y, int width, int height, int taborder = 0) {
  C* c = parent.create_control<C>(name);
  c->x = x;
  c->y = y;
  c->width = width;
  c->height = height;
  c->taborder = taborder;
  return c;
}

// Whether two pictures show the same: equal sizes, every pixel within a small tolerance per colour.
inline bool same_picture(const QImage& a, const QImage& b, int tolerance = 8) {
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      if (std::abs(p.red() - q.red()) > tolerance || std::abs(p.green() - q.green()) > tolerance ||
          std::abs(p.blue() - q.blue()) > tolerance)
        return false;
    }
  return true;
}

// Whether a picture is a plain face: no drawing on it, at most a gentle shading.
inline bool plain(const QImage& image) {
  int lo = 255, hi = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      lo = std::min(lo, qGray(image.pixel(x, y)));
      hi = std::max(hi, qGray(image.pixel(x, y)));
    }
  return hi - lo <= 24;
}

// Whether a widget's text is drawn in a face that has its characters (no empty boxes): the face it
// resolves to holds every character, and the widget shows ink.
inline bool draws_text(QWidget& w, const QString& text) {
  const QRawFont raw = QRawFont::fromFont(w.font());
  for (QChar c : text)
    if (!c.isSpace() && !raw.supportsCharacter(c)) return false;
  const QImage image = w.grab().toImage();
  const QRgb back = image.pixel(0, 0);
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < qGray(back) - 80) ++ink;
  return ink >= 10 * text.size();
}
template <class W>
bool draws_text(W& w) {
  return draws_text(w, w.text());
}

// Keys as a person presses them: to the window, which hands them to its focus.
inline void press(QWidget& top, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(top.windowHandle(), key, modifiers);
}
inline void type(QWidget& top, const char* latin) {
  for (const char* c = latin; *c; ++c) QTest::keyClick(top.windowHandle(), *c);
}
// Chinese comes through the input method, committed to the widget with the focus.
inline void type_chinese(QWidget& top, const QString& text) {
  ASSERT_NE(top.focusWidget(), nullptr);
  QInputMethodEvent typed;
  typed.setCommitString(text);
  QApplication::sendEvent(top.focusWidget(), &typed);
}

// Alt with a letter, pressed where the focus is.
inline void press_alt(Qt::Key key) {
  QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
  QTest::keyClick(at, key, Qt::AltModifier);
  QApplication::processEvents();
}

// What a Qt label of the same size, alignment and font shows for `text` in a control's colours,
// enabled or disabled; with `access_key`, "&" in `text` marks an underlined letter.
inline QImage plain_label(const QLabel& like, const pb::TextControl& control, const QString& text, bool disabled,
                          bool access_key = false) {
  QLabel reference;
  reference.setTextFormat(Qt::PlainText);
  reference.setText(text);
  if (access_key) reference.setBuddy(&reference);
  reference.setWordWrap(like.wordWrap());
  reference.setAlignment(like.alignment());
  reference.setFrameStyle(like.frameStyle());
  reference.setFont(like.font());
  apply_colors(reference, control.textcolor, control.backcolor, QPalette::Window);
  reference.setEnabled(!disabled);
  reference.resize(like.size());
  return reference.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether a label draws a line under `letter` of its text, shown as `plain`: ink below the baseline,
// under that letter, that the plain text has not.
inline bool underlines(QLabel& label, const pb::TextControl& control, const QString& plain, const QString& letter) {
  const QImage shown = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage expected = plain_label(label, control, plain, !control.enabled);
  const qsizetype at = plain.indexOf(letter);
  if (shown.size() != expected.size() || at < 0) return false;
  const QFontMetrics metrics(label.font());
  const int left = label.contentsRect().left() + metrics.horizontalAdvance(plain.left(at));
  const int right = left + metrics.horizontalAdvance(letter);
  const int baseline = label.contentsRect().top() + metrics.ascent();
  int ink = 0;
  for (int y = baseline; y < std::min(shown.height(), baseline + metrics.descent() + 1); ++y)
    for (int x = left; x < right; ++x)
      if (shown.pixel(x, y) != expected.pixel(x, y)) ++ink;
  return ink >= (right - left) / 2;
}

}  // namespace pb::screen::testing
