#pragma once
// A bold face made from a regular TrueType face, for the faces reports name that have no bold of their own
// (the Song and Kai faces). Qt's own stand-in for a missing bold is drawn differently on every device: on a
// screen FreeType thickens the glyphs by a twenty-fourth of the font's size before the painter's zoom (so
// the more a page is zoomed the thinner its bold looks, and from 64 pixels on not at all), and a PDF writer
// strikes the text twice half an underline apart, which prints as regular. A face whose outlines are
// themselves bold is drawn the same everywhere, and a PDF embeds it and holds its text once.
//
// Every glyph's outline is grown by `grow` ems, half of it on each side, each point moved out along the
// bisector of its two edges; advances, the character map and the shaping tables stay as they were, so texts
// measure, shape and place exactly as in the regular face. Hinting and embedded bitmaps are left out (reports
// are drawn unhinted, and a bitmap would show the regular glyph). The face is named as its family's bold.
#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <vector>

namespace pb::paint {

// The bold of face `index` of a TrueType font file or collection; nullopt when it is not a TrueType face
// with glyph outlines (a CFF face, a bitmap font) or is malformed.
std::optional<std::vector<std::uint8_t>> emboldened_face(QByteArrayView font_file, int index, double grow);

}  // namespace pb::paint
