#pragma once
// Bold texts in faces without a bold of their own. The Song and Kai faces that draw 宋体 and 楷体_GB2312
// have one weight; asked for bold, Qt draws a stand-in that differs by device and zoom (emboldened_face.h):
// bold on a screen at 100 %, thinner the more a page is zoomed, and regular on paper. Such a face is given a
// bold made from it once in a process, added to the application's fonts under the face's own family, so that
// Qt draws every bold text of the family in it: the same on a screen at every zoom, in an image and in a PDF
// (which embeds it and holds the text once).
class QRawFont;
class QString;

namespace pb::paint {

// How much a made bold thickens every stroke, in ems: a twenty-fourth, as FreeType thickens Qt's stand-in
// on a screen at the font's own size.
constexpr double kBoldGrowth = 1.0 / 24;

// Whether a face is bold of itself (its weight class, or its style's name where it has none).
bool is_bold_face(const QRawFont& face);

// Makes sure `family` asked for bold draws in a bold face: its own, or one made from its regular face the
// first time it is asked (a tenth of a second or so for a Chinese face). False when neither can be had (the
// family is not installed, or its outlines are not TrueType): Qt's stand-in draws then.
bool provide_bold(const QString& family);

}  // namespace pb::paint
