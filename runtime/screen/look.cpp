/*
 * Turns stored control values into Qt geometry, colours, fonts, texts and palettes, and bounds
 * sizes and text lengths on the way. The functions keep no state, except that shared_palette holds
 * a static list of palettes and TextLook remembers what it last set on its widget. TextLook::apply
 * is the path for a text control: the font goes through to_font and the colours through
 * apply_colors, which resolves both by to_color against the application's palette rather than the
 * widget's own.
 */
#include "runtime/screen/look.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QFrame>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/paint/fonts.h"
#include "runtime/window.h"

namespace pb::screen {

// The limit holds on both sides, so a position left of or above the parent survives: -300 pixels
// stays -300, while -20000 becomes -10000.
int to_pixels_x(int units) { return std::clamp(units_to_pixels_x(units), -kMaxControlPixels, kMaxControlPixels); }
int to_pixels_y(int units) { return std::clamp(units_to_pixels_y(units), -kMaxControlPixels, kMaxControlPixels); }

QRect control_rect(const WindowObject& c) {
  // Only the position may be negative; a negative width or height becomes 0.
  return QRect(to_pixels_x(c.x), to_pixels_y(c.y), std::max(0, to_pixels_x(c.width)),
               std::max(0, to_pixels_y(c.height)));
}

QSize work_area(int width_units, int height_units) {
  return QSize(std::clamp(units_to_pixels_x(width_units), 1, kMaxWindowPixels),
               std::clamp(units_to_pixels_y(height_units), 1, kMaxWindowPixels));
}

QColor to_color(long value, QPalette::ColorRole fallback, const QPalette& palette) {
  switch (value) {
    case kColorWindowText:
      return palette.color(QPalette::Active, QPalette::WindowText);
    case kColorButtonFace:
      return palette.color(QPalette::Active, QPalette::Button);
    case kColorAppWorkspace:
      return palette.color(QPalette::Active, QPalette::Window);
    case kColorTransparent:
    case kColorMask:
      return QColor(Qt::transparent);
    default:
      break;
  }
  // The symbolic values are matched first, as this test would send any of them that is negative or
  // has bits above 24 to the fallback. A value such as 0x01000000, which is no symbol, ends here.
  if (value < 0 || (value & ~0xFFFFFFL) != 0) return palette.color(QPalette::Active, fallback);
  // Red is the low byte: 0xFF8000 gives red 0, green 128, blue 255.
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

long from_color(const QColor& c) {
  // Alpha is dropped, so the transparent colour comes back as 0, the same value as black.
  return static_cast<long>(c.red()) | (static_cast<long>(c.green()) << 8) | (static_cast<long>(c.blue()) << 16);
}

QString window_face() { return paint::fallback_face(); }

QFont window_font() {
  Font a;
  a.textsize = -9;
  return to_font(a);
}

QFont to_font(const Font& f) {
  QFont q(window_face());
  // Negative sizes are points (the run time's screens have 96 dots per inch), positive ones pixels.
  const double pixels = f.textsize < 0 ? -static_cast<double>(f.textsize) * 96.0 / 72.0 : f.textsize;
  // Size 0 means 12 pixels. Minus 10 points is 13.33 pixels and is rounded to 13. The lower bound
  // of 1 matters because Qt refuses a pixel size of 0.
  q.setPixelSize(static_cast<int>(std::clamp(std::lround(pixels == 0 ? 12.0 : pixels), 1L, 200L)));
  // A weight of 0 or less counts as unset and gives the regular 400; a weight of 50 is raised to
  // 100.
  q.setWeight(static_cast<QFont::Weight>(f.weight <= 0 ? 400 : std::clamp(f.weight, 100, 900)));
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  q.setStrikeOut(f.strikeout);
  return q;
}

// The font is a copy, so trying out stretches leaves the caller's font as it was.
int fitting_stretch(QFont font, const QString& text, double room) {
  font.setStretch(QFont::AnyStretch);
  if (QFontMetricsF(font).horizontalAdvance(text) <= room) return QFont::AnyStretch;
  // Going down from 99 by one per cent at a time makes the first stretch that fits the widest one
  // that does.
  for (int stretch = 99; stretch >= kMostCondensed; --stretch) {
    font.setStretch(stretch);
    if (QFontMetricsF(font).horizontalAdvance(text) <= room) return stretch;
  }
  return QFont::AnyStretch;
}

QString shown_text(const std::string& text) {
  // A character takes at most 4 bytes in UTF-8, so this many bytes are enough to fill the limit,
  // and a huge text is not decoded whole just to be cut afterwards.
  QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min<std::size_t>(text.size(), 4 * kMaxShownText)));
  if (s.size() > kMaxShownText) s.truncate(kMaxShownText);
  return s;
}

