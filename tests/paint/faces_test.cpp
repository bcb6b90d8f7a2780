// The faces reports and windows name, drawn with installed faces of the same kind: Song for 宋体, Kai for
// 楷体_GB2312, metric-compatible faces for Arial, Times New Roman and Courier New.
#include <QFontInfo>
#include <QRawFont>

#include "runtime/paint/fonts.h"
#include "tests/paint/paint_support.h"

namespace pb::painttest {
namespace {

using Faces = PaintTest;

// Faces of each kind as Debian's font packages name them.
const QStringList kSong = {"AR PL SungtiL GB", "AR PL UMing CN", "Noto Serif CJK SC"};
const QStringList kHei = {"WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Noto Sans CJK SC"};
const QStringList kKai = {"AR PL KaitiM GB", "AR PL UKai CN"};
const QStringList kSans = {"Liberation Sans", "Arimo"};
const QStringList kSerif = {"Liberation Serif", "Tinos"};
const QStringList kMono = {"Liberation Mono", "Cousine"};

bool any_installed(const QStringList& faces) {
  return std::any_of(faces.begin(), faces.end(), [](const QString& f) { return paint::has_face(f); });
}

TEST_F(Faces, EachNamedFaceResolvesToAnInstalledFaceOfItsKind) {
  const struct Case {
    const char* face;
    const QStringList& kind;
    bool chinese;  // draws Chinese characters in a face of its own kind
  } cases[] = {
      {"宋体", kSong, true},          {"SimSun", kSong, true},         {"simsun", kSong, true},
      {"新宋体", kSong, true},        {"NSimSun", kSong, true},        {" 宋体 ", kSong, true},
      {"黑体", kHei, true},           {"SimHei", kHei, true},          {"微软雅黑", kHei, true},
      {"Microsoft YaHei", kHei, true}, {"楷体_GB2312", kKai, true},    {"楷体", kKai, true},
      {"KaiTi", kKai, true},          {"仿宋_GB2312", kSong, true},    {"仿宋", kSong, true},
      {"FangSong", kSong, true},      {"Arial", kSans, false},         {"arial", kSans, false},
      {"MS Sans Serif", kSans, false}, {"Times New Roman", kSerif, false}, {"Courier New", kMono, false},
      {"System", kHei, true},         {"NoSuchFace 123", kHei, true},  {"", kHei, true},
  };
  int checked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    if (!any_installed(c.kind)) continue;  // its kind's package is not installed here
    ++checked;
    dw::FontLayout font;
    font.face = c.face;
    font.height = -10;
    const QFont f = paint::report_font(font);
    const QString family = QFontInfo(f).family();
    EXPECT_TRUE(c.kind.contains(family)) << family.toStdString();
    const QRawFont raw = QRawFont::fromFont(f);
    EXPECT_TRUE(c.kind.contains(raw.familyName())) << raw.familyName().toStdString();
    if (c.chinese) {
      for (QChar ch : QString("销售台账打印日期第页共"))
        EXPECT_TRUE(raw.supportsCharacter(ch)) << static_cast<int>(ch.unicode());
    }
  }
  EXPECT_GT(checked, 0);
}

TEST_F(Faces, AFaceTheMachineHasComesFirstAndEveryFontEndsWithTheChineseFallback) {
  for (const char* face : {"DejaVu Sans", "dejavu sans", "宋体", "Arial", "Nothing Like It"}) {
    SCOPED_TRACE(face);
    const QStringList families = paint::face_families(face);
    ASSERT_FALSE(families.isEmpty());
    EXPECT_EQ(families.back(), paint::fallback_face());
    for (const QString& f : families) EXPECT_TRUE(paint::has_face(f)) << f.toStdString();
  }
  if (paint::has_face("DejaVu Sans")) {
    EXPECT_EQ(paint::face_families("dejavu sans").front(), "DejaVu Sans");
  }
  // Chinese characters in a Latin face come from a Song face.
  if (paint::has_face("Liberation Sans") && any_installed(kSong)) {
    const QStringList arial = paint::face_families("Arial");
    ASSERT_GE(arial.size(), 2);
    EXPECT_TRUE(kSong.contains(arial[1]));
  }
}

// The ledger's print page: its Kai title and its Song subtitle, each in a face of its own.
TEST_F(Faces, TheTitleAndSubtitleOfAPrintPageAreDrawnInTheirOwnFaces) {
  if (!any_installed(kKai) || !any_installed(kSong)) GTEST_SKIP() << "no Kai or no Song face installed";
  auto page = print_page(20);
  const dw::PageContent c = page->page_content(1);
  QStringList shown;
  for (const char* name : {"title_main", "title_sub"}) {
    const auto [block, item] = find_item(c, name);
    ASSERT_NE(item, nullptr) << name;
    shown << QFontInfo(paint::report_font(item->object->font)).family();
  }
  EXPECT_TRUE(kKai.contains(shown[0])) << shown[0].toStdString();
  EXPECT_TRUE(kSong.contains(shown[1])) << shown[1].toStdString();
}

}  // namespace
}  // namespace pb::painttest
