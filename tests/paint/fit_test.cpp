// Texts and numbers in boxes too narrow for them, as a person sees them on a page and as the PDF holds them:
// a number shows "#" marks across its box, never some of its digits; a text keeps the whole characters from
// its start and ends in "…"; an edge of the paper cuts a box the same way; nothing hidden is drawn. What
// shows is decided once, at the font's exact size: a screen at every zoom and the PDF show the same.
#include <algorithm>
#include <optional>
#include <sstream>

#include "runtime/dw/quote.h"
#include "runtime/dw/render.h"
#include "runtime/paint/fitted_text.h"
#include "runtime/paint/fonts.h"
#include "tests/paint/drawn_texts.h"
#include "tests/paint/paint_support.h"

namespace pb::painttest {
namespace {

using Fit = PaintTest;

const QString kEllipsis(QChar(0x2026));

dw::FontLayout font(const char* face, int height, int weight = 400) {
  dw::FontLayout f;
  f.face = face;
  f.height = height;
  f.weight = weight;
  return f;
}

// Arial of 10 points, as the painter fits texts in it on a screen.
paint::ReportText arial10() { return paint::ReportText(font("Arial", -10), 1); }

// `line` cut to `room`: the most characters from its start that fit with the ellipsis after them.
QString cut_to(const paint::ReportMetrics& fm, const QString& line, double room) {
  QString kept = line;
  while (!kept.isEmpty() && fm.horizontalAdvance(kept) + fm.horizontalAdvance(kEllipsis) > room) kept.chop(1);
  return kept + kEllipsis;
}
// As many marks as `room` holds.
QString marks_in(const paint::ReportMetrics& fm, double room) {
  return QString(static_cast<qsizetype>(std::floor(room / fm.horizontalAdvance(u'#'))), u'#');
}

TEST_F(Fit, ALineIsCutAtWholeCharactersEndedByAnEllipsisOrMarked) {
  const paint::ReportText arial = arial10();
  const paint::ReportMetrics& fm = arial.metrics();
  const double mark = fm.horizontalAdvance(u'#'), dots = fm.horizontalAdvance(kEllipsis);
  const QString title = QString::fromUtf8("销售台账");
  const QString accents = QString::fromUtf8("e\u0301e\u0301e\u0301");  // é as a letter and its accent
  const double two = fm.horizontalAdvance(title.left(2)), one_accent = fm.horizontalAdvance(accents.left(2));
  const double number = fm.horizontalAdvance(QStringLiteral("123456790"));
  const double bill = fm.horizontalAdvance(QStringLiteral("XS202400"));
  struct Case {
    const char* name;
    QString line;
    dw::FitBox box;
    int alignment;
    bool number;
    QString want;
    double x;
  } cases[] = {
      {"Chinese cut between characters", title, {5, two + dots + fm.horizontalAdvance(title.mid(2, 1)) / 2}, 2, false,
       title.left(2) + kEllipsis, 5},
      {"Chinese that fits, centred", title, {5, 100}, 2, false, title, 5 + (100 - fm.horizontalAdvance(title)) / 2},
      {"a letter keeps its accent", accents, {0, one_accent + dots + 0.5}, 0, false, accents.left(2) + kEllipsis, 0},
      {"a bill number too wide, right: its start and the ellipsis", "XS20240001", {3, bill + dots + 0.5}, 1, false,
       "XS202400" + kEllipsis, 3},
      {"a number that fits, right", "123456790", {10, number + 4}, 1, true, "123456790", 14},
      {"a number too wide, right", "123456790", {10, number - 1}, 1, true,
       QString(static_cast<qsizetype>((number - 1) / mark), u'#'),
       10 + (number - 1) - std::floor((number - 1) / mark) * mark},
      {"a number at the paper's edge", "123456790", {10, number + 4, 0, 10 + number / 2}, 0, true,
       QString(static_cast<qsizetype>(number / 2 / mark), u'#'), 10},
      {"the same digits as a text", "123456790", {10, number - 1}, 1, false, cut_to(fm, "123456790", number - 1), 10},
      {"a text at the paper's edge", "XS20240001", {10, 200, 0, 10 + bill}, 0, false,
       cut_to(fm, "XS20240001", bill), 10},
      {"a box narrower than the ellipsis", "XS20240001", {0, dots / 2}, 0, false, "", 0},
      {"a box without width", "123", {10, 0}, 1, true, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const paint::FittedText got = paint::fit_text(c.line, fm, c.box, c.alignment, c.number);
    EXPECT_EQ(got.text, c.want);
    if (c.want.isEmpty()) continue;
    EXPECT_NEAR(got.x, c.x, 1e-6);
    EXPECT_NEAR(got.width, fm.horizontalAdvance(got.text), 0.05);
    EXPECT_LE(got.x + got.width, c.box.left + c.box.width + 1e-6);
  }
}

// A screen draws report fonts in whole pixels: 10 points as 13 (smaller than 13⅓), 11 as 15 (larger than
// 14⅔), 12 as 16 (exact). What shows is decided at the exact size whatever the device, and a screen draws
// it across the width it was fitted in, at every zoom: its ink where the paper's is.
TEST_F(Fit, WhatShowsIsDecidedAtTheExactSizeAndTheScreenDrawsItThatWide) {
  const QString line = QString::fromUtf8("XS20240001 销售台账");
  for (const dw::FontLayout& f : {font("Arial", -10), font("Arial", -11), font("宋体", -12), font("宋体", -15),
                                  font("Times New Roman", -9)}) {
    SCOPED_TRACE(f.face + " " + std::to_string(f.height));
    const paint::ReportText screen(f, 1), paper(f, paint::kPaperFontScale);
    EXPECT_DOUBLE_EQ(screen.metrics().horizontalAdvance(line), paper.metrics().horizontalAdvance(line));
    EXPECT_DOUBLE_EQ(screen.metrics().height(), paper.metrics().height());
    const double whole = screen.metrics().horizontalAdvance(line);
    for (double room : {whole + 1, whole - 1, whole * 0.6}) {
      const paint::FittedText shown = screen.fit(line, {4, room}, 0, false);
      EXPECT_EQ(shown.text, paper.fit(line, {4, room}, 0, false).text);
      for (double zoom : {10.0, 100.0, 300.0}) {
        SCOPED_TRACE(zoom);
        // The same text drawn on a screen and as paper draws it, each on an image of its own.
        auto ink = [&](const paint::ReportText& t) {
          QImage image(static_cast<int>((room + 10) * zoom / 100), static_cast<int>(40 * zoom / 100),
                       QImage::Format_RGB32);
          image.fill(Qt::white);
          QPainter p(&image);
          p.scale(zoom / 100, zoom / 100);
          t.draw(p, shown, 28);
          p.end();
          return ink_box(image, image.rect(), [](QColor c) { return qGray(c.rgb()) < 220; });
        };
        const QRect on_screen = ink(screen), on_paper = ink(paper);
        ASSERT_FALSE(on_paper.isEmpty());
        EXPECT_NEAR(on_screen.left(), on_paper.left(), 1.5);
        EXPECT_NEAR(on_screen.right(), on_paper.right(), 1.5);
      }
    }
  }
}

// The print page's own texts on every paper the print-setup dialog offers, lying and upright, with margins
// of 0 to 10 cm at the sides (the dialog's centimetres, through its whole pixels into the print page's
// units): each stands whole within the printable width where it is no wider than the room it has there
// (beside the texts left of it on its line, one blank after them), moved in from the edge its place would
// run past, and is otherwise cut to it with "…"; none runs past the paper or over another.
TEST_F(Fit, ThePrintPagesOwnTextsStayWholeOnEveryPaper) {
  const auto page = print_page(3);
  const QString date = QString::fromUtf8("打印日期：2026年12月1日");
  ASSERT_EQ(page->modify("current_date.text=" + dw::quote(date.toStdString())), "");
  struct Own {
    const char* object;
    QString text;
  };
  const Own own[] = {{"title_main", QString::fromUtf8("销售台账")},
                     {"title_sub", QString::fromUtf8("示范商贸有限公司")},
                     {"current_date", date},
                     {"pagefooter", QString::fromUtf8("第1页 - 共1页")}};
  const dw::PageContent fresh = page->page_content(1);
  auto units_of = [](double cm) { return std::lround(std::lround(38 * cm) * 32.0 / 7); };
  for (int paper = 0; paper <= 41; ++paper)
    for (int orientation : {1, 2})
      for (double cm : {0.0, 1.0, 2.5, 5.0, 10.0}) {
        SCOPED_TRACE("paper " + std::to_string(paper) + (orientation == 1 ? " lying" : " upright") + ", margins " +
                     QString::number(cm).toStdString() + " cm");
        const long margin = units_of(cm);
        ASSERT_EQ(page->modify("datawindow.print.paper.size=" + std::to_string(paper) +
                               " datawindow.print.orientation=" + std::to_string(orientation) +
                               " datawindow.print.margin.left=" + std::to_string(margin) +
                               " datawindow.print.margin.right=" + std::to_string(margin)),
                  "");
        const dw::PageContent c = page->page_content(1);
        const double from = std::max(0.0, c.geometry.left);
        const double to = std::min(c.geometry.paper_width, c.geometry.left + c.geometry.printable_width());
        TextRecorder drawn((paint::paper_size(c.geometry)).toSize());
        QPainter p(&drawn);
        paint::paint_page(p, c, {QPointF(0, 0), 1, {}});
        p.end();
        struct Seen {
          const Own* own;
          const dw::PageItem* item;
          paint::ReportText font;
          const DrawnText* shown = nullptr;
        };
        std::vector<Seen> seen;
        for (const Own& o : own) {
          const auto [block, item] = find_item(fresh, o.object);
          ASSERT_NE(item, nullptr) << o.object;
          seen.push_back({&o, item, paint::ReportText(item->object->font, 1)});
          for (const DrawnText& t : drawn.texts())
            if (t.text.startsWith(o.text.left(2))) seen.back().shown = &t;
        }
        auto same_line = [](const Seen& a, const Seen& b) {
          return a.shown && b.shown && std::abs(a.shown->at.y() - b.shown->at.y()) < a.font.metrics().height();
        };
        for (const Seen& s : seen) {
          SCOPED_TRACE(s.own->object);
          // Where it may start: past the texts its design puts left of it on its line.
          double start = from;
          for (const Seen& n : seen)
            if (&n != &s && n.item->x < s.item->x && (!s.shown || same_line(n, s)) && n.shown &&
                (s.shown || std::abs(n.item->y - s.item->y) < 1))
              start = std::max(start, n.shown->at.x() + n.shown->width + s.font.metrics().horizontalAdvance(u' '));
          const double whole = s.font.metrics().horizontalAdvance(s.own->text);
          if (whole <= to - start - 0.01) {
            ASSERT_NE(s.shown, nullptr);
            EXPECT_EQ(s.shown->text, s.own->text);
          } else if (s.shown) {
            EXPECT_TRUE(s.shown->text.endsWith(kEllipsis)) << s.shown->text.toStdString();
            EXPECT_TRUE(s.own->text.startsWith(s.shown->text.chopped(1))) << s.shown->text.toStdString();
          }
          if (!s.shown) continue;
          EXPECT_GE(s.shown->at.x(), from - 0.01);
          EXPECT_LE(s.shown->at.x() + s.shown->width, to + 0.01);
          for (const Seen& n : seen) {
            if (&n == &s || !same_line(n, s)) continue;
            EXPECT_TRUE(s.shown->at.x() >= n.shown->at.x() + n.shown->width - 0.01 ||
                          n.shown->at.x() >= s.shown->at.x() + s.shown->width - 0.01)
                << s.shown->text.toStdString() << " over " << n.shown->text.toStdString();
          }
        }
      }
}

// Print page subtitles that fit their box, run past it and are too long for the room beside it, each with a
// main title of its length.
constexpr std::pair<const char*, const char*> kSubtitles[] = {
    {"示范商贸有限公司", "销售台账"},
    {"江苏省南京市示范商贸集团有限公司华东区域第三分公司销售部", "二〇二六年第四季度华东区域销售台账"},
    {"江苏省南京市示范商贸集团有限公司华东区域第三分公司销售部结算中心财务科出纳组",
     "二〇二六年第四季度华东区域第三分公司销售部结算中心销售台账"}};
// Papers lying and upright, down to an envelope where the date moves in over the subtitle's box.
struct Paper {
  const char* name;
  int size, orientation;
};
constexpr Paper kPapers[] = {{"B5 lying", 13, 1},   {"B5 upright", 13, 2}, {"A4 lying", 9, 1},
                             {"A4 upright", 9, 2}, {"A5 upright", 11, 2}, {"Envelope #10 upright", 20, 2}};

// A print page text wider than its box takes the room beside it that its alignment extends it into: the
// subtitle (left-aligned, 宋体 12 points bold) runs on past its box up to a blank before the print date on its
// line, and is cut only there; it never runs under the date, which keeps its place. Papers lying and upright,
// B5 lying as the issue had it, down to an envelope where the date moves in over the subtitle's box, each with
// a subtitle that fits its box, one that runs past it and one too long for the room: the PDF holds the very
// texts the screen draws, where it draws them.
TEST_F(Fit, APrintPageTextWiderThanItsBoxTakesTheRoomUpToItsNeighbour) {
  const auto page = print_page(3);
  const QString date = QString::fromUtf8("打印日期：2026年12月1日");
  ASSERT_EQ(page->modify("current_date.text=" + dw::quote(date.toStdString())), "");
  const dw::PageContent fresh = page->page_content(1);
  const dw::PageItem* sub_item = find_item(fresh, "title_sub").second;
  ASSERT_NE(sub_item, nullptr);
  const paint::ReportText sub_font(sub_item->object->font, 1);
  const paint::ReportMetrics& fm = sub_font.metrics();
  const double blank = fm.horizontalAdvance(u' ');
  for (const Paper& paper : kPapers)
    for (const auto& [subtitle_text, main_title] : kSubtitles) {
      const QString subtitle = QString::fromUtf8(subtitle_text);
      SCOPED_TRACE(std::string(paper.name) + ": " + subtitle_text);
      ASSERT_EQ(page->modify("title_sub.text=" + dw::quote(subtitle.toStdString()) +
                             " title_main.text=" + dw::quote(main_title) + " datawindow.print.paper.size=" +
                             std::to_string(paper.size) +
                             " datawindow.print.orientation=" + std::to_string(paper.orientation)),
                "");
      const dw::PageContent c = page->page_content(1);
      const double from = std::max(0.0, c.geometry.left);
      const double to = std::min(c.geometry.paper_width, c.geometry.left + c.geometry.printable_width());
      TextRecorder screen(paint::paper_size(c.geometry).toSize());
      QPainter p(&screen);
      paint::paint_page(p, c, {QPointF(0, 0), 1, {}});
      p.end();
      const DrawnText *sub = nullptr, *shown_date = nullptr;
      for (const DrawnText& t : screen.texts()) {
        if (t.text.startsWith(subtitle.left(4))) sub = &t;
        if (t.text.startsWith(date.left(4))) shown_date = &t;
      }
      ASSERT_NE(sub, nullptr);
      // The room: from the printable width's start to a blank before the date. (On the envelope a subtitle
      // cut to the printable width leaves the date no room.)
      const double end = shown_date ? std::min(to, shown_date->at.x() - blank) : to;
      const double whole = fm.horizontalAdvance(subtitle);
      if (whole <= end - from + 1e-6) {
        EXPECT_EQ(sub->text, subtitle);
        // It starts in its box, a pixel inside its edge, and moves in only as far as the room makes it.
        EXPECT_NEAR(sub->at.x(), std::min(c.geometry.left + sub_item->x + 1, end - whole), 0.02);
      } else {
        EXPECT_EQ(sub->text, cut_to(fm, subtitle, end - from));
        EXPECT_NEAR(sub->at.x(), from, 0.02);
      }
      EXPECT_GE(sub->at.x(), from - 0.01);
      EXPECT_LE(sub->at.x() + sub->width, end + 0.01);
      if (shown_date) {
        EXPECT_LE(shown_date->at.x() + shown_date->width, to + 0.01);
      }

      // The title stands alone on its line: a long one, centred on its box, takes the room to both sides.
      const dw::PageItem* title = find_item(c, "title_main").second;
      ASSERT_NE(title, nullptr);
      const paint::ReportText title_font(title->object->font, 1);
      const QString title_text = QString::fromStdString(title->text);
      const DrawnText* shown_title = nullptr;
      for (const DrawnText& t : screen.texts())
        if (t.text.startsWith(title_text.left(4))) shown_title = &t;
      ASSERT_NE(shown_title, nullptr);
      const double title_whole = title_font.metrics().horizontalAdvance(title_text);
      if (title_whole <= to - from + 1e-6) {
        EXPECT_EQ(shown_title->text, title_text);
        const double centre = c.geometry.left + title->x + title->width / 2;
        EXPECT_NEAR(shown_title->at.x(), std::clamp(centre - title_whole / 2, from, to - title_whole), 0.02);
      } else {
        EXPECT_EQ(shown_title->text, cut_to(title_font.metrics(), title_text, to - from));
        EXPECT_NEAR(shown_title->at.x(), from, 0.02);
      }

      // The PDF holds what the screen draws, where it draws it.
      const std::vector<PdfPage> read = read_pdf(pdf(*page, 1));
      ASSERT_EQ(read.size(), 1u);
      for (const DrawnText* drawn : {sub, shown_date, shown_title}) {
        if (!drawn) continue;
        const Word* word = read[0].find(drawn->text);
        ASSERT_NE(word, nullptr) << drawn->text.toStdString() << " not in " << read[0].text().toStdString();
        EXPECT_NEAR(word->box.left() / kPt, drawn->at.x(), 0.05);
      }
    }
}

// Where the text rendering shows a text of its page: the cell it starts in and what shows of it, the text
// whole or its start and "…"; nothing when no line has a text that starts with its first two characters.
struct Rendered {
  std::size_t cell = 0;
  QString text;
};
std::optional<Rendered> rendered(const std::string& page, const QString& whole) {
  const std::string text = whole.toStdString(), start = whole.left(2).toStdString(), dots = kEllipsis.toStdString();
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) {
    // Texts start a line or follow a blank.
    std::size_t at = line.find(start);
    while (at != std::string::npos && at > 0 && line[at - 1] != ' ') at = line.find(start, at + 1);
    if (at == std::string::npos) continue;
    const std::size_t cut = line.compare(at, text.size(), text) == 0 ? at + text.size() : line.find(dots, at);
    if (cut == std::string::npos) return std::nullopt;
    const std::size_t end = cut == at + text.size() ? cut : cut + dots.size();
    return Rendered{dw::display_width(line.substr(0, at)), QString::fromStdString(line.substr(at, end - at))};
  }
  return std::nullopt;
}

// The text rendering shows of the print page's own texts what the painter draws, in character cells: a
// subtitle wider than its box runs on up to a blank before the print date in both, a long title takes the
// room to both sides, a right-aligned date too wide for its box the room to its left, and what the paper
// cuts is cut in both. Cells measure the subtitle and the date (宋体 12
// points: 16 pixels a Chinese character, two cells; 8 a digit, one) as the painter does, so the rendering
// keeps the characters the painter keeps and hardly more: its "…" takes one cell where the face's takes two,
// and places are rounded to whole cells, so two cells more at most, within a cell and a half of where the
// painter draws it. The title (楷体 18 points, 24 pixels a character) takes fewer cells than the painter's
// pixels: the rendering keeps at least what the painter does; the page footer shows whole in both. A title
// moved onto the company's line, its box from the page's left edge across the company's, keeps the company
// from running on under it in both.
TEST_F(Fit, TheTextRenderingShowsWhatThePainterDrawsOfThePrintPagesOwnTexts) {
  const auto page = print_page(3);
  const QString date = QString::fromUtf8("打印日期：2026年12月1日");
  ASSERT_EQ(page->modify("current_date.text=" + dw::quote(date.toStdString())), "");
  const struct Layout {
    const char* name;
    const char* modify;
    bool title_in_cells;
    const char* title;  // whatever the subtitle, or null
  } layouts[] = {
      {"as designed",
       "title_main.x=517 title_main.y=80 title_main.width=2382 title_main.height=108 title_main.font.face='楷体_GB2312' "
       "title_main.font.height=-18 title_sub.width=1765 current_date.width=997 current_date.alignment=0",
       false, nullptr},
      {"the date right-aligned in a box narrower than it",
       "current_date.width=500 current_date.alignment=1", false, nullptr},
      {"the title on the company's line, in its font",
       "title_main.x=0 title_main.y=312 title_main.width=2743 title_main.height=72 title_main.font.face='宋体' "
       "title_main.font.height=-12 title_sub.width=1050 current_date.width=997 current_date.alignment=0",
       true, "销售台账"}};
  for (const auto& [layout, geometry, title_in_cells, same_title] : layouts)
    for (const Paper& paper : kPapers)
      for (const auto& [subtitle, its_title] : kSubtitles) {
        SCOPED_TRACE(std::string(layout) + ", " + paper.name + ": " + subtitle);
        const char* title = same_title ? same_title : its_title;
        ASSERT_EQ(page->modify(std::string(geometry) + " title_sub.text=" + dw::quote(subtitle) +
                               " title_main.text=" + dw::quote(title) + " datawindow.print.paper.size=" +
                               std::to_string(paper.size) +
                               " datawindow.print.orientation=" + std::to_string(paper.orientation)),
                  "");
        const dw::PageContent c = page->page_content(1);
        TextRecorder screen(paint::paper_size(c.geometry).toSize());
        QPainter p(&screen);
        paint::paint_page(p, c, {QPointF(0, 0), 1, {}});
        p.end();
        const std::string text = dw::render_text(c);
        SCOPED_TRACE(text);
        const struct Own {
          QString text;
          bool in_cells;  // a character takes as many cells as it is 8 pixels wide
        } own[] = {{QString::fromUtf8(title), title_in_cells},
                   {QString::fromUtf8(subtitle), true},
                   {date, true},
                   {QString::fromUtf8("第1页 - 共1页"), false}};
        std::vector<const DrawnText*> drawn;
        for (const Own& o : own) {
          SCOPED_TRACE(o.text.toStdString());
          drawn.push_back(nullptr);
          for (const DrawnText& t : screen.texts())
            if (t.text.startsWith(o.text.left(2))) drawn.back() = &t;
          const std::optional<Rendered> shown = rendered(text, o.text);
          EXPECT_EQ(drawn.back() != nullptr, shown.has_value());
          if (!shown || !drawn.back()) continue;
          const QString painted = drawn.back()->text;
          auto kept = [](const QString& s) { return s.endsWith(kEllipsis) ? s.chopped(1) : s; };
          EXPECT_TRUE(kept(shown->text).startsWith(kept(painted)))
              << shown->text.toStdString() << " keeps less than " << painted.toStdString();
          if (painted == o.text) {
            EXPECT_EQ(shown->text, o.text);
          }
          if (!o.in_cells) continue;
          auto cells = [&](const QString& s) { return dw::display_width(kept(s).toStdString()); };
          EXPECT_LE(cells(shown->text), cells(painted) + 2)
              << shown->text.toStdString() << " keeps more than " << painted.toStdString();
          EXPECT_NEAR(static_cast<double>(shown->cell), (drawn.back()->at.x() - c.geometry.left) / 8, 1.5);
        }
        // No text runs under another on the paper.
        for (const DrawnText* a : drawn)
          for (const DrawnText* b : drawn)
            if (a && b && a != b && std::abs(a->at.y() - b->at.y()) < 1) {
              EXPECT_TRUE(a->at.x() + a->width <= b->at.x() + 0.01 || b->at.x() + b->width <= a->at.x() + 0.01)
                  << a->text.toStdString() << " over " << b->text.toStdString();
            }
      }
}

class FitPage : public Fit {
 protected:
  void SetUp() override {
    Fit::SetUp();
    ASSERT_EQ(report.set_dataobject("d_fit"), 1);
    // The marks a number too wide shows in its box (60 pixels, 58 inside its edges), measured here.
    report.importstring("123456790\t" + marks_in(arial10().metrics(), 58).toStdString() + "\t123456790\t12345678\n");
  }