QString without_mnemonic(const std::string& text) {
  const QString s = shown_text(text);
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    // "&Save && close" becomes "Save & close": a single marker is skipped, also at the end of the
    // text, and of a pair one is kept.
    if (s[i] != u'&') {
      out += s[i];
    } else if (i + 1 < s.size() && s[i + 1] == u'&') {
      out += u'&';
      ++i;
    }
  }
  return out;
}

void draw_focus_mark(QPainter& painter, const QRect& frame) {
  painter.save();
  // XOR with white flips every colour bit beneath a dot, so a dot on black shows white and one on
  // white shows black. The save and restore around it keep this mode from reaching what the caller
  // paints next.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(frame);
  painter.restore();
}

void set_border(QFrame& frame, bool border, int style) {
  if (!border) return frame.setFrameStyle(QFrame::NoFrame);
  switch (style) {
    case 5: return frame.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    case 6: return frame.setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Every style but 5 and 6 gets the plain box, the shadow box included.
    default: return frame.setFrameStyle(QFrame::Box | QFrame::Plain);
  }
}

void apply_background(QWidget& widget, long backcolor, QPalette::ColorRole back_role) {
  QPalette p = widget.palette();
  const QColor back = to_color(backcolor, back_role, QApplication::palette());
  p.setColor(back_role, back);
  // With a transparent colour the fill is off, so what lies behind the widget shows through.
  widget.setAutoFillBackground(back.alpha() != 0);
  widget.setPalette(p);
}

void apply_colors(QWidget& widget, long textcolor, long backcolor, QPalette::ColorRole back_role, bool greyed) {
  QPalette p = widget.palette();
  const QPalette base = QApplication::palette();
  const QColor text = to_color(textcolor, QPalette::WindowText, base);
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) p.setColor(g, r, text);
    // Greying comes after the text colour on purpose: it copies the disabled colours over every
    // role of the group, the text roles just set included. The background is set later still and
    // so survives it.
    if (!greyed) continue;
    for (int r = 0; r < QPalette::NColorRoles; ++r) {
      const auto role = static_cast<QPalette::ColorRole>(r);
      p.setColor(g, role, p.color(QPalette::Disabled, role));
    }
  }
  const QColor back = to_color(backcolor, back_role, base);
  // A disabled edit or list wears the platform's disabled face, whatever its own colour: it must not look
  // as if it took typing.
  if (back_role == QPalette::Base) {
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) p.setColor(g, back_role, back);
    p.setColor(QPalette::Disabled, back_role, base.color(QPalette::Disabled, back_role));
  } else {
    p.setColor(back_role, back);
  }
  // Only a background in the Window role is filled here; for any other role the colour goes into
  // the palette alone.
  widget.setAutoFillBackground(back.alpha() != 0 && back_role == QPalette::Window);
  widget.setPalette(p);
}

const QPalette& shared_palette(const QPalette& palette) {
  // The screen runs on the GUI thread only; a handful of colour sets are in use at a time.
  static std::vector<QPalette> shared;
  constexpr std::size_t kKept = 64;
  for (const QPalette& p : shared)
    if (p == palette) return p;
  // The oldest palette makes way once 64 are kept. Adding or removing one can move the others, so
  // a returned reference is good only until the next call with a new palette.
  if (shared.size() >= kKept) shared.erase(shared.begin());
  shared.push_back(palette);
  return shared.back();
}

// The remembered values stand for one widget, so each widget needs its own TextLook. The first
// call sets everything, because both flags start false.
void TextLook::apply(QWidget& widget, const TextControl& c, QPalette::ColorRole back_role, bool greyed) {
  if (!has_font_ || !(font_ == c.font)) {
    font_ = c.font;
    has_font_ = true;
    widget.setFont(to_font(c.font));
  }
  // Leaving the greyed state needs the palette reset below: greying overwrote every role, while
  // apply_colors starts from the widget's present palette and sets only a few, so the rest would
  // stay grey.
  if (!has_colors_ || textcolor_ != c.textcolor || backcolor_ != c.backcolor || greyed_ != greyed) {
    // Back to the colours the widget inherits before its own are set again.
    if (greyed_ && !greyed) widget.setPalette(QPalette());
    textcolor_ = c.textcolor;
    backcolor_ = c.backcolor;
    greyed_ = greyed;
    has_colors_ = true;
    apply_colors(widget, c.textcolor, c.backcolor, back_role, greyed);
  }
}

}  // namespace pb::screen
