#pragma once
// A report object's font as Qt draws it. Sizes are in page pixels (1/96 inch), so that the same font
// measures the same on a screen, an image and a PDF writer; the painter's scale does the rest.
#include <QFont>
#include <QString>

#include "runtime/dw/layout.h"

namespace pb::paint {

// The largest font drawn, in page pixels: a size a script sets beyond it is drawn at it.
constexpr int kMaxFontPixels = 400;

// The face a font falls back to when the machine lacks the one a report or a window names: one with
// Chinese characters (WenQuanYi Micro Hei when installed).
QString fallback_face();
// Whether the machine has a face (without regard to case); asked once per face.
bool has_face(const QString& face);
// The font of a report object: face (or the fallback), size (negative: points, positive: pixels; held
// within 1 and kMaxFontPixels), weight, italic, underline and strike-through.
QFont report_font(const dw::FontLayout& font);

}  // namespace pb::paint
