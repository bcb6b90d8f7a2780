#pragma once
// Whether the texts drawn came out. Where no installed face has a script's characters (a machine without
// the Chinese fonts), Qt draws each as the missing glyph, an empty box (with no face at all, a black one),
// and the page looks printed while it says nothing. A print is refused then, saying so.
//
// The rule: a script of the texts drawn (Han, Latin, Common for digits and punctuation, ...) none of whose
// characters any face drew. A text missing a few characters of a script whose others are drawn (a rare
// character no face has) is drawn as it is, its missing ones as boxes, as the preview shows them.
#include <QChar>
#include <QFont>
#include <QString>
#include <map>
#include <optional>

#include "runtime/paint/shaped_lines.h"

namespace pb::paint {

class TextCoverage {
 public:
  // A line drawn: `text` shaped as `line`, in `font`, the face the report names `face`.
  void add(const ShapedLine& line, const QString& text, const QString& face, const QFont& font);

  struct Undrawn {
    QString text;  // the first text drawn of the script, as it was drawn
    QString face;  // the face the report names for it
    QFont font;    // the font it was drawn in
  };
  // The first text of a script of which no character was drawn; none when every script drawn came out.
  std::optional<Undrawn> undrawn() const;

 private:
  struct Seen {
    bool drawn = false;
    std::optional<Undrawn> first_missing;
    int order = 0;  // when its first missing character came
  };
  std::map<QChar::Script, Seen> scripts_;
  int missing_ = 0;
};

}  // namespace pb::paint
