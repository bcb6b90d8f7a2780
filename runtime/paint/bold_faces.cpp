#include "runtime/paint/bold_faces.h"

#include <fontconfig/fontconfig.h>

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QRawFont>
#include <QString>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "runtime/paint/emboldened_face.h"
#include "runtime/paint/fonts.h"

namespace pb::paint {
namespace {

// The family's face as Qt draws it asked for that weight, that face alone.
QRawFont face_of(const QString& family, QFont::Weight weight) {
  QFont f(family);
  f.setWeight(weight);
  f.setStyleStrategy(QFont::NoFontMerging);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setPixelSize(64);
  return QRawFont::fromFont(f);
}

// The font file and face index fontconfig has for the family's regular face; empty when it has none.
std::pair<QString, int> regular_file(const QString& family) {
  std::pair<QString, int> found{QString(), 0};
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> want(FcPatternCreate(), FcPatternDestroy);
  if (!want) return found;
  const QByteArray name = family.toUtf8();
  FcPatternAddString(want.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
  FcPatternAddInteger(want.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(want.get(), FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, want.get(), FcMatchPattern);
  FcDefaultSubstitute(want.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(FcFontMatch(nullptr, want.get(), &result),
                                                                 FcPatternDestroy);
  if (!match) return found;
  // fontconfig answers with some face whatever it is asked: it must be of the family.
  bool same = false;
  FcChar8* value = nullptr;
  for (int n = 0; !same && FcPatternGetString(match.get(), FC_FAMILY, n, &value) == FcResultMatch; ++n)
    same = QString::fromUtf8(reinterpret_cast<const char*>(value)).compare(family, Qt::CaseInsensitive) == 0;
  int index = 0;
  if (!same || FcPatternGetString(match.get(), FC_FILE, 0, &value) != FcResultMatch) return found;
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  // The low bits number the face in a collection; the high ones a variable font's named instance.
  return {QString::fromUtf8(reinterpret_cast<const char*>(value)), index & 0xFFFF};
}

bool make_bold(const QString& family) {
  const QRawFont regular = face_of(family, QFont::Normal);
  if (!regular.isValid() || regular.familyName().compare(family, Qt::CaseInsensitive) != 0) return false;
  const auto [path, index] = regular_file(family);
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return false;
  const uchar* mapped = file.map(0, file.size());
  std::optional<std::vector<std::uint8_t>> bold =
      mapped ? emboldened_face(QByteArrayView(mapped, file.size()), index, kBoldGrowth) : std::nullopt;
  if (mapped) file.unmap(const_cast<uchar*>(mapped));
  if (!bold) return false;
  // Moving the bytes into the store below keeps them where they are.
  const QByteArray data =
      QByteArray::fromRawData(reinterpret_cast<const char*>(bold->data()), static_cast<qsizetype>(bold->size()));
  // It must be made from the very face Qt draws the family's regular texts in.
  if (QRawFont(data, 64).fontTable("cmap") != regular.fontTable("cmap")) return false;
  // Qt reads an application font where it lies for the rest of the process: the made faces are kept (and
  // never freed, as the font database may outlive any owner here).
  static auto* const kept = new std::deque<std::vector<std::uint8_t>>;
  kept->emplace_back(std::move(*bold));
  return QFontDatabase::addApplicationFontFromData(data) >= 0 && is_bold_face(face_of(family, QFont::Bold));
}

}  // namespace

bool is_bold_face(const QRawFont& face) {
  const QByteArray os2 = face.fontTable("OS/2");
  if (os2.size() >= 6) return (static_cast<unsigned char>(os2[4]) << 8 | static_cast<unsigned char>(os2[5])) >= 600;
  return face.styleName().contains(QLatin1String("bold"), Qt::CaseInsensitive);
}

bool provide_bold(const QString& family) {
  // Without any face Qt's stand-in has no family to be asked for.
  if (!any_face_installed()) return false;
  static std::mutex lock;
  static std::map<QString, bool> known;
  const QString key = family.toLower();
  std::lock_guard guard(lock);
  if (const auto it = known.find(key); it != known.end()) return it->second;
  const QRawFont bold = face_of(family, QFont::Bold);
  const bool has = bold.isValid() && bold.familyName().compare(family, Qt::CaseInsensitive) == 0 &&
                   (is_bold_face(bold) || make_bold(family));
  // Scripts may name any number of faces: what is kept stays small.
  if (known.size() >= 256) known.clear();
  known.emplace(key, has);
  return has;
}

}  // namespace pb::paint
