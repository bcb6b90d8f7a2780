// A static text's "&" letter on the screen: which control Alt with the letter reaches as the window's
// controls are shown, hidden, enabled and disabled by scripts, and what the text shows.
#include <QLabel>
#include <QLineEdit>

#include "screen_support.h"

namespace pb::screen::testing {
namespace {

// A caption between edits that the Tab key stops at, one hidden, one disabled, and a button that is no
// tab stop; a second caption with a doubled "&".
class w_keys : public pb::Window {
 public:
  w_keys() : pb::Window("w_keys") {
    title = "试验";
    width = 2000;
    height = 1000;
  }
  void create() override {
    sle_first = add<pb::SingleLineEdit>("sle_first", 20, 10);
    st_key = add<pb::StaticText>("st_key", 120, 0);
    st_key->text = "编号(&X):";
    cb_plain = add<pb::CommandButton>("cb_plain", 220, 0);
    cb_plain->text = "按钮";
    sle_hidden = add<pb::SingleLineEdit>("sle_hidden", 320, 20);
    sle_hidden->visible = false;
    sle_off = add<pb::SingleLineEdit>("sle_off", 420, 30);
    sle_off->enabled = false;
    sle_next = add<pb::SingleLineEdit>("sle_next", 520, 40);
    st_amp = add<pb::StaticText>("st_amp", 620, 0);
    st_amp->text = "A && B";
    control = {sle_first, st_key, cb_plain, sle_hidden, sle_off, sle_next, st_amp};
  }
  template <class C>
  C* add(const char* name, int top, int taborder) {
    return place_control<C>(*this, name, 20, top, 800, 80, taborder);
  }
  pb::SingleLineEdit* sle_first = nullptr;
  pb::StaticText* st_key = nullptr;
  pb::CommandButton* cb_plain = nullptr;
  pb::SingleLineEdit* sle_hidden = nullptr;
  pb::SingleLineEdit* sle_off = nullptr;
  pb::SingleLineEdit* sle_next = nullptr;
  pb::StaticText* st_amp = nullptr;
};

class StaticTextKeys : public ScreenTest {
 protected:
  pb::Ref<w_keys> open_keys() {
    pb::Ref<w_keys> w;
    pb::app().step([&] { w = pb::open<w_keys>(); });
    settle();
    return w;
  }
};

TEST_F(StaticTextKeys, TheLetterReachesTheNextTabStopThatIsEnabledAndShown) {
  auto w = open_keys();
  ASSERT_TRUE(w.valid());
  ASSERT_TRUE(QTest::qWaitForWindowActive(widget(*w)));
  const struct {
    const char* what;
    std::function<void(w_keys&)> change;
    pb::SingleLineEdit* w_keys::*reached;  // null: the focus stays on the button
  } cases[] = {
      {"as created: past the button, the hidden and the disabled edit", [](w_keys&) {}, &w_keys::sle_next},
      {"the disabled edit enabled", [](w_keys& k) { k.sle_off->enabled = true; }, &w_keys::sle_off},
      {"the hidden edit shown", [](w_keys& k) { k.sle_hidden->visible = true; }, &w_keys::sle_hidden},
      {"none after it: on from the first",
       [](w_keys& k) {
         k.sle_hidden->visible = false;
         k.sle_off->enabled = false;
         k.sle_next->taborder = 0;
       },
       &w_keys::sle_first},
      {"no tab stop left", [](w_keys& k) { k.sle_first->enabled = false; }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pb::app().step([&] { c.change(*w); });
    settle();
    QTest::mouseClick(widget(*w->cb_plain), Qt::LeftButton);
    ASSERT_TRUE(widget(*w->cb_plain)->hasFocus());
    press_alt(Qt::Key_X);
    if (c.reached) {
      pb::SingleLineEdit* edit = (*w).*c.reached;
      EXPECT_TRUE(widget(*edit)->hasFocus());
      EXPECT_EQ(w->focused(), edit);
    } else {
      EXPECT_TRUE(widget(*w->cb_plain)->hasFocus());
      EXPECT_EQ(w->focused(), w->cb_plain);
    }
    // Whatever it reaches, the caption shows its letter underlined.
    EXPECT_TRUE(underlines(*widget<QLabel>(*w->st_key), *w->st_key, "编号(X):", "X"));
  }
  EXPECT_TRUE(pb::app().errors().empty());
}

TEST_F(StaticTextKeys, TheFieldTheLetterReachesIsSelectedSoThatTypingReplacesIt) {
  auto w = open_keys();
  ASSERT_TRUE(w.valid());
  ASSERT_TRUE(QTest::qWaitForWindowActive(widget(*w)));
  pb::app().step([&] { w->sle_next->text = "第7号"; });
  QTest::mouseClick(widget(*w->cb_plain), Qt::LeftButton);
  press_alt(Qt::Key_X);
  auto* next = widget<QLineEdit>(*w->sle_next);
  ASSERT_TRUE(next->hasFocus());
  EXPECT_EQ(next->selectedText(), QString("第7号"));
  type(*widget(*w), "12");
  EXPECT_EQ(w->sle_next->text, "12");
  EXPECT_EQ(next->text(), QString("12"));
  EXPECT_TRUE(pb::app().errors().empty());
}

TEST_F(StaticTextKeys, ADoubledAmpersandShowsOneAndIsNoLetter) {
  auto w = open_keys();
  ASSERT_TRUE(w.valid());
  ASSERT_TRUE(QTest::qWaitForWindowActive(widget(*w)));
  auto* amp = widget<QLabel>(*w->st_amp);
  ASSERT_NE(amp, nullptr);
  EXPECT_EQ(picture(*amp), plain_label(*amp, *w->st_amp, "A & B", false));

  QTest::mouseClick(widget(*w->cb_plain), Qt::LeftButton);
  press_alt(Qt::Key_B);
  EXPECT_TRUE(widget(*w->cb_plain)->hasFocus());

  // A script gives the other caption no letter: its "&" goes, and so does its key.
  pb::app().step([&] { w->st_key->text = "编号:"; });
  settle();
  EXPECT_EQ(widget<QLabel>(*w->st_key)->text(), QString("编号:"));
  press_alt(Qt::Key_X);
  EXPECT_TRUE(widget(*w->cb_plain)->hasFocus());
  EXPECT_TRUE(pb::app().errors().empty());
}

}  // namespace
}  // namespace pb::screen::testing
