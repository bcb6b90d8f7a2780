#pragma once
// The run time's colours on paper: plain colours hold red in the low byte (0x00BBGGRR, as rgb() makes
// them); values with bits above 24 are the run time's symbolic colours. Paper has no palette, so each
// symbolic colour stands for one fixed colour here.
#include <QColor>
#include <cstdint>

namespace pb::paint {

// The colour a run-time value shows; transparent (alpha 0) for the transparent colours, `otherwise` for a
// symbolic value this table does not know.
QColor report_color(std::uint32_t value, const QColor& otherwise);

}  // namespace pb::paint
