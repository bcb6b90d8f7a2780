#pragma once
// How tall a line of text stands in a report font. The engine has no fonts: whoever draws the pages
// installs the measure of the faces it draws with (runtime/print does, as it installs the page printer), so
// that a script can give a box the room its font needs. Without a measure there is no answer.
#include <functional>
#include <optional>

#include "runtime/dw/layout.h"

namespace pb::dw {

// A line's height in page pixels (1/96 inch); nullopt when it cannot be measured.
using LineHeightMeasure = std::function<std::optional<double>(const FontLayout&)>;

// The measure line_height answers with (empty: none).
void set_line_height_measure(LineHeightMeasure measure);

// How tall a line of `font` stands, in page pixels; nullopt without a measure.
std::optional<double> line_height(const FontLayout& font);

}  // namespace pb::dw
