#include "runtime/paint/colors.h"

namespace pb::paint {

QColor report_color(std::uint32_t value, const QColor& otherwise) {
  switch (value) {
    case 536870912u:  // transparent
    case 553648127u:  // transparent, as a background's "no colour"
      return QColor(Qt::transparent);
    case 33554432u:  // window text
      return QColor(Qt::black);
    case 1073741824u:  // window background
      return QColor(Qt::white);
    case 67108864u:  // button face
      return QColor(240, 240, 240);
    case 79741120u:    // application workspace
    case 134217728u:
      return QColor(171, 171, 171);
    default:
      break;
  }
  if (value > 0xFFFFFFu) return otherwise;
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

}  // namespace pb::paint
