#pragma once
// A line of text as it fits its box in a font (runtime/dw/text_fit.h): whole characters only, so that what
// shows is what is drawn (a PDF holds no hidden part of a text), and a number too wide as "#" marks.
#include <QString>

#include "runtime/dw/text_fit.h"
#include "runtime/paint/fonts.h"

namespace pb::paint {

struct FittedText {
  QString text;  // what to draw; empty: nothing
  double x = 0;  // where it starts
  double width = 0;
};

// `line` in the box with the alignment (0 left, 1 right, 2 centred, 3 justified); `number` when it shows a
// number. Characters are what a person reads as one (a base with its combining marks stays whole).
FittedText fit_text(const QString& line, const ReportMetrics& metrics, const dw::FitBox& box, int alignment,
                    bool number);

}  // namespace pb::paint
