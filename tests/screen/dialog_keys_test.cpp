// Dialogs behave as dialogs: a response window opens centred on the window that opened it, with the focus
// in its first field, so what the person types arrives there; Enter pushes the default button (or the one
// with the focus) and Esc the cancel button. The host's dialogs and the print-setup
// dialog, opened from the preview as the host opens it, and a small window of a test's own.
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>

#include "host/w_modelname.h"
#include "host/w_print_model.h"
#include "host/w_savemodelchoose.h"
#include "host/w_set_print_font.h"
#include "host/w_set_print_title.h"
#include "printsetup/tab_print.h"
#include "printsetup/w_printer.h"
#include "screen_support.h"

namespace pb::screen::testing {
namespace {

using printer::w_print_preview;

// Whether a window's work area is centred on another's, within a pixel of rounding.
bool centred_on(const QWidget& dialog, const QWidget& opener) {
  const QPoint off = dialog.geometry().center() - opener.geometry().center();
  return std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1;
}

class HostDialogs : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    database = std::make_unique<TemplateDatabase>();
    host::w_modelname::openings() = 0;
  }

  // Opens the dialog of class `name` by `open` (a click of the person's) and works it with `person` once
  // it shows; checks that it opened as a dialog: centred on the preview, below its toolbar, the focus in
  // `first` on the screen and in the run time.
  template <class D>
  void work(const char* name, const std::function<void()>& open, pb::WindowObject* (*first)(D&),
            const std::function<void(D&, QWidget&)>& person) {
    work_dialog<D>(name, open, [&](D& d, QWidget& shown) {
      QWidget* opener = preview_widget();
      ASSERT_NE(opener, nullptr);
      EXPECT_TRUE(centred_on(shown, *opener)) << name;
      EXPECT_GT(shown.geometry().top(), opener->geometry().top() + 40) << name << ": over the toolbar";
      pb::WindowObject* field = first(d);
      QWidget* field_widget = widget(*field);
      ASSERT_NE(field_widget, nullptr) << name;
      if (field_widget->focusProxy()) field_widget = field_widget->focusProxy();
      EXPECT_EQ(shown.focusWidget(), field_widget) << name;
      EXPECT_EQ(d.focused(), field) << name;
      person(d, shown);
    });
  }

  std::unique_ptr<TemplateDatabase> database;
};

TEST_F(HostDialogs, TheTemplateDialogsOpenCentredWithTheFocusInTheirFirstFieldEnterAnswersOkAndEscCancels) {
  host_opens_preview(60, [&](w_print_preview& w) {
    std::vector<QString> messages;
    auto save = [&] { click(*w.cb_savemodel); };
    auto name_field = +[](host::w_modelname& d) -> pb::WindowObject* { return d.sle_name; };

    // Esc: no name, nothing saved, no message.
    work<host::w_modelname>("w_modelname", save, name_field, [&](host::w_modelname& d, QWidget& shown) {
      type(shown, "draft");
      EXPECT_EQ(d.sle_name->text, "draft");
      press(shown, Qt::Key_Escape);
    });
    EXPECT_EQ(w.ii_report_num, 0);

    // The typed name, Enter: saved under it, and the message answered with Enter too.
    work<host::w_modelname>("w_modelname", save, name_field, [&](host::w_modelname& d, QWidget& shown) {
      type_chinese(shown, "月报");
      type(shown, " A4");
      EXPECT_EQ(d.sle_name->text, "月报 A4");
      EXPECT_EQ(widget<QLineEdit>(*d.sle_name)->text(), QString("月报 A4"));
      when_modal([&](QWidget& box) {
        messages.push_back(box.windowTitle());
        QTest::keyClick(&box, Qt::Key_Return);
      });
      press(shown, Qt::Key_Return);
    });
    EXPECT_EQ(messages, std::vector<QString>{QString("提示")});
    EXPECT_EQ(w.ii_report_num, 1);

    // Saved once, the choice: its first button has the focus; Esc cancels, nothing asked further.
    work<host::w_savemodelchoose>(
        "w_savemodelchoose", save, +[](host::w_savemodelchoose& d) -> pb::WindowObject* { return d.cb_overwrite; },
        [&](host::w_savemodelchoose&, QWidget& shown) { press(shown, Qt::Key_Escape); });
    EXPECT_EQ(host::w_modelname::openings(), 2);
    EXPECT_EQ(messages.size(), 1u);

    // The manager lists the template; Enter applies it (the salary's alignment as saved), Esc closes.
    const std::string saved_alignment = w.dw_print->describe("salary.alignment");
    column_menu(w, "salary", QString("居中(&C)"));
    ASSERT_NE(w.dw_print->describe("salary.alignment"), saved_alignment);
    work<host::w_print_model>(
        "w_print_model", [&] { click(*w.cb_modelmanage); },
        +[](host::w_print_model& d) -> pb::WindowObject* { return d.ddlb_template; },
        [&](host::w_print_model& d, QWidget& shown) {
          EXPECT_EQ(widget<QComboBox>(*d.ddlb_template)->currentText(), QString("1  月报 A4"));
          press(shown, Qt::Key_Return);
          EXPECT_EQ(w.dw_print->describe("salary.alignment"), saved_alignment);
          EXPECT_TRUE(d.is_open());
          press(shown, Qt::Key_Escape);
        });
  });
  EXPECT_TRUE(pb::app().errors().empty());
}

