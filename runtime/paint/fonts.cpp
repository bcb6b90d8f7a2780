#include "runtime/paint/fonts.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>

#include "runtime/paint/bold_faces.h"

namespace pb::paint {
namespace {

// The kinds of face the system's reports and windows name.
enum class Kind { Song, Hei, Kai, FangSong, Sans, Serif, Mono };

// Installed faces of each kind, best first, from the Debian packages that carry them
// (fonts-arphic-gbsn00lp, fonts-arphic-gkai00mp, fonts-wqy-microhei, fonts-liberation2; the larger
// Unicode sets of fonts-arphic-uming, fonts-arphic-ukai, fonts-noto-cjk serve as well).
QStringList kind_faces(Kind kind) {
  switch (kind) {
    case Kind::Song:
    // Debian's one FangSong face (cwTeX) lacks simplified characters: a Song face, FangSong's own ancestor,
    // draws it instead.
    case Kind::FangSong:
      return {"AR PL SungtiL GB", "AR PL UMing CN", "Noto Serif CJK SC", "Source Han Serif SC"};
    case Kind::Hei:
      return {"WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Noto Sans CJK SC", "Source Han Sans SC"};
    case Kind::Kai:
      return {"AR PL KaitiM GB", "AR PL UKai CN", "LXGW WenKai"};
    case Kind::Sans:
      return {"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"};
    case Kind::Serif:
      return {"Liberation Serif", "Tinos", "Nimbus Roman", "DejaVu Serif"};
    case Kind::Mono:
      return {"Liberation Mono", "Cousine", "Nimbus Mono PS", "DejaVu Sans Mono"};
  }
  return {};
}

struct NamedFace {
  const char* name;
  Kind kind;
};

// The faces of the machines the system was written on, by their Chinese and English names. "System" is
// the run time's default face for controls.
constexpr std::array kNamedFaces{
    NamedFace{"宋体", Kind::Song},         NamedFace{"SimSun", Kind::Song},
    NamedFace{"新宋体", Kind::Song},       NamedFace{"NSimSun", Kind::Song},
    NamedFace{"华文宋体", Kind::Song},     NamedFace{"STSong", Kind::Song},
    NamedFace{"黑体", Kind::Hei},          NamedFace{"SimHei", Kind::Hei},
    NamedFace{"微软雅黑", Kind::Hei},      NamedFace{"Microsoft YaHei", Kind::Hei},
    NamedFace{"System", Kind::Hei},        NamedFace{"楷体_GB2312", Kind::Kai},
    NamedFace{"楷体", Kind::Kai},          NamedFace{"KaiTi", Kind::Kai},
    NamedFace{"KaiTi_GB2312", Kind::Kai},  NamedFace{"华文楷体", Kind::Kai},
    NamedFace{"STKaiti", Kind::Kai},       NamedFace{"仿宋_GB2312", Kind::FangSong},
    NamedFace{"仿宋", Kind::FangSong},     NamedFace{"FangSong", Kind::FangSong},
    NamedFace{"FangSong_GB2312", Kind::FangSong},
    NamedFace{"Arial", Kind::Sans},        NamedFace{"Helvetica", Kind::Sans},
    NamedFace{"MS Sans Serif", Kind::Sans},
    NamedFace{"Microsoft Sans Serif", Kind::Sans},
    NamedFace{"Tahoma", Kind::Sans},       NamedFace{"Verdana", Kind::Sans},
    NamedFace{"Times New Roman", Kind::Serif},
    NamedFace{"Times", Kind::Serif},       NamedFace{"MS Serif", Kind::Serif},
    NamedFace{"Courier New", Kind::Mono},  NamedFace{"Courier", Kind::Mono},
    NamedFace{"Fixedsys", Kind::Mono},
};

bool latin(Kind kind) { return kind == Kind::Sans || kind == Kind::Serif || kind == Kind::Mono; }

const NamedFace* named_face(const QString& face) {
  for (const NamedFace& n : kNamedFaces)
    if (face.compare(QString::fromUtf8(n.name), Qt::CaseInsensitive) == 0) return &n;
  return nullptr;
}

// Every name of every installed face, in lower case, to the name Qt lists the face under. A face has a
// name in each language its font gives (AR PL SungtiL GB is also 文鼎ＰＬ简报宋), and Qt lists it by the one
// of the user's language only: fontconfig knows them all.
const std::map<QString, QString>& installed() {
  static const std::map<QString, QString> names = [] {
    std::map<QString, QString> out;
    std::map<QString, QString> listed;
    for (const QString& f : QFontDatabase::families()) listed.emplace(f.toLower(), f);
    FcObjectSet* wanted = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcPattern* any = FcPatternCreate();
    FcFontSet* fonts = wanted && any ? FcFontList(nullptr, any, wanted) : nullptr;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
      QStringList family;
      FcChar8* name = nullptr;
      for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n)
        family << QString::fromUtf8(reinterpret_cast<const char*>(name));
      const auto qt = std::find_if(family.begin(), family.end(), [&](const QString& f) { return listed.count(f.toLower()); });
      if (qt == family.end()) continue;
      for (const QString& f : family) out.emplace(f.toLower(), listed.at(qt->toLower()));
    }
    if (fonts) FcFontSetDestroy(fonts);
    if (any) FcPatternDestroy(any);
    if (wanted) FcObjectSetDestroy(wanted);
    // Faces Qt has from elsewhere (an application's own fonts) by Qt's name.
    for (auto& [lower, f] : listed) out.emplace(lower, f);
    return out;
  }();
  return names;
}

