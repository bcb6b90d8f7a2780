// What a script or a person may throw at the screen: pictures that are missing, unreadable, too large or
// too costly to decode, fonts the machine lacks, sizes, places and texts of any value, and a person's
// actions that arrive after their window closed or while a script holds the window.
#include <QBuffer>
#include <QFontInfo>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWindow>

#include <climits>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "runtime/guards.h"
#include "runtime/paint/fonts.h"
#include "runtime/screen/look.h"
#include "screen_support.h"
#include "tests/paint/jpeg_fixtures.h"

namespace pb::screen::testing {
namespace {

// A window with one control of each kind a script sets sizes and texts on; a test gives its button a
// script.
class w_odd : public pb::Window {
 public:
  w_odd() : pb::Window("w_odd") {
    title = "试验";
    width = 2400;
    height = 1400;
  }
  void create() override {
    cb_close = place_control<pb::CommandButton>(*this, "cb_close", 20, 20, 400, 100, 10);
    cb_close->text = "关闭";
    st_text = place_control<pb::StaticText>(*this, "st_text", 20, 140, 800, 80, 10);
    st_text->text = "打印设置";
    sle_edit = place_control<pb::SingleLineEdit>(*this, "sle_edit", 20, 240, 800, 88, 10);
    sle_edit->on_event("modified", [this] { ++edits; });
    ddlb_list = place_control<pb::DropDownListBox>(*this, "ddlb_list", 20, 360, 800, 400, 10);
    ddlb_list->additem("一");
    ddlb_list->additem("二");
    ddlb_list->on_event("selectionchanged", [this] { ++choices; });
    vsb_spin = place_control<pb::VScrollBar>(*this, "vsb_spin", 900, 240, 73, 88, 10);
    vsb_spin->on_event("lineup", [this] { ++steps; });
    p_pic = place_control<pb::Picture>(*this, "p_pic", 1000, 20, 300, 200, 10);
    control = {cb_close, st_text, sle_edit, ddlb_list, vsb_spin, p_pic};
  }
  pb::CommandButton* cb_close = nullptr;
  pb::StaticText* st_text = nullptr;
  pb::SingleLineEdit* sle_edit = nullptr;
  pb::DropDownListBox* ddlb_list = nullptr;
  pb::VScrollBar* vsb_spin = nullptr;
  pb::Picture* p_pic = nullptr;
  int edits = 0, choices = 0, steps = 0;
};

class BadInput : public ScreenTest {
 protected:
  pb::Ref<w_odd> open_odd() {
    pb::Ref<w_odd> w;
    pb::app().step([&] { w = pb::open<w_odd>(); });
    settle();
    return w;
  }
  // A script's change, then the screen brought up to date as after any step.
  static void script(const std::function<void()>& change) {
    pb::app().step(change);
    settle();
  }
};

TEST_F(BadInput, APictureThatCannotBeShownGivesThePlainFace) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("screen_pictures_" + std::to_string(::getpid()));
  fs::create_directories(root / "bmp" / "folder.bmp");
  fs::copy_file(source_dir() + "/bmp/cb_rule.bmp", root / "bmp" / "good.bmp");
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(root / "bmp" / name, std::ios::binary) << bytes;
  };
  // A bitmap header with the given size and no pixels after it.
  auto bitmap_header = [](std::uint32_t side) {
    std::string h(54, '\0');
    auto put = [&h](std::size_t at, std::uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) h[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    h[0] = 'B';
    h[1] = 'M';
    put(2, 54, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, side, 4);
    put(22, side, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    return h;
  };
  // A GIF whose screen claims no size and whose one frame spans 8000 x 4000 pixels: its pixels would take
  // 128 MB.
  auto wide_gif = [] {
    std::string g = "GIF89a";
    g += std::string("\0\0\0\0\x80\0\0", 7) + std::string("\0\0\0\xff\xff\xff", 6);
    g += std::string(",\0\0\0\0\x40\x1f\xa0\x0f\0", 10) + std::string("\x02\x02\x44\x01\0;", 6);
    return g;
  };
  auto progressive_jpeg = [](int side, int more) { return pb::painttest::progressive_jpeg(side, more).toStdString(); };
  write("progressive.jpg", progressive_jpeg(64, 0));
  write("scans100.jpg", progressive_jpeg(64, 94));
  write("scans101.jpg", progressive_jpeg(64, 95));
  // 4096 pixels a side in 97 KB, 1,006 scans: seconds of decoding for a picture no report has.
  write("scans.jpg", progressive_jpeg(4096, 1000));
  // 488 scans, which a comment of length 0 in the third scan's data hid from a walk over the markers.
  write("hidden.jpg", pb::painttest::hidden_scans_jpeg(64).toStdString());
  write("wide.gif", wide_gif());
  fs::copy_file(source_dir() + "/bmp/cb_rule.bmp", root / "bmp" / "bitmap.gif");  // the content decides
  write("junk.bmp", "this is no picture at all");
  write("empty.bmp", "");
  write("huge.bmp", bitmap_header(60000));
  write("cut.bmp", bitmap_header(3000));
  pb::app().set_image_root(root.string());

  auto w = open_odd();
  const struct {
    const char* name;
    bool shows;
  } cases[] = {
      {"bmp\\good.bmp", true},       {"bmp\\GOOD.BMP", true},   {"bmp\\missing.bmp", false},
      {"bmp\\junk.bmp", false},      {"bmp\\empty.bmp", false}, {"bmp\\huge.bmp", false},
      {"bmp\\cut.bmp", false},       {"bmp\\folder.bmp", false}, {"", false},
      {"bmp\\wide.gif", false},      {"bmp\\bitmap.gif", true},
      {"bmp\\progressive.jpg", true}, {"bmp\\scans100.jpg", true}, {"bmp\\scans101.jpg", false},
      {"bmp\\scans.jpg", false},   {"bmp\\hidden.jpg", false}, {"bmp\\HIDDEN.JPG", false},
      {"NoSuchStock!", false},       {"Print!", true},
  };
  for (const auto& c : cases) {
    pb::PictureButton* button = nullptr;
    script([&] {
      button = place_control<pb::PictureButton>(*w, "pb_face", 1400, 20, 160, 96);
      button->set_picturename(c.name);
      w->p_pic->set_picturename(c.name);
    });
    QWidget* face = widget(*button);
    ASSERT_NE(face, nullptr) << c.name;
    EXPECT_EQ(!plain(picture(*face).copy(face->rect().adjusted(2, 2, -2, -2))), c.shows) << c.name;
    auto* shown = widget<QLabel>(*w->p_pic);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(!shown->pixmap().isNull(), c.shows) << c.name;
    script([&] { w->destroy_control(button); });
  }
  EXPECT_TRUE(pb::app().errors().empty());
  fs::remove_all(root);
}

TEST_F(BadInput, AControlDrawsInTheWindowFaceWhateverFaceItNames) {
  auto w = open_odd();
  for (const char* face : {"NoSuchFace 123", "", "   ", "System", "宋体", "楷体_GB2312", "Arial"}) {
    SCOPED_TRACE(face);
    script([&] {
      w->st_text->font.facename = face;
      w->st_text->font.textsize = -12;
      w->cb_close->font = w->st_text->font;
    });
    auto* label = widget<QLabel>(*w->st_text);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(QFontInfo(label->font()).family(), window_face());
    EXPECT_EQ(QFontInfo(label->font()).pixelSize(), 16);
    EXPECT_TRUE(draws_text(*label));
    EXPECT_TRUE(draws_text(*widget(*w->cb_close), "关闭"));
  }
}

TEST_F(BadInput, AnySizePlaceOrTextAScriptSetsShowsWithinBounds) {
  auto w = open_odd();
  const struct Extreme {
    int x, y, width, height;
  } extremes[] = {
      {INT_MAX, INT_MIN, INT_MAX, INT_MAX}, {INT_MIN, INT_MAX, INT_MIN, INT_MIN}, {-1, -1, -1, -1},
      {0, 0, 0, 0},                         {1000000, -1000000, 1000000, 3},    {1, 1, 1, 1},
  };
  std::vector<pb::WindowObject*> controls(w->control.begin(), w->control.end());
  for (const Extreme& e : extremes) {
    const int v = e.x;
    script([&] {
      for (pb::WindowObject* c : controls) {
        c->x = e.x;
        c->y = e.y;
        c->width = e.width;
        c->height = e.height;
      }
      w->x = e.y;
      w->y = e.x;
      w->width = e.width;
      w->height = e.height;
      for (auto* t : {static_cast<pb::TextControl*>(w->st_text), static_cast<pb::TextControl*>(w->sle_edit),
                      static_cast<pb::TextControl*>(w->cb_close)}) {
        t->font.textsize = e.width;
        t->font.weight = e.height;
        t->textcolor = e.x;
        t->backcolor = static_cast<long>(e.y) * 4097;
      }
      w->sle_edit->limit = e.width;
    });
    QWidget* top = widget(*w);
    ASSERT_NE(top, nullptr) << v;
    EXPECT_LE(top->width(), kMaxWindowPixels) << v;
    EXPECT_LE(top->height(), kMaxWindowPixels) << v;
    for (pb::WindowObject* c : controls) {
      QWidget* shown = widget(*c);
      ASSERT_NE(shown, nullptr) << c->name() << " " << v;
      const QRect r = shown->geometry();
      EXPECT_LE(std::max({std::abs(r.left()), std::abs(r.top()), r.width(), r.height()}), 2 * kMaxControlPixels)
          << c->name() << " " << v;
    }
    const int pixels = widget(*w->st_text)->font().pixelSize();
    EXPECT_TRUE(pixels >= 1 && pixels <= 200) << pixels;
    // Back to a sane place for the next value, so that a person could still see the window.
    script([&] {
      w->width = 2400;
      w->height = 1400;
    });
  }

  // Texts of any length show cut, the run time's own text whole.
  const std::string long_text(1000000, 'x');
  const std::string chinese = [] {
    std::string s;
    for (int i = 0; i < 100000; ++i) s += "打";
    return s;
  }();
  script([&] {
    w->st_text->text = long_text;
    w->sle_edit->text = chinese;
    w->cb_close->text = long_text;
    w->title = chinese;
    w->ddlb_list->additem(long_text);
  });
  EXPECT_EQ(widget<QLabel>(*w->st_text)->text().size(), kMaxShownText);
  EXPECT_EQ(widget<QLineEdit>(*w->sle_edit)->text().size(), kMaxShownText);
  EXPECT_EQ(widget<QLineEdit>(*w->sle_edit)->text().front(), QChar(0x6253));
  EXPECT_EQ(widget(*w)->windowTitle().size(), kMaxShownText);
  EXPECT_EQ(w->sle_edit->text.size(), chinese.size());
  // Text that is no UTF-8 shows without harm.
  script([&] { w->st_text->text = std::string("\xff\xfe\x80 打印 \xe6\x89", 12); });
  EXPECT_TRUE(widget<QLabel>(*w->st_text)->text().contains(QString("打印")));
  EXPECT_TRUE(pb::app().errors().empty());
}

TEST_F(BadInput, WhatAPersonDoesAfterAWindowClosedIsDropped) {
  auto w = open_odd();
  QPointer<QWidget> button = widget(*w->cb_close);
  QPointer<QWidget> edit = widget(*w->sle_edit);
  QPointer<QWidget> spin = widget(*w->vsb_spin);
  QPointer<QWidget> top = widget(*w);
  ASSERT_TRUE(button && edit && spin && top);
  int closes = 0;
  w->cb_close->on_event("clicked", [&closes, &w] {
    ++closes;
    pb::close(*w);
  });

  // A double click on the close button: its first click closes the window; the second press and the
  // events queued behind it reach widgets whose window is gone.
  const QPoint at = button->rect().center();
  auto post = [](QWidget* target, QEvent::Type type, QPoint where) {
    QCoreApplication::postEvent(target, new QMouseEvent(type, where, target->mapToGlobal(where), Qt::LeftButton,
                                                        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                                                        Qt::NoModifier));
  };
  post(button, QEvent::MouseButtonPress, at);
  post(button, QEvent::MouseButtonRelease, at);
  post(button, QEvent::MouseButtonDblClick, at);
  post(button, QEvent::MouseButtonRelease, at);
  post(spin, QEvent::MouseButtonPress, QPoint(2, 2));
  post(spin, QEvent::MouseButtonRelease, QPoint(2, 2));
  QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
  QCoreApplication::postEvent(edit, new QFocusEvent(QEvent::FocusOut, Qt::TabFocusReason));
  QCoreApplication::postEvent(top, new QCloseEvent);
  settle();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(w.valid());
  EXPECT_TRUE(pb::app().open_windows().empty());
  EXPECT_TRUE(top.isNull() || !top->isVisible());
  EXPECT_TRUE(pb::app().errors().empty());
}

TEST_F(BadInput, WhileAScriptHoldsTheWindowTheScreenKeepsItsGuards) {
  auto w = open_odd();
  auto* label = widget<QLabel>(*w->st_text);
  QWidget* spin = widget(*w->vsb_spin);
  ASSERT_TRUE(label && spin);
  QWindow* behind = widget(*w)->windowHandle();
  const QPoint up_arrow = spin->mapTo(widget(*w), QPoint(spin->width() / 2, 2));

  // The script holds the window's redraw off while it asks; behind its question the window shows what
  // it showed, and a click there (through the window system, as a person's) reaches no script.
  int steps_seen = -1;
  QString shown_while_held;
  w->cb_close->on_event("clicked", [&] {
    pb::RedrawOff<pb::Window> hold(*w);
    w->st_text->text = "新的文字";
    pb::messagebox("提示信息", "继续吗？");
  });
  when_modal([&](QWidget& box) {
    QTest::mouseClick(behind, Qt::LeftButton, {}, up_arrow);
    steps_seen = w->steps;
    shown_while_held = label->text();
    dynamic_cast<QDialog&>(box).accept();
  });
  QTest::mouseClick(widget(*w->cb_close), Qt::LeftButton);
  settle();
  EXPECT_EQ(steps_seen, 0);
  EXPECT_EQ(shown_while_held, QString("打印设置"));
  EXPECT_EQ(label->text(), QString("新的文字"));

  // A spin-bar arrow held down whose script asks: the question ends the hold, the arrow repeats neither
  // behind the question nor after it.
  w->vsb_spin->on_event("lineup", [&] {
    if (w->steps == 1) pb::messagebox("提示信息", "到头了");
  });
  when_modal([&](QWidget& box) {
    QTest::qWait(700);
    steps_seen = w->steps;
    dynamic_cast<QDialog&>(box).accept();
  });
  w->steps = 0;
  QTest::mousePress(behind, Qt::LeftButton, {}, up_arrow);
  QTest::qWait(700);
  QTest::mouseRelease(behind, Qt::LeftButton, {}, up_arrow);
  EXPECT_EQ(steps_seen, 1);
  EXPECT_EQ(w->steps, 1);
  EXPECT_TRUE(pb::app().errors().empty());
}

}  // namespace
}  // namespace pb::screen::testing
