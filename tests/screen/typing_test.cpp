// What a person types replaces what a field holds, and one key does one thing. A field the focus comes to
// as its dialog opens, by Tab or Shift+Tab, by a caption's letter or by a script shows its whole text
// selected, so that typing replaces it; a click places the caret where it clicks. Enter in the zoom box
// applies the zoom and leaves the focus there, and an Enter that ended an edit whose script moved the focus
// pushes no button.
#include <QLineEdit>
#include <QTabBar>

#include "host/w_modelname.h"
#include "host/w_set_print_font.h"
#include "host/w_set_print_title.h"
#include "printsetup/tab_print.h"
#include "printsetup/w_printer.h"
#include "screen_support.h"

namespace pb::screen::testing {
namespace {

using printer::w_print_preview;

// Typed as a person types it: Latin text key by key, Chinese through the input method.
void type_text(QWidget& top, const QString& text) {
  bool latin = true;
  for (QChar c : text) latin = latin && c.unicode() < 0x80;
  if (latin) type(top, text.toLatin1().constData());
  else type_chinese(top, text);
}

class TypingReplaces : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    database = std::make_unique<TemplateDatabase>();
  }
  std::unique_ptr<TemplateDatabase> database;
};

// How the focus comes to the field, in the dialog shown; nothing for the field the dialog opens with.
using Reach = std::function<void(pb::Window& dialog, QWidget& shown)>;

void tab(pb::Window&, QWidget& shown) { press(shown, Qt::Key_Tab); }
void back_tab(pb::Window&, QWidget& shown) {
  press(shown, Qt::Key_Tab);
  press(shown, Qt::Key_Backtab, Qt::ShiftModifier);
}
// The print-setup dialog's tab page `index`, chosen by a click on its tab, then Alt with `letter`.
Reach letter_on_page(int index, Qt::Key letter) {
  return [index, letter](pb::Window&, QWidget& shown) {
    auto* strip = shown.findChild<QTabBar*>();
    ASSERT_NE(strip, nullptr);
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(index - 1).center());
    press_alt(letter);
  };
}

