// The faces reports and windows name, drawn with installed faces of the same kind: Song for 宋体, Kai for
// 楷体_GB2312, metric-compatible faces for Arial, Times New Roman and Courier New. The faces are those the
// README's packages install, so a missing one fails; and a face is found by any of its names, in whatever
// language the user's locale lists it (ctest runs these tests under C.UTF-8 and zh_CN.UTF-8 too).
#include <QFontDatabase>
#include <QRawFont>

#include "runtime/paint/fonts.h"
#include "tests/paint/paint_support.h"

namespace pb::painttest {
namespace {

using Faces = PaintTest;

// The English family name in a font's own name table: which font file draws, whatever name Qt lists it under.
QString english_name(const QRawFont& font) {
  const QByteArray table = font.fontTable("name");
  auto u16 = [&](qsizetype at) {
    return at + 2 <= table.size() ? static_cast<unsigned>(static_cast<unsigned char>(table[at]) << 8 |
                                                          static_cast<unsigned char>(table[at + 1]))
                                  : 0u;
  };
  const unsigned count = u16(2), strings = u16(4);
  for (unsigned i = 0; i < count; ++i) {
    const qsizetype r = 6 + 12 * static_cast<qsizetype>(i);
    const unsigned platform = u16(r), language = u16(r + 4), id = u16(r + 6), length = u16(r + 8);
    const qsizetype at = strings + u16(r + 10);
    if (id != 1 || platform != 3 || language != 0x409 || at + length > table.size()) continue;
    QString name;
    for (unsigned k = 0; k + 1 < length; k += 2) name += QChar(static_cast<char16_t>(u16(at + k)));
    return name;
  }
  return {};
}

// The English name of the face a font draws a script with.
QString drawn_with(const QFont& font, QFontDatabase::WritingSystem script = QFontDatabase::Latin) {
  return english_name(QRawFont::fromFont(font, script));
}

// The faces of the README's font packages (fonts-arphic-gbsn00lp, fonts-arphic-gkai00mp, fonts-wqy-microhei,
// fonts-liberation2) by their English names.
constexpr const char* kSong = "AR PL SungtiL GB";
constexpr const char* kKai = "AR PL KaitiM GB";
constexpr const char* kHei = "WenQuanYi Micro Hei";
constexpr const char* kSans = "Liberation Sans";
constexpr const char* kSerif = "Liberation Serif";
constexpr const char* kMono = "Liberation Mono";

TEST_F(Faces, TheFacesOfTheReadmesPackagesAreInstalledAndFoundByEveryName) {
  // English names, the Chinese names of their fonts in both scripts, and any case.
  const struct Case {
    const char* name;
    const char* face;
  } cases[] = {
      {kSong, kSong}, {"ar pl sungtil gb", kSong}, {"文鼎ＰＬ简报宋", kSong},
      {kKai, kKai},   {"文鼎ＰＬ简中楷", kKai},     {kHei, kHei},
      {"文泉驿微米黑", kHei}, {"文泉驛微米黑", kHei}, {kSans, kSans},
      {kSerif, kSerif}, {kMono, kMono},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(paint::has_face(QString::fromUtf8(c.name))) << "./project.sh installs the package of " << c.face;
    // The first face is that very face, by the name Qt lists it under.
    const QString first = paint::face_families(QString::fromUtf8(c.name)).front();
    EXPECT_TRUE(QFontDatabase::families().contains(first)) << first.toStdString();
    EXPECT_EQ(drawn_with(QFont(first)), c.face);
  }
  EXPECT_EQ(drawn_with(QFont(paint::fallback_face())), kHei);
}

TEST_F(Faces, EachNamedFaceResolvesToTheInstalledFaceOfItsKind) {
  // chinese: the face that draws its Chinese characters (a Latin face takes them from the Song face).
  const struct Case {
    const char* face;
    const char* latin;
    const char* chinese;
  } cases[] = {
      {"宋体", kSong, kSong},          {"SimSun", kSong, kSong},          {"simsun", kSong, kSong},
      {"新宋体", kSong, kSong},        {"NSimSun", kSong, kSong},         {" 宋体 ", kSong, kSong},
      {"黑体", kHei, kHei},            {"SimHei", kHei, kHei},            {"微软雅黑", kHei, kHei},
      {"Microsoft YaHei", kHei, kHei}, {"楷体_GB2312", kKai, kKai},       {"楷体", kKai, kKai},
      {"KaiTi", kKai, kKai},           {"仿宋_GB2312", kSong, kSong},     {"仿宋", kSong, kSong},
      {"FangSong", kSong, kSong},      {"Arial", kSans, kSong},           {"arial", kSans, kSong},
      {"MS Sans Serif", kSans, kSong}, {"Times New Roman", kSerif, kSong}, {"Courier New", kMono, kSong},
      {"System", kHei, kHei},          {"NoSuchFace 123", kHei, kHei},    {"", kHei, kHei},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    dw::FontLayout font;
    font.face = c.face;
    font.height = -10;
    const QFont f = paint::report_font(font);
    EXPECT_EQ(drawn_with(f), c.latin);
    EXPECT_EQ(drawn_with(f, QFontDatabase::SimplifiedChinese), c.chinese);
    const QRawFont chinese = QRawFont::fromFont(f, QFontDatabase::SimplifiedChinese);
    for (QChar ch : QString("销售台账打印日期第页共"))
      EXPECT_TRUE(chinese.supportsCharacter(ch)) << static_cast<int>(ch.unicode());
  }
}

TEST_F(Faces, AFaceTheMachineHasComesFirstAndEveryFontEndsWithTheChineseFallback) {
  for (const char* face : {"DejaVu Sans", "dejavu sans", "宋体", "Arial", "文鼎ＰＬ简报宋", "Nothing Like It"}) {
    SCOPED_TRACE(face);
    QStringList families = paint::face_families(face);
    ASSERT_FALSE(families.isEmpty());
    EXPECT_EQ(families.back(), paint::fallback_face());
    EXPECT_EQ(families.removeDuplicates(), 0);
    for (const QString& f : families) EXPECT_TRUE(QFontDatabase::families().contains(f)) << f.toStdString();
  }
  if (paint::has_face("DejaVu Sans")) {
    EXPECT_EQ(paint::face_families("dejavu sans").front(), "DejaVu Sans");
  }
}

// The ledger's print page: its Kai title and its Song subtitle, date and footer.
TEST_F(Faces, TheTitlesOfAPrintPageAreDrawnInTheirOwnFaces) {
  auto page = print_page(20);
  const dw::PageContent c = page->page_content(1);
  const struct Case {
    const char* object;
    const char* face;
  } cases[] = {{"title_main", kKai}, {"title_sub", kSong}, {"current_date", kSong}, {"pagefooter", kSong}};
  for (const Case& k : cases) {
    const auto [block, item] = find_item(c, k.object);
    ASSERT_NE(item, nullptr) << k.object;
    EXPECT_EQ(drawn_with(paint::report_font(item->object->font), QFontDatabase::SimplifiedChinese), k.face)
        << k.object;
  }
}

}  // namespace
}  // namespace pb::painttest
