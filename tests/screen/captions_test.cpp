// Every caption, indicator and button text of the windows fits its control at the sizes the windows give
// them, in the window face: shown whole, neither wrapped onto a line that does not show nor cut at its
// frame. ctest runs these tests under C.UTF-8 and zh_CN.UTF-8 too.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>

#include "printsetup/w_printer.h"
#include "runtime/screen/look.h"
#include "screen_support.h"

namespace pb::screen::testing {
namespace {

using Captions = ScreenTest;

// A caption a little wider than its control may be drawn condensed, to this share of its width at most.
constexpr int kMostCondensed = 85;

// The box of the ink in `area` of an image: pixels at least `contrast` apart in grey from the background
// `back`.
QRect ink_box(const QImage& image, QRect area, QRgb back, int contrast) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (std::abs(qGray(image.pixel(x, y)) - qGray(back)) >= contrast) box |= QRect(x, y, 1, 1);
  return box;
}

// The box of a caption's ink drawn whole on one line in `font` and `ink` on `back` (a "&" underlining the
// letter after it), on a canvas large enough for any caption.
QRect whole_text(const QFont& font, const QString& text, QRgb ink, QRgb back, int contrast) {
  QImage canvas(1000, 200, QImage::Format_RGB32);
  canvas.fill(back);
  {
    QPainter p(&canvas);
    p.setFont(font);
    p.setPen(QColor(ink));
    p.drawText(QRect(50, 50, 900, 100), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, text);
  }
  return ink_box(canvas, canvas.rect(), back, contrast);
}

// Whether a widget draws in the window face at the control's size, condensed at most to kMostCondensed.
::testing::AssertionResult in_its_font(const QWidget& w, const TextControl& c) {
  const QFontInfo info(w.font());
  const int stretch = w.font().stretch() == QFont::AnyStretch ? 100 : w.font().stretch();
  if (info.family() == window_face() && info.pixelSize() == to_font(c.font).pixelSize() && stretch >= kMostCondensed &&
      stretch <= 100)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << info.family().toStdString() << " at " << info.pixelSize() << " px, "
                                       << stretch << " %";
}

// Whether a label shows its whole text: on one line, the ink of the text drawn whole in the label's font,
// inside its frame; a text with line ends, or in a control two lines high, as many lines as it needs.
::testing::AssertionResult shows_whole(QLabel& label) {
  const QRect inside = label.contentsRect();
  const QFontMetricsF metrics(label.font());
  if (label.text().contains(u'\n') || inside.height() >= 2 * metrics.lineSpacing()) {
    const QRectF needs = metrics.boundingRect(QRectF(inside), Qt::TextWordWrap, label.text());
    if (needs.height() <= inside.height() + 0.5) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "needs " << needs.height() << " of " << inside.height() << " px";
  }
  const QImage shot = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb back = shot.pixel(inside.left() + 1, inside.bottom());
  const QRgb ink = label.palette().color(label.foregroundRole()).rgb();
  const int contrast = std::max(1, std::abs(qGray(ink) - qGray(back)) / 2);
  const QRect shown = ink_box(shot, inside, back, contrast);
  const QRect whole = whole_text(label.font(), label.text(), ink, back, contrast);
  if (!shown.isEmpty() && std::abs(shown.width() - whole.width()) <= 1 && std::abs(shown.height() - whole.height()) <= 1 &&
      inside.contains(shown))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "shows " << shown.width() << " x " << shown.height() << " px of "
                                       << whole.width() << " x " << whole.height() << " in "
                                       << inside.width() << " x " << inside.height();
}

// Whether a button's text fits the room its style gives the text beside the indicator (a check box's or
// radio button's), or inside the bevel (a push button's).
::testing::AssertionResult fits(const QAbstractButton& w) {
  QStyleOptionButton opt;
  opt.initFrom(&w);
  opt.text = w.text();
  const bool check = qobject_cast<const QCheckBox*>(&w) != nullptr;
  const bool radio = qobject_cast<const QRadioButton*>(&w) != nullptr;
  const QRect room = check ? w.style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, &w)
                     : radio ? w.style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, &w)
                             : w.style()->subElementRect(QStyle::SE_PushButtonContents, &opt, &w);
  const QSize needs = QFontMetrics(w.font()).size(Qt::TextShowMnemonic, w.text());
  if (needs.width() <= room.width() && needs.height() <= room.height() + 1) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "needs " << needs.width() << " x " << needs.height() << " px in "
                                       << room.width() << " x " << room.height();
}

// Checks the caption of every static text, button, check box, radio button and group box of `container`
// (and of its tab pages) that shows text.
void check_captions(const Container& container, const Screen& screen) {
  for (WindowObject* c : container.control) {
    if (auto* inner = dynamic_cast<const Container*>(c)) check_captions(*inner, screen);
    auto* text = dynamic_cast<TextControl*>(c);
    QWidget* shown = screen.widget(*c);
    if (!text || text->text.empty() || !shown) continue;
    SCOPED_TRACE(c->name() + " \"" + text->text + "\"");
    if (auto* label = qobject_cast<QLabel*>(shown)) {
      EXPECT_TRUE(in_its_font(*label, *text));
      EXPECT_TRUE(shows_whole(*label));
    } else if (auto* button = qobject_cast<QAbstractButton*>(shown)) {
      EXPECT_TRUE(in_its_font(*button, *text));
      EXPECT_TRUE(fits(*button));
    } else if (c->type_of() == ObjectType::GroupBox) {
      EXPECT_TRUE(in_its_font(*shown, *text));
      // The caption stands on the frame from 6 pixels in, with 2 pixels on each side.
      EXPECT_LE(QFontMetrics(shown->font()).horizontalAdvance(without_mnemonic(text->text)) + 10, shown->width());
    }
  }
}

TEST_F(Captions, ThePageIndicatorShowsItsLongestTextsWhole) {
  auto w = open_preview(40);
  auto* page = widget<QLabel>(*w->st_page);
  ASSERT_NE(page, nullptr);
  for (const char* text : {"第1页（共7页）", "第12页（共345页）", "第999页（共999页）"}) {
    SCOPED_TRACE(text);
    pb::app().step([&] { w->st_page->text = text; });
    settle();
    EXPECT_TRUE(in_its_font(*page, *w->st_page));
    EXPECT_TRUE(shows_whole(*page));
  }
  // A text that fits is drawn as the face sets it.
  pb::app().step([&] { w->st_page->text = "第1页（共7页）"; });
  settle();
  EXPECT_EQ(page->font().stretch(), to_font(w->st_page->font).stretch());
}

TEST_F(Captions, EveryCaptionOfThePreviewAndThePrintSetupFitsItsControl) {
  auto w = open_preview(40);
  check_captions(*w, *screen);
  work_dialog<printsetup::w_printer>(
      "w_printer", [&] { QTest::mouseClick(widget(*w->cb_option), Qt::LeftButton); },
      [&](printsetup::w_printer& d, QWidget&) {
        // Each page as the person chooses it.
        auto* bar = widget(*d.tab_print)->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        for (int tab = 0; tab < bar->count(); ++tab) {
          SCOPED_TRACE(bar->tabText(tab).toStdString());
          QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
          settle();
          auto* page = dynamic_cast<const Container*>(d.tab_print->control[static_cast<std::size_t>(tab)]);
          ASSERT_NE(page, nullptr);
          check_captions(*page, *screen);
        }
        QTest::mouseClick(widget(*d.cb_exit), Qt::LeftButton);
      });
}

}  // namespace
}  // namespace pb::screen::testing
