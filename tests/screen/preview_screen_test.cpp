// The preview window on the screen: what the person sees when it opens, and the controls worked with
// the mouse and the keyboard.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "runtime/person.h"
#include "screen_support.h"

namespace pb::screen::testing {
namespace {

using PreviewScreen = ScreenTest;

TEST_F(PreviewScreen, OpensWithItsButtonsPicturesAndTextsWhereThePartsPlaceThem) {
  auto w = open_preview(40);
  ASSERT_TRUE(w.valid());
  QWidget* top = widget(*w);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->windowTitle(), QString("打印窗口"));
  const QImage shot = picture(*top);

  // Each image button at its place (units at 32/7 across and 4 down), showing its picture.
  struct Button {
    host::uo_button* control;
    QRect place;
    const char* image;
  } buttons[] = {
      {w->pb_first, {6, 8, 37, 24}, "bmp/cb_pagefirst.bmp"},   {w->pb_prior, {43, 8, 37, 24}, "bmp/cb_pageup.bmp"},
      {w->pb_next, {80, 8, 37, 24}, "bmp/cb_pagedown.bmp"},    {w->pb_last, {117, 8, 37, 24}, "bmp/cb_pagelast.bmp"},
      {w->cb_rule, {323, 8, 61, 24}, "bmp/cb_rule.bmp"},       {w->cb_print, {384, 8, 61, 24}, "bmp/fr_print.bmp"},
      {w->cb_option, {445, 8, 61, 24}, "bmp/fr_printset.bmp"}, {w->cb_modelmanage, {506, 8, 61, 24}, "bmp/cb_modelmanage.bmp"},
      {w->cb_savemodel, {567, 8, 61, 24}, "bmp/cb_savemodel.bmp"}, {w->cb_close, {628, 8, 61, 24}, "bmp/cb_close.bmp"},
  };
  for (const Button& b : buttons) {
    QWidget* shown = widget(*b.control);
    ASSERT_NE(shown, nullptr) << b.control->name();
    EXPECT_EQ(shown->geometry(), b.place) << b.control->name();
    EXPECT_TRUE(shown->isVisible() && shown->isEnabled()) << b.control->name();
    EXPECT_EQ(shown->toolTip(), QString::fromStdString(b.control->powertiptext));
    QImage drawn = shot.copy(b.place);
    QImage image = QImage(QString::fromStdString(source_dir() + "/" + b.image)).convertToFormat(QImage::Format_RGB32);
    // The button the window opens with the focus on wears the focus mark, a frame inside its edges: its
    // picture shows around and inside it.
    EXPECT_EQ(shown->hasFocus(), b.control == w->cb_rule) << b.control->name();
    if (shown->hasFocus())
      for (QImage* i : {&drawn, &image}) {
        QPainter p(i);
        p.setPen(Qt::black);
        p.drawRect(QRect(QPoint(), b.place.size()).adjusted(3, 3, -4, -4));
      }
    EXPECT_TRUE(same_picture(drawn, image)) << b.control->name();
  }

  auto* page = widget<QLabel>(*w->st_page);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->geometry(), QRect(691, 10, 102, 16));
  EXPECT_EQ(page->text(), QString::fromStdString(w->st_page->text));
  EXPECT_EQ(shot.pixelColor(page->geometry().left() + 3, page->geometry().bottom() - 2), QColor(192, 220, 192));

  auto* scale = widget<QLabel>(*w->st_scale);
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale->text(), QString("显示比例："));
  EXPECT_TRUE(draws_text(*scale));
  auto* per = widget<QLabel>(*w->st_per);
  ASSERT_NE(per, nullptr);
  // The "%" takes no click but is drawn in the window's text colour, not greyed out.
  EXPECT_FALSE(w->st_per->enabled);
  EXPECT_EQ(picture(*per), plain_label(*per, *w->st_per, "%", false));
  EXPECT_NE(picture(*per), plain_label(*per, *w->st_per, "%", true));
  auto* box = widget<QLineEdit>(*w->sle_scale);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), QString("100"));
  EXPECT_EQ(box->maxLength(), 3);
  auto* preview = widget<QCheckBox>(*w->cbx_preview);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->text(), QString("预览"));
  EXPECT_FALSE(preview->isChecked());
  EXPECT_TRUE(draws_text(*preview));

  // The report fills the work area under the button band; the print page and the template rows hide.
  QWidget* area = widget(*w->dw_print);
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(area->isVisible());
  EXPECT_EQ(area->geometry(), QRect(0, 40, top->width(), top->height() - 45));
  for (pb::DataWindow* hidden : {w->dw_temp, w->dw_reportsetting, w->dw_reportsettingcolumn})
    EXPECT_FALSE(widget(*hidden)->isVisible()) << hidden->name();
}

TEST_F(PreviewScreen, TheZoomSpinBarStepsTheZoomAndATypedZoomTakesEffectWhenTheFocusLeaves) {
  auto w = open_preview(40);
  auto* box = widget<QLineEdit>(*w->sle_scale);
  QWidget* spin = widget(*w->vsb_scale);
  ASSERT_TRUE(box && spin && spin->isVisible());
  auto zoom = [&] { return w->dw_print->describe("datawindow.print.preview.zoom"); };
  auto arrow = [&](bool up) {
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, up ? 2 : spin->height() - 3));
  };

  arrow(true);
  EXPECT_EQ(box->text(), QString("101"));
  EXPECT_EQ(zoom(), "101");
  EXPECT_EQ(w->dw_temp->describe("datawindow.print.preview.zoom"), "101");
  arrow(false);
  arrow(false);
  EXPECT_EQ(box->text(), QString("99"));
  EXPECT_EQ(zoom(), "99");

  // Typed, the zoom waits for the edit to end; a click elsewhere ends it (modified) and the report zooms.
  box->setFocus();
  settle();
  box->selectAll();
  QTest::keyClicks(box, "250");
  EXPECT_EQ(w->sle_scale->text, "250");
  EXPECT_EQ(zoom(), "99");
  QTest::mouseClick(widget(*w->cbx_preview), Qt::LeftButton);
  settle();
  EXPECT_EQ(zoom(), "250");
  EXPECT_FALSE(box->hasFocus());
  // Out of range, the box shows the zoom it had.
  box->setFocus();
  settle();
  box->selectAll();
  QTest::keyClicks(box, "999");
  QTest::mouseClick(widget(*w->cbx_preview), Qt::LeftButton);
  settle();
  EXPECT_EQ(box->text(), QString("250"));
  EXPECT_EQ(zoom(), "250");
  EXPECT_TRUE(pb::app().errors().empty());
}

}  // namespace
}  // namespace pb::screen::testing