TEST_F(HostDialogs, TheFontAndTitleDialogsTakeWhatIsTypedOnEnterAndNothingOnEsc) {
  host_opens_preview(60, [&](w_print_preview& w) {
    const std::string face = w.dw_print->describe("salary.font.face");
    auto font_dialog = [&] { column_menu(w, "salary", QString("字体设置(&Z)")); };
    auto face_field = +[](host::w_set_print_font& d) -> pb::WindowObject* { return d.sle_face; };
    work<host::w_set_print_font>("w_set_print_font", font_dialog, face_field, [&](host::w_set_print_font& d, QWidget& shown) {
      type(shown, "X");
      EXPECT_EQ(d.sle_face->text, "X");
      press(shown, Qt::Key_Escape);
    });
    EXPECT_EQ(w.dw_print->describe("salary.font.face"), face);
    work<host::w_set_print_font>("w_set_print_font", font_dialog, face_field, [&](host::w_set_print_font&, QWidget& shown) {
      type(shown, "X");
      press(shown, Qt::Key_Return);
    });
    EXPECT_EQ(w.dw_print->describe("salary.font.face"), "X");

    auto title_dialog = [&] { column_menu(w, "salary", QString("标题设置(&T)")); };
    auto title_field = +[](host::w_set_print_title& d) -> pb::WindowObject* { return d.sle_main; };
    const std::string title = w.dw_temp->describe("title_main.text");
    work<host::w_set_print_title>("w_set_print_title", title_dialog, title_field, [&](host::w_set_print_title&, QWidget& shown) {
      type(shown, " draft");
      press(shown, Qt::Key_Escape);
    });
    EXPECT_EQ(w.dw_temp->describe("title_main.text"), title);
    work<host::w_set_print_title>("w_set_print_title", title_dialog, title_field, [&](host::w_set_print_title& d, QWidget& shown) {
      type_chinese(shown, "（一月）");
      EXPECT_EQ(d.sle_main->text, "（一月）");
      press(shown, Qt::Key_Return);
    });
    EXPECT_EQ(w.dw_temp->describe("title_main.text"), "（一月）");
  });
  EXPECT_TRUE(pb::app().errors().empty());
}

TEST_F(HostDialogs, ThePrintSetupDialogConfirmsWithEnterAndCancelsWithEsc) {
  host_opens_preview(60, [&](w_print_preview& w) {
    const std::string orientation = w.dw_print->describe("datawindow.print.orientation");
    auto setup = [&] { click(*w.cb_option); };
    // The tab strip is its first tab stop.
    auto first = +[](printsetup::w_printer& d) -> pb::WindowObject* { return d.tab_print; };
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return})
      work<printsetup::w_printer>("w_printer", setup, first, [&](printsetup::w_printer& d, QWidget& shown) {
        // OK, the default button, wears the default frame: its face changes without it.
        const QImage framed = picture(*widget(*d.cb_ok));
        d.cb_ok->default_ = false;
        pb::app().step([] {});
        EXPECT_NE(picture(*widget(*d.cb_ok)), framed);
        d.cb_ok->default_ = true;
        pb::app().step([] {});
        EXPECT_EQ(picture(*widget(*d.cb_ok)), framed);
        click(*d.tab_print->tabpage_printer->rb_l);
        press(shown, key);
      });
    // Esc left the report as it was; Enter wrote the lying sheet.
    EXPECT_NE(orientation, "1");
    EXPECT_EQ(w.dw_print->describe("datawindow.print.orientation"), "1");
  });
  EXPECT_TRUE(pb::app().errors().empty());
}

// A window of a test's own, placed off the screen's centre, whose buttons open response windows.
class w_small_opener : public pb::Window {
 public:
  w_small_opener() : pb::Window("w_small_opener") {
    title = "开窗口";
    x = 300;
    y = 200;
    width = 1600;
    height = 900;
  }
  std::function<void()> opens;
  void create() override {
    cb_open = place_control<pb::CommandButton>(*this, "cb_open", 100, 100, 600, 100, 10);
    cb_open->on_event("clicked", [this] { opens(); });
    control = {cb_open};
  }
  pb::CommandButton* cb_open = nullptr;
};