TEST_F(TypingReplaces, AFieldTheKeyboardOrItsDialogBringsTheFocusToIsTypedOverAClickPlacesTheCaret) {
  auto font_dialog = [this](w_print_preview& w) { column_menu(w, "salary", QString("字体设置(&Z)")); };
  auto title_dialog = [this](w_print_preview& w) { column_menu(w, "salary", QString("标题设置(&T)")); };
  auto name_dialog = [this](w_print_preview& w) { click(*w.cb_savemodel); };
  auto setup_dialog = [this](w_print_preview& w) { click(*w.cb_option); };
  auto face = [](pb::Window& d) { return dynamic_cast<host::w_set_print_font&>(d).sle_face; };
  auto size = [](pb::Window& d) { return dynamic_cast<host::w_set_print_font&>(d).sle_size; };
  auto main_title = [](pb::Window& d) { return dynamic_cast<host::w_set_print_title&>(d).sle_main; };
  auto subtitle = [](pb::Window& d) { return dynamic_cast<host::w_set_print_title&>(d).sle_sub; };
  auto name = [](pb::Window& d) { return dynamic_cast<host::w_modelname&>(d).sle_name; };
  auto setup_with_range = [this](w_print_preview& w) {
    w.dw_print->modify("datawindow.print.page.range='2-3'");
    click(*w.cb_option);
  };
  auto setup = [](pb::Window& d) -> printsetup::tab_print& { return *dynamic_cast<printsetup::w_printer&>(d).tab_print; };
  auto range = [setup](pb::Window& d) { return setup(d).tabpage_printer->sle_range; };
  auto file = [setup](pb::Window& d) { return setup(d).tabpage_other->sle_printtofile; };
  auto left = [setup](pb::Window& d) { return setup(d).tabpage_page->sle_left; };
  // The range's button clicked: its script puts the focus into the range.
  const Reach range_button = [this, setup](pb::Window& d, QWidget&) { click(*setup(d).tabpage_printer->rb_range); };
  // The print file's box ticked (its script puts the focus into the name), a name typed, the box unticked
  // and ticked again.
  const Reach file_box_again = [this, setup](pb::Window& d, QWidget& shown) {
    auto* strip = shown.findChild<QTabBar*>();
    ASSERT_NE(strip, nullptr);
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(2).center());
    pb::CheckBox& box = *setup(d).tabpage_other->cbx_printtofile;
    click(box);
    type_text(shown, "a.prn");
    click(box);
    click(box);
  };
  // A click at the field's left or right end, inside its frame.
  auto click_at = [this](std::function<pb::SingleLineEdit*(pb::Window&)> field, bool at_left) -> Reach {
    return [this, field, at_left](pb::Window& d, QWidget&) {
      QWidget* edit = widget(*field(d));
      ASSERT_NE(edit, nullptr);
      QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(at_left ? 3 : edit->width() - 3, edit->height() / 2));
    };
  };
  // The template name is empty when its dialog opens: a name typed, then Tab round to it again.
  const Reach name_typed_then_tab_round = [](pb::Window&, QWidget& shown) {
    type_text(shown, "月报");
    for (int i = 0; i < 3; ++i) press(shown, Qt::Key_Tab);
  };

  enum class Then { Replaced, TypedBefore, TypedAfter, Unchanged };
  const struct Case {
    const char* what;
    const char* dialog;
    std::function<void(w_print_preview&)> open;
    std::function<pb::SingleLineEdit*(pb::Window&)> field;
    Reach reach;
    QString typed;
    Then then;
  } cases[] = {
      {"字体 as the font dialog opens", "w_set_print_font", font_dialog, face, nullptr, "黑体", Then::Replaced},
      {"字号 by Tab", "w_set_print_font", font_dialog, size, tab, "12", Then::Replaced},
      {"字体 by Shift+Tab", "w_set_print_font", font_dialog, face, back_tab, "宋体", Then::Replaced},
      {"字体 clicked at its left end", "w_set_print_font", font_dialog, face, click_at(face, true), "X", Then::TypedBefore},
      {"主标题 as the title dialog opens", "w_set_print_title", title_dialog, main_title, nullptr, "一月", Then::Replaced},
      {"副标题 by Tab", "w_set_print_title", title_dialog, subtitle, tab, "分店", Then::Replaced},
      {"副标题 clicked at its right end", "w_set_print_title", title_dialog, subtitle, click_at(subtitle, false), "A",
       Then::TypedAfter},
      {"模板名称 by Tab round the dialog", "w_modelname", name_dialog, name, name_typed_then_tab_round, "年报",
       Then::Replaced},
      {"页码范围 by its button's script", "w_printer", setup_with_range, range, range_button, "1-4", Then::Replaced},
      {"打印到文件 by its box's script", "w_printer", setup_dialog, file, file_box_again, "b.prn", Then::Replaced},
      // A margin takes no typing (its spin bar steps it), but shows itself reached all the same.
      {"左 by its caption's letter", "w_printer", setup_dialog, left, letter_on_page(2, Qt::Key_L), "2.5",
       Then::Unchanged},
  };

  host_opens_preview(60, [&](w_print_preview& w) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      work_dialog<pb::Window>(c.dialog, [&] { c.open(w); }, [&](pb::Window& d, QWidget& shown) {
        if (c.reach) c.reach(d, shown);
        pb::SingleLineEdit* field = c.field(d);
        auto* edit = widget<QLineEdit>(*field);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(d.focused(), field);
        ASSERT_TRUE(edit->hasFocus());
        const QString before = edit->text();
        ASSERT_FALSE(before.isEmpty());
        if (c.then == Then::Replaced || c.then == Then::Unchanged) EXPECT_EQ(edit->selectedText(), before);
        else EXPECT_FALSE(edit->hasSelectedText());

        type_text(shown, c.typed);
        const QString expected = c.then == Then::Replaced      ? c.typed
                                 : c.then == Then::TypedBefore ? c.typed + before
                                 : c.then == Then::TypedAfter  ? before + c.typed
                                                               : before;
        EXPECT_EQ(edit->text(), expected);
        EXPECT_EQ(QString::fromStdString(field->text), expected);
        press(shown, Qt::Key_Escape);
      });
    }
  });
  EXPECT_TRUE(pb::app().errors().empty());
}

using OneKeyOneAction = ScreenTest;

