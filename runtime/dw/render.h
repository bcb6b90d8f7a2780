#pragma once
// Pages as plain text, for examples and tests that show a page in a terminal (print() draws its pages, see
// print.h). A page is the printable area cut into character cells of 8 by 12 pixels (12 cells to the inch
// across); each object's text starts in the cell of its x position, aligned in the cells of its width; what
// does not fit them, or the page, is cut at whole characters and ends in "…" (one cell), a number that does
// not fit shows "#" marks (text_fit.h). The print page's own texts keep whole on the page and take the room
// beside their boxes up to their neighbours, as the painter places them (frame_texts.h), in cells.
// Objects of one block (a band at a row) whose tops lie within one cell height share a line; a block without
// shown objects gives no line. Columns show their values (numbers in plain form, null as nothing), computed
// fields their expression's value, texts their text; pictures, lines and shapes are not drawn. The page
// layer's objects print with the header when they stand within it.
#include <string>
#include <string_view>

#include "runtime/dw/page_content.h"

namespace pb::dw {

// One page, lines ended by "\n".
std::string render_text(const PageContent& page);

// Cells a text takes: two for wide (CJK) characters, one for others.
std::size_t display_width(std::string_view utf8);

}  // namespace pb::dw