// A response window with an edit, an OK button (default) and, when asked, a cancel button.
class w_keys : public pb::Window {
 public:
  w_keys(std::vector<std::string>& log, bool with_cancel, int size) : pb::Window("w_keys"), log_(log), cancel_(with_cancel) {
    windowtype = pb::WindowType::Response;
    controlmenu = true;
    width = size;
    height = size / 2;
  }
  void create() override {
    sle_text = place_control<pb::SingleLineEdit>(*this, "sle_text", 100, 100, 600, 90, 10);
    sle_text->on_event("modified", [this] { log_.push_back("modified " + sle_text->text); });
    cb_other = place_control<pb::CommandButton>(*this, "cb_other", 100, 250, 300, 100, 20);
    cb_other->on_event("clicked", [this] { log_.push_back("other"); });
    cb_ok = place_control<pb::CommandButton>(*this, "cb_ok", 450, 250, 300, 100, 30);
    cb_ok->default_ = true;
    cb_ok->on_event("clicked", [this] { pb::closewithreturn(*this, pb::Value("ok " + sle_text->text)); });
    control = {sle_text, cb_other, cb_ok};
    if (cancel_) {
      cb_cancel = place_control<pb::CommandButton>(*this, "cb_cancel", 800, 250, 300, 100, 40);
      cb_cancel->cancel = true;
      cb_cancel->on_event("clicked", [this] { pb::closewithreturn(*this, pb::Value("cancelled")); });
      control.push_back(cb_cancel);
    }
  }
  pb::SingleLineEdit* sle_text = nullptr;
  pb::CommandButton* cb_other = nullptr;
  pb::CommandButton* cb_ok = nullptr;
  pb::CommandButton* cb_cancel = nullptr;

 private:
  std::vector<std::string>& log_;
  bool cancel_;
};

using ResponseWindows = ScreenTest;

TEST_F(ResponseWindows, AResponseWindowOpensCentredOnItsOpenerOnTheScreenAndItsKeysPushItsButtons) {
  pb::Ref<w_small_opener> opener;
  pb::app().step([&] { opener = pb::open<w_small_opener>(); });
  settle();
  QWidget* top = widget(*opener);
  ASSERT_NE(top, nullptr);
  std::vector<std::string> log;
  std::string answer;
  const QRect room = top->screen()->availableGeometry();

  // What the person does in the dialog, and what the dialog answers.
  struct Case {
    const char* name;
    bool with_cancel;
    int size;  // units across
    std::function<void(w_keys&, QWidget&)> person;
    std::string answer;
    std::vector<std::string> log;
  } cases[] = {
      {"Enter in the edit ends the edit, then pushes OK", true, 1400,
       [](w_keys&, QWidget& shown) {
         type(shown, "abc");
         press(shown, Qt::Key_Return);
       },
       "ok abc", {"modified abc"}},
      {"Enter on a button with the focus pushes that button", true, 1400,
       [](w_keys& d, QWidget& shown) {
         press(shown, Qt::Key_Tab);
         EXPECT_EQ(d.focused(), d.cb_other);
         press(shown, Qt::Key_Return);
         d.cb_ok->enabled = false;
         pb::app().step([] {});
         QTest::mouseClick(shown.findChild<QLineEdit*>(), Qt::LeftButton);
         EXPECT_EQ(d.focused(), d.sle_text);
         press(shown, Qt::Key_Return);  // the focus on the edit, the default disabled: nothing
         d.cb_ok->enabled = true;
         pb::app().step([] {});
         press(shown, Qt::Key_Escape);
       },
       "cancelled", {"other"}},
      {"Esc without a cancel button leaves the window as it is", false, 1400,
       [this](w_keys& d, QWidget& shown) {
         press(shown, Qt::Key_Escape);
         EXPECT_TRUE(d.is_open());
         QTest::mouseClick(widget(*d.cb_ok), Qt::LeftButton);
       },
       "ok ", {}},
      {"a dialog larger than the screen opens at the screen's corner", true, 6000,
       [](w_keys&, QWidget& shown) { press(shown, Qt::Key_Escape); }, "cancelled", {}},
  };
  for (Case& c : cases) {
    log.clear();
    opener->opens = [&] {
      pb::open<w_keys>(log, c.with_cancel, c.size);
      answer = pb::app().message().stringparm;
    };
    SCOPED_TRACE(c.name);
    work_dialog<w_keys>(
        "w_keys", [&] { QTest::mouseClick(widget(*opener->cb_open), Qt::LeftButton); },
        [&](w_keys& d, QWidget& shown) {
          if (c.size < 3000) {
            EXPECT_TRUE(centred_on(shown, *top)) << c.name;
          } else {
            EXPECT_EQ(shown.pos(), room.topLeft()) << c.name;
          }
          EXPECT_EQ(shown.focusWidget(), widget(*d.sle_text)) << c.name;
          c.person(d, shown);
        });
    EXPECT_EQ(answer, c.answer) << c.name;
    EXPECT_EQ(log, c.log) << c.name;
  }
  // The opener has not moved, and its own keys push nothing (it has no default button).
  EXPECT_EQ(top->pos(), QPoint(to_pixels_x(300), to_pixels_y(200)));
  EXPECT_TRUE(pb::app().errors().empty());
}

}  // namespace
}  // namespace pb::screen::testing