TEST_F(OneKeyOneAction, EnterInTheZoomBoxAppliesTheZoomAndLeavesTheFocusThereTheRulersAsTheyWere) {
  host_opens_preview(60, [&](w_print_preview& w) {
    auto* box = widget<QLineEdit>(*w.sle_scale);
    auto* area = widget<DataWindowView>(*w.dw_print);
    ASSERT_TRUE(box && area);
    QWidget& top = *box->window();
    const std::string ruler_picture = w.cb_rule->picturename();
    // A click into the box: its script selects the zoom to be typed over.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->selectedText(), QString("100"));

    const struct {
      const char* typed;
      const char* zoom;  // on both report areas, and in the box
    } entries[] = {{"150", "150"}, {"5", "150"}, {"80", "80"}, {"401", "80"}, {"400", "400"}};
    for (const auto& e : entries) {
      SCOPED_TRACE(e.typed);
      type(top, e.typed);
      press(top, Qt::Key_Return);
      EXPECT_EQ(w.dw_print->describe("datawindow.print.preview.zoom"), e.zoom);
      EXPECT_EQ(w.dw_temp->describe("datawindow.print.preview.zoom"), e.zoom);
      EXPECT_EQ(box->text(), QString(e.zoom));
      // The focus stays, the zoom selected for the next entry; the ruler button took no Enter.
      EXPECT_TRUE(box->hasFocus());
      EXPECT_EQ(w.focused(), w.sle_scale);
      EXPECT_EQ(box->selectedText(), QString(e.zoom));
      EXPECT_EQ(w.dw_print->describe("datawindow.print.preview.rulers"), "no");
      EXPECT_FALSE(area->rulers());
      EXPECT_EQ(w.cb_rule->picturename(), ruler_picture);
    }
    EXPECT_NEAR(area->placement().scale / paint::scale_for(*area->viewport(), 100), 4.0, 1e-9);
    // A click in the box that has the focus places the caret: only the click that brings the focus keeps
    // the selection the box's script makes.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, box->height() / 2));
    EXPECT_FALSE(box->hasSelectedText());
    EXPECT_EQ(box->cursorPosition(), 0);
  });
  EXPECT_TRUE(pb::app().errors().empty());
}

// An edit whose script sends the focus on to a button when its edit ends, that button and a default button.
class w_moves_focus : public pb::Window {
 public:
  explicit w_moves_focus(std::vector<std::string>& log) : pb::Window("w_moves_focus"), log_(log) {
    width = 1400;
    height = 700;
  }
  void create() override {
    sle_text = place_control<pb::SingleLineEdit>(*this, "sle_text", 100, 100, 600, 90, 10);
    cb_next = place_control<pb::CommandButton>(*this, "cb_next", 100, 250, 300, 100, 20);
    cb_ok = place_control<pb::CommandButton>(*this, "cb_ok", 450, 250, 300, 100, 30);
    cb_ok->default_ = true;
    sle_text->on_event("modified", [this] {
      log_.push_back("modified " + sle_text->text);
      cb_next->setfocus();
    });
    cb_next->on_event("clicked", [this] { log_.push_back("next"); });
    cb_ok->on_event("clicked", [this] { log_.push_back("ok"); });
    control = {sle_text, cb_next, cb_ok};
  }
  pb::SingleLineEdit* sle_text = nullptr;
  pb::CommandButton* cb_next = nullptr;
  pb::CommandButton* cb_ok = nullptr;

 private:
  std::vector<std::string>& log_;
};

TEST_F(OneKeyOneAction, AnEnterThatEndedAnEditPushesNoButtonTheEditsScriptFocused) {
  std::vector<std::string> log;
  pb::Ref<w_moves_focus> w;
  pb::app().step([&] { w = pb::open<w_moves_focus>(log); });
  settle();
  ASSERT_TRUE(w.valid());
  QWidget& top = *widget(*w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
  ASSERT_EQ(w->focused(), w->sle_text);

  type(top, "abc");
  press(top, Qt::Key_Return);
  EXPECT_EQ(log, std::vector<std::string>{"modified abc"});
  EXPECT_EQ(w->focused(), w->cb_next);
  EXPECT_TRUE(widget(*w->cb_next)->hasFocus());
  // The next Enter is the button's.
  press(top, Qt::Key_Return);
  EXPECT_EQ(log, (std::vector<std::string>{"modified abc", "next"}));
  EXPECT_TRUE(pb::app().errors().empty());
}

}  // namespace
}  // namespace pb::screen::testing
