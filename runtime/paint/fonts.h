#pragma once
// Faces and fonts of reports and windows as Qt draws them. The faces they name are those of the machines
// the system was written on (宋体, 楷体_GB2312, Arial, ...); each is drawn with an installed face of the
// same kind. Report fonts are sized in page pixels (1/96 inch), so that the same font measures the same
// on a screen, an image and a PDF writer; the painter's scale does the rest.
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>

#include "runtime/dw/layout.h"

class QPainter;
class QPointF;

namespace pb::paint {

// The largest font drawn, in page pixels: a size a script sets beyond it is drawn at it.
constexpr int kMaxFontPixels = 400;

// The face a font falls back to for a face of no known kind the machine lacks, and for the characters the
// chosen faces lack: a Chinese sans face (WenQuanYi Micro Hei when installed).
QString fallback_face();
// Whether fontconfig knows any face at all. Without one Qt draws every character as a box.
bool any_face_installed();
// Whether the machine has a face of that very name, in any of the languages its font names it in (AR PL
// SungtiL GB is 文鼎ＰＬ简报宋 too), without regard to case.
bool has_face(const QString& face);
// The installed families a named face is drawn with, best first, by the names Qt lists them under in the
// user's language: the face itself when the machine has it, then the installed faces of its kind (Song for
// 宋体, Kai for 楷体_GB2312, a metric-compatible face for Arial, ...), then the fallback face. Names are
// matched without regard to case.
QStringList face_families(const QString& face);

// Qt's font engines take whole pixel sizes, and 10 points are 13⅓ page pixels. On paper (a PDF writer or
// a printer) a report font is made at kPaperFontScale times its size, in 1/288 inch, where whole points and
// whole pixels are both whole, and is measured and drawn through 1/kPaperFontScale, so that 10 points print
// as 10. On a screen or an image it is made in whole pixels (10 points as 13), as the screens of old showed
// it, and Qt's glyph cache draws it at its own size. A bold font in a face without a bold of its own is drawn
// in one made from the face (bold_faces.h), the same on every device.
constexpr int kPaperFontScale = 3;
// The scale of report fonts on the painter's device: kPaperFontScale on paper, else 1.
int font_scale(const QPainter& painter);

// The font of a report object at a font scale: face (face_families), size (negative: points, positive:
// pixels; held within 1 and kMaxFontPixels, times the scale), weight, italic, underline and strike-through.
QFont report_font(const dw::FontLayout& font, int scale = 1);

// A report font's measures in page pixels.
class ReportMetrics {
 public:
  ReportMetrics(const QFont& report_font, int scale) : fm_(report_font), scale_(scale) {}
  double ascent() const { return fm_.ascent() / scale_; }
  double descent() const { return fm_.descent() / scale_; }
  double height() const { return fm_.height() / scale_; }
  double horizontalAdvance(const QString& text) const { return fm_.horizontalAdvance(text) / scale_; }
  double horizontalAdvance(QChar ch) const { return fm_.horizontalAdvance(ch) / scale_; }

 private:
  QFontMetricsF fm_;
  double scale_;
};

}  // namespace pb::paint