  // What each box of the page shows, worked out here: the number's marks, the marks as a text, the digits
  // as a text cut, the title (宋体 18 points bold, 148 pixels inside its box) cut, and the number running
  // past the paper's edge (33 pixels on the paper, inside its box's left edge) as marks.
  std::vector<QString> shown() const {
    const paint::ReportText title(font("宋体", -18, 700), 1);
    const double paper = paint::paper_size(report.page_content(1).geometry).width();
    const paint::ReportText arial = arial10();
    return {cut_to(title.metrics(), QString::fromUtf8("销售台账汇总明细表"), 148), marks_in(arial.metrics(), 58),
            marks_in(arial.metrics(), 58), cut_to(arial.metrics(), "123456790", 58),
            marks_in(arial.metrics(), paper - 761)};
  }

  DataStore report;
};

TEST_F(FitPage, ANumberTooWideLooksLikeItsMarksAtEveryZoom) {
  auto inked = [](QColor c) { return c != Qt::white; };
  for (double zoom : {100.0, 10.0, 250.0}) {
    SCOPED_TRACE(zoom);
    const QImage image = paint(report, 1, zoom, 0);
    const double s = zoom / 100;
    // The number's box and the marks' box, 100 pixels apart, hold the same picture.
    const QRect number_box = QRectF(10 * s, 52 * s, 60 * s, 26 * s).toAlignedRect();
    const QRect marks_box = number_box.translated(static_cast<int>(std::lround(100 * s)), 0);
    ASSERT_EQ(marks_box.left() - number_box.left(), std::lround(100 * s));
    EXPECT_GT(count(image, number_box, inked), 0);
    int differ = 0;
    for (int y = number_box.top(); y <= number_box.bottom(); ++y)
      for (int x = number_box.left(); x <= number_box.right(); ++x)
        differ += image.pixel(x, y) != image.pixel(x + marks_box.left() - number_box.left(), y) ? 1 : 0;
    EXPECT_EQ(differ, 0);
    // The text of digits keeps its start, inside its box.
    const QRect text_box = QRectF(210 * s, 52 * s, 60 * s, 26 * s).toAlignedRect();
    EXPECT_GT(count(image, text_box, inked), 0);
    EXPECT_EQ(count(image, QRect(text_box.right() + 1, text_box.top(), static_cast<int>(30 * s) + 1,
                                 text_box.height()),
                    inked),
              0);
  }
}

// The screen at 10, 100 and 300 % draws the very texts the PDF holds, each where the PDF has it.
TEST_F(FitPage, TheScreenAtEveryZoomAndThePdfShowTheSameCuts) {
  const std::vector<QString> want = shown();
  const std::vector<PdfPage> read = read_pdf(pdf(report, 1));
  ASSERT_EQ(read.size(), 1u);
  for (const QString& text : want) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_NE(read[0].find(text), nullptr) << read[0].text().toStdString();
  }
  EXPECT_EQ(read[0].words.size(), want.size()) << read[0].text().toStdString();
  for (double zoom : {10.0, 100.0, 300.0}) {
    SCOPED_TRACE(zoom);
    const double s = zoom / 100;
    TextRecorder screen((paint::paper_size(report.page_content(1).geometry) * s).toSize());
    QPainter p(&screen);
    ASSERT_TRUE(paint::paint_page(p, report, 1, {QPointF(0, 0), paint::scale_for(screen, zoom), {}}));
    p.end();
    ASSERT_EQ(screen.words(), want);
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(want[i].toStdString());
      const DrawnText& drawn = screen.texts()[i];
      const Word& word = read[0].words[i];
      ASSERT_EQ(word.text, drawn.text);
      EXPECT_NEAR(drawn.at.x() / s, word.box.left() / kPt, 0.01);
      EXPECT_NEAR(drawn.width / s, word.box.width() / kPt, 0.1);  // the PDF keeps widths in thousandths of an em
    }
  }
}

TEST_F(FitPage, ThePdfHoldsOnlyWhatShows) {
  const std::vector<PdfPage> read = read_pdf(pdf(report, 1));
  ASSERT_EQ(read.size(), 1u);
  const QString text = read[0].text();
  const Word* edge = nullptr;
  for (const Word& w : read[0].words)
    if (w.box.left() > 750 * kPt) edge = &w;
  ASSERT_NE(edge, nullptr) << text.toStdString();
  EXPECT_TRUE(edge->text.startsWith(u"##")) << edge->text.toStdString();
  EXPECT_LE(edge->box.right(), read[0].width + 0.5);
  EXPECT_TRUE(text.startsWith(QString::fromUtf8("销售台"))) << text.toStdString();
  // Nothing hidden: no end of the title, no digit past the cut, no number's digits.
  for (const char* hidden : {"明细表", "790", "12345678 ", "5678"})
    EXPECT_FALSE(text.contains(QString::fromUtf8(hidden))) << hidden << " in " << text.toStdString();
}

}  // namespace
}  // namespace pb::painttest
