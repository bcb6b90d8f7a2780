#pragma once
// How the run time's stored looks map onto Qt: layout units to pixels, run-time colours, fonts and
// texts. Every value a script may set passes through here, so that none can make a widget giant, a font
// unreadable or a colour meaningless.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QString>
#include <string>

#include "runtime/controls.h"

class QFrame;
class QPainter;
class QWidget;

namespace pb::screen {

// Pixel limits: a control may lie partly outside its window, but never so far or so large that a
// backing store or a layout would have to hold it.
constexpr int kMaxControlPixels = 10000;
constexpr int kMaxWindowPixels = 4000;
// The longest text a widget shows; the run time's own text stays whole.
constexpr int kMaxShownText = 65535;

int to_pixels_x(int units);
int to_pixels_y(int units);
// A control's rectangle inside its parent, clamped.
QRect control_rect(const WindowObject& control);
// A window's work area in pixels, at least 1 x 1 and at most kMaxWindowPixels.
QSize work_area(int width_units, int height_units);

// A run-time colour: plain 24-bit with red in the low byte, or one of the symbolic colours (window
// text, button face, application workspace) taken from the palette; transparent and the picture mask
// give a transparent colour. Any other value with bits above 24 is taken as `fallback` of the palette.
QColor to_color(long value, QPalette::ColorRole fallback, const QPalette& palette);
// Back to the run time: red in the low byte.
long from_color(const QColor& color);

// The one plain face the windows draw their texts in: captions, buttons, edits and lists, menus, tips,
// message boxes and Qt's dialogs. It is the Chinese sans face the README installs (WenQuanYi Micro Hei,
// paint::fallback_face), chosen here rather than left to the desktop, whose default sans-serif may be a
// calligraphic Kai face for Chinese. Reports keep the faces they name (the page painter's).
QString window_face();
// The windows' font for what names no size of its own (menus, tips, message boxes, Qt's dialogs): the
// window face at 9 points, the size of the windows' own texts, in pixels at 96 dots per inch (12).
QFont window_font();

// A run-time font of a control: the window face whatever face the control names, with its size (negative
// points at 96 dots per inch, or positive pixels; clamped), weight, italic, underline and strike-out.
QFont to_font(const Font& font);

// A caption a little wider than its room is drawn condensed, its glyphs narrowed down to this share (per
// cent) of their width at most, rather than cut at its frame or wrapped onto a line that does not show;
// a caption much wider is left as it is.
constexpr int kMostCondensed = 85;
// The stretch at which `text` in `font` takes at most `room` pixels: QFont::AnyStretch (the face as it is)
// when it fits, or when it would fit only narrower than kMostCondensed.
int fitting_stretch(QFont font, const QString& text, double room);

// Text for a widget, cut at kMaxShownText.
QString shown_text(const std::string& text);
// A caption without its "&" mnemonic markers ("&&" stays one "&").
QString without_mnemonic(const std::string& text);

// The focus mark of a control that draws itself (a picture button, a DataWindow control): a dotted frame
// along `frame` inverting what lies under it, so that it shows on any picture (the style's mark is drawn in
// the highlight colour, which a blue picture swallows).
void draw_focus_mark(QPainter& painter, const QRect& frame);

// The run time's border styles on a frame: 1 shadow box, 2 box, 5 lowered, 6 raised.
void set_border(QFrame& frame, bool border, int style);

// Text and background colours of a control on its widget: the text colour for the enabled states only
// (a disabled control shows the style's grey), the background for every state but that of a disabled edit
// or list (`back_role` Base), which shows the style's disabled face; a transparent background is not
// filled. `greyed` gives an enabled widget the colours of a disabled one.
void apply_colors(QWidget& widget, long textcolor, long backcolor, QPalette::ColorRole back_role,
                  bool greyed = false);
void apply_background(QWidget& widget, long backcolor, QPalette::ColorRole back_role);

// A palette with the colours of `palette` that every caller with those colours shares. The style keeps
// what it draws in Qt's pixmap cache under the palette's identity, and every widget's own palette is a new
// one: drawing with a shared palette lets a face drawn for one window serve the next instead of filling
// the cache with copies.
const QPalette& shared_palette(const QPalette& palette);

// A text control's font and colours on its widget, set again only when the control's changed.
class TextLook {
 public:
  void apply(QWidget& widget, const TextControl& control, QPalette::ColorRole back_role, bool greyed = false);

 private:
  Font font_;
  bool has_font_ = false;
  long textcolor_ = 0;
  long backcolor_ = 0;
  bool greyed_ = false;
  bool has_colors_ = false;
};

}  // namespace pb::screen