// How many font files fontconfig knows.
int font_files() {
  static const int count = [] {
    FcObjectSet* wanted = FcObjectSetBuild(FC_FILE, nullptr);
    FcPattern* any = FcPatternCreate();
    FcFontSet* fonts = wanted && any ? FcFontList(nullptr, any, wanted) : nullptr;
    const int n = fonts ? fonts->nfont : 0;
    if (fonts) FcFontSetDestroy(fonts);
    if (any) FcPatternDestroy(any);
    if (wanted) FcObjectSetDestroy(wanted);
    return n;
  }();
  return count;
}

QString installed_name(const QString& face) {
  const auto it = installed().find(face.toLower());
  return it == installed().end() ? QString() : it->second;
}

}  // namespace

QString fallback_face() {
  static const QString face = [] {
    for (const QString& wanted : kind_faces(Kind::Hei))
      if (const QString name = installed_name(wanted); !name.isEmpty()) return name;
    const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    return chinese.isEmpty() ? QGuiApplication::font().family() : chinese.front();
  }();
  return face;
}

bool any_face_installed() { return font_files() > 0; }

bool has_face(const QString& face) { return !installed_name(face).isEmpty(); }

QStringList face_families(const QString& face) {
  static std::mutex lock;
  static std::map<QString, QStringList> known;
  const QString name = face.trimmed();
  std::lock_guard guard(lock);
  auto it = known.find(name);
  if (it != known.end()) return it->second;
  QStringList families;
  auto add = [&](const QString& f) {
    if (const QString n = installed_name(f); !n.isEmpty() && !families.contains(n)) families << n;
  };
  // The first installed face of each kind is enough: the next face serves the characters it lacks.
  auto add_first = [&](Kind kind) {
    for (const QString& f : kind_faces(kind))
      if (has_face(f)) return add(f);
  };
  if (!name.isEmpty()) add(name);
  if (const NamedFace* n = named_face(name)) {
    add_first(n->kind);
    // Chinese characters in a Latin face come from a Song face, as they did on the machines of old.
    if (latin(n->kind)) add_first(Kind::Song);
  }
  add(fallback_face());
  if (families.isEmpty()) families << fallback_face();
  // Scripts may name any number of faces: the answers kept stay few.
  if (known.size() >= 256) known.clear();
  return known.emplace(name, families).first->second;
}

int font_scale(const QPainter& painter) {
  const QPaintEngine* engine = painter.paintEngine();
  return engine && engine->type() == QPaintEngine::Pdf ? kPaperFontScale : 1;
}

QFont report_font(const dw::FontLayout& f, int scale) {
  QFont q;
  q.setFamilies(face_families(QString::fromStdString(f.face)));
  const double pixels = f.height < 0 ? -static_cast<double>(f.height) * 96.0 / 72.0 : static_cast<double>(f.height);
  const double held = std::clamp(pixels == 0 ? 13.0 : pixels, 1.0, double{kMaxFontPixels});
  q.setPixelSize(static_cast<int>(std::lround(held * std::clamp(scale, 1, kPaperFontScale))));
  q.setWeight(static_cast<QFont::Weight>(f.weight <= 0 ? 400 : std::clamp(f.weight, 100, 900)));
  // A bold in a face that has none is drawn in one made from it (bold_faces.h); the faces that draw only
  // the characters it lacks get theirs as a line needs them (shaped_lines.h).
  if (q.weight() >= QFont::DemiBold) provide_bold(q.families().constFirst());
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  q.setStrikeOut(f.strikethrough);
  // Unhinted outlines measure alike at every zoom and on every device.
  q.setHintingPreference(QFont::PreferNoHinting);
  return q;
}

}  // namespace pb::paint
