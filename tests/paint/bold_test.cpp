// Bold texts as a person sees them, on a screen at every zoom and on paper alike. The faces reports name most
// (the Song face of 宋体, the Kai face of 楷体_GB2312, the Hei face of 黑体) have no bold of their own: they
// are drawn in a bold made from the regular face, which a screen shows at every zoom and a PDF embeds.
#include <fontconfig/fontconfig.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <vector>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>

#include "runtime/paint/bold_faces.h"
#include "runtime/paint/emboldened_face.h"
#include "runtime/paint/fonts.h"
#include "tests/paint/paint_support.h"
#include "tests/paint/pdf_pictures.h"
#include "tests/platform/child_process.h"

namespace pb::painttest {
namespace {

using Bold = PaintTest;

// How much ink a region holds: its pixels' darkness summed, a black pixel counting 1.
double ink(const QImage& image, const QRect& region) {
  double sum = 0;
  const QRect r = region.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) sum += (255 - qGray(image.pixel(x, y))) / 255.0;
  return sum;
}

// The texts of d_bold, each with a bold twin named name + "_bold": the print page's subtitle and date (宋体
// 12 points), its footer (宋体 10), its title (楷体_GB2312 18), a Hei face, a Latin face that has a bold of
// its own drawing Chinese characters in the Song face, and 宋体 9 as reports use it.
const char* const kTexts[] = {"song12", "song10", "kai18", "hei12", "arial10", "song9"};

// The regions of the page's texts at a zoom, from their boxes.
QRect region_of(const dw::PageContent& page, const std::string& name, double zoom) {
  const auto [block, item] = find_item(page, name);
  if (!item) return {};
  const QRectF box = QRectF(page.geometry.left + item->x, page.geometry.top + block->y + item->y, item->width,
                            item->height);
  return QRectF(box.topLeft() * zoom / 100, box.size() * zoom / 100).toAlignedRect();
}

// The screen at 100, 150 and 300 % against the PDF's page picture drawn at the same size: each bold text is
// far heavier than its regular twin on both, and each text carries as much ink on the screen as on paper.
TEST_F(Bold, ABoldTextIsHeavierThanItsRegularTwinOnTheScreenAtEveryZoomAndOnPaper) {
  DataStore report;
  ASSERT_EQ(report.set_dataobject("d_bold"), 1);
  const dw::PageContent page = report.page_content(1);
  const std::string file = pdf(report, 1);
  for (const double zoom : {100.0, 150.0, 300.0}) {
    SCOPED_TRACE(zoom);
    const QImage screen = paint(report, 1, zoom, 0);
    const QImage paper = pdf_picture(file, 1, static_cast<int>(96 * zoom / 100));
    ASSERT_FALSE(paper.isNull());
    for (const char* name : kTexts) {
      SCOPED_TRACE(name);
      const QRect regular = region_of(page, name, zoom), bold = region_of(page, std::string(name) + "_bold", zoom);
      ASSERT_FALSE(regular.isEmpty());
      ASSERT_FALSE(bold.isEmpty());
      const double screen_regular = ink(screen, regular), screen_bold = ink(screen, bold);
      const double paper_regular = ink(paper, regular), paper_bold = ink(paper, bold);
      ASSERT_GT(paper_regular, 0);
      EXPECT_GT(screen_bold, 1.4 * screen_regular);
      EXPECT_GT(paper_bold, 1.4 * paper_regular);
      EXPECT_NEAR(screen_regular / paper_regular, 1, 0.1);
      EXPECT_NEAR(screen_bold / paper_bold, 1, 0.1);
    }
  }
}

QString run(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDF holds each text once, as text (found and copied as such), in faces it embeds: the bold ones made
// for the faces without a bold of their own among them.
TEST_F(Bold, ThePdfHoldsEachBoldTextOnceInAnEmbeddedBoldFace) {
  DataStore report;
  ASSERT_EQ(report.set_dataobject("d_bold"), 1);
  const std::string file = pdf(report, 1);
  const QString text = run(QStringLiteral("pdftotext"), {QString::fromStdString(file), QStringLiteral("-")});
  for (const char* twice : {"示范商贸有限公司打印日期", "第1页 - 共12页", "销售台账", "东方纺织厂", "南城百货商店"})
    EXPECT_EQ(text.count(QString::fromUtf8(twice)), 2) << twice << " in " << text.toStdString();
  const QStringList fonts =
      run(QStringLiteral("pdffonts"), {QString::fromStdString(file)}).split(u'\n', Qt::SkipEmptyParts).mid(2);
  ASSERT_FALSE(fonts.isEmpty());
  int bold = 0;
  for (const QString& line : fonts) {
    const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
    ASSERT_GE(columns.size(), 5) << line.toStdString();
    EXPECT_EQ(columns[columns.size() - 5], QStringLiteral("yes")) << "not embedded: " << line.toStdString();
    bold += columns[0].endsWith(QStringLiteral("-Bold")) ? 1 : 0;
  }
  // The Song, Kai and Hei faces' made bolds, and Liberation Sans' own.
  EXPECT_EQ(bold, 4) << fonts.join(u'\n').toStdString();
}

TEST_F(Bold, AFaceWithoutABoldIsGivenOneUnderItsOwnFamily) {
  for (const char* face : {"宋体", "楷体_GB2312", "黑体"}) {
    SCOPED_TRACE(face);
    dw::FontLayout f;
    f.face = face;
    f.height = -12;
    f.weight = 700;
    const QRawFont bold = QRawFont::fromFont(paint::report_font(f));
    f.weight = 400;
    const QRawFont regular = QRawFont::fromFont(paint::report_font(f));
    EXPECT_TRUE(paint::is_bold_face(bold));
    EXPECT_FALSE(paint::is_bold_face(regular));
    EXPECT_EQ(bold.styleName(), QStringLiteral("Bold"));
    // The regular face's characters and advances: the same face made bold.
    const QString sample = QString::fromUtf8("示范商贸有限公司打印日期：2024年5月7日");
    const QList<quint32> glyphs = regular.glyphIndexesForString(sample);
    EXPECT_EQ(bold.glyphIndexesForString(sample), glyphs);
    EXPECT_EQ(bold.advancesForGlyphIndexes(glyphs), regular.advancesForGlyphIndexes(glyphs));
  }
  EXPECT_TRUE(paint::provide_bold(QStringLiteral("Liberation Sans")));  // its own
  EXPECT_FALSE(paint::provide_bold(QStringLiteral("No Such Face Anywhere")));
}

// The installed font file and face index of a family, as fontconfig finds it.
std::pair<QByteArray, int> font_file(const char* family) {
  FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(nullptr, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, want, &result);
  FcChar8* path = nullptr;
  int index = 0;
  QFile file;
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    file.setFileName(QString::fromUtf8(reinterpret_cast<const char*>(path)));
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(want);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return {file.readAll(), index};
}

using BoldFace = PaintTest;

// The made face keeps the regular face's characters, glyphs and advances, so texts measure and place as
// before; each glyph grows by the growth, half of it on each side, and nothing else changes.
TEST_F(BoldFace, KeepsEveryAdvanceAndGrowsEveryGlyphByTheGrowth) {
  const QString sample = QString::fromUtf8("示范商贸有限公司打印日期：2024年5月7日 第1页 - 共12页 Total 合计 13.7");
  for (const char* family : {"AR PL SungtiL GB", "AR PL KaitiM GB", "WenQuanYi Micro Hei"}) {
    SCOPED_TRACE(family);
    const auto [data, index] = font_file(family);
    ASSERT_FALSE(data.isEmpty());
    const auto made = paint::emboldened_face(data, index, paint::kBoldGrowth);
    ASSERT_TRUE(made);
    // At 48 pixels the growth is 2 pixels, 1 on each side.
    const QRawFont regular(data, 48),
        bold(QByteArray(reinterpret_cast<const char*>(made->data()), static_cast<qsizetype>(made->size())), 48);
    ASSERT_TRUE(bold.isValid());
    EXPECT_EQ(bold.familyName(), regular.familyName());
    EXPECT_EQ(bold.styleName(), QStringLiteral("Bold"));
    EXPECT_FALSE(paint::is_bold_face(regular));
    EXPECT_TRUE(paint::is_bold_face(bold));
    const QList<quint32> glyphs = regular.glyphIndexesForString(sample);
    ASSERT_EQ(bold.glyphIndexesForString(sample), glyphs);
    EXPECT_EQ(bold.advancesForGlyphIndexes(glyphs), regular.advancesForGlyphIndexes(glyphs));
    // How far each side of each glyph moved out.
    std::vector<double> moved;
    for (const quint32 g : glyphs) {
      const QRectF thin = regular.pathForGlyph(g).boundingRect(), grown = bold.pathForGlyph(g).boundingRect();
      if (thin.isEmpty()) continue;
      moved.insert(moved.end(), {thin.left() - grown.left(), grown.right() - thin.right(), thin.top() - grown.top(),
                                 grown.bottom() - thin.bottom()});
    }
    ASSERT_GT(moved.size(), 100u);
    std::sort(moved.begin(), moved.end());
    EXPECT_NEAR(moved[moved.size() / 2], 1, 0.1);
    // A stroke's pointed end grows less than its sides, a serif's corner more; none shrinks or shoots out.
    EXPECT_GT(moved.front(), 0.25);
    EXPECT_LT(moved.back(), 3);
  }
}

// Fonts cut short, damaged or of a kind not grown here give no face, and reading them stays inside them.
TEST_F(BoldFace, AMalformedOrForeignFontGivesNoFace) {
  const QByteArray song = font_file("AR PL SungtiL GB").first;
  ASSERT_GT(song.size(), 1000);
  QByteArray cff = song;
  cff.replace(0, 4, "OTTO");
  struct Case {
    const char* name;
    QByteArray file;
    int index;
  } cases[] = {
      {"empty", {}, 0},
      {"a header alone", song.left(6), 0},
      {"its table directory cut", song.left(40), 0},
      {"its tables cut", song.left(song.size() / 2), 0},
      {"CFF outlines", cff, 0},
      {"a face the file does not have", song, 1},
      {"a face numbered below the first", song, -1},
      {"a collection of no faces", QByteArray("ttcf\0\1\0\0\0\0\0\0", 12), 0},
  };
  for (const Case& c : cases) EXPECT_FALSE(paint::emboldened_face(c.file, c.index, paint::kBoldGrowth)) << c.name;
  // Bytes overwritten all over the glyphs and tables: whatever comes of it, nothing is read outside the file.
  for (int step : {97, 1009, 65537}) {
    QByteArray damaged = song;
    for (qsizetype at = 12; at < damaged.size(); at += step) damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    (void)paint::emboldened_face(damaged, 0, paint::kBoldGrowth);
  }
  for (const double growth : {0.0, -1.0, 1.0, std::nan("")})
    EXPECT_FALSE(paint::emboldened_face(song, 0, growth)) << growth;
}

// Under an address-space limit the threads that grow the glyphs may not start, or run out part way: the face
// is made all the same, or making it throws bad_alloc (a print then says it had not the memory); the process
// is never ended. In a fresh child of one heap, so that the limit bounds what the making takes.
TEST_F(BoldFace, MadeUnderAMemoryLimitOrRefusedWithBadAlloc) {
  SKIP_ADDRESS_SPACE_LIMIT_UNDER_SANITIZERS();
  child_process::run_fresh([](child_process::Checks& check) {
    const auto [data, index] = font_file("AR PL SungtiL GB");
    check.expect(!data.isEmpty(), "the Song face's file");
    const auto whole = paint::emboldened_face(data, index, paint::kBoldGrowth);
    check.expect(whole.has_value(), "the face made without a limit");
    child_process::take_free_heap();
    for (const std::size_t megabytes : {1, 6, 12, 20, 40}) {
      const std::string limit = std::to_string(megabytes) + " MB";
      child_process::limit_address_space(megabytes << 20);
      std::string outcome;
      try {
        const auto made = paint::emboldened_face(data, index, paint::kBoldGrowth);
        outcome = made == whole ? "made" : "another face";
      } catch (const std::bad_alloc&) {
        outcome = "bad_alloc";
      } catch (const std::exception& e) {
        outcome = e.what();
      }
      child_process::lift_address_space_limit();
      check.expect(outcome == "made" || outcome == "bad_alloc", "under " + limit + ": " + outcome);
    }
  }, child_process::kOneHeap);
}

}  // namespace
}  // namespace pb::painttest
