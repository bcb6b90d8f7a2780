#include "runtime/paint/fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace pb::paint {

QString fallback_face() {
  static const QString face = [] {
    const QStringList families = QFontDatabase::families();
    for (const char* wanted : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Zen Hei",
                               "AR PL UMing CN"})
      if (families.contains(QLatin1String(wanted))) return QString::fromLatin1(wanted);
    const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    return chinese.isEmpty() ? QGuiApplication::font().family() : chinese.front();
  }();
  return face;
}

bool has_face(const QString& face) {
  static std::mutex lock;
  static std::map<QString, bool> known;
  std::lock_guard guard(lock);
  auto it = known.find(face);
  if (it == known.end()) it = known.emplace(face, QFontDatabase::families().contains(face, Qt::CaseInsensitive)).first;
  return it->second;
}

QFont report_font(const dw::FontLayout& f) {
  const QString face = QString::fromStdString(f.face).trimmed();
  QFont q;
  // A face the machine has comes first, the fallback after it for the characters it lacks.
  if (!face.isEmpty() && has_face(face)) q.setFamilies({face, fallback_face()});
  else q.setFamilies({fallback_face()});
  const double pixels = f.height < 0 ? -static_cast<double>(f.height) * 96.0 / 72.0 : static_cast<double>(f.height);
  q.setPixelSize(static_cast<int>(std::clamp(std::lround(pixels == 0 ? 13.0 : pixels), 1L, long{kMaxFontPixels})));
  q.setWeight(static_cast<QFont::Weight>(f.weight <= 0 ? 400 : std::clamp(f.weight, 100, 900)));
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  q.setStrikeOut(f.strikethrough);
  // Unhinted outlines measure alike at every zoom and on every device.
  q.setHintingPreference(QFont::PreferNoHinting);
  return q;
}

}  // namespace pb::paint
