#include "runtime/paint/hit_test.h"

#include <QLineF>
#include <QRectF>
#include <algorithm>
#include <cmath>

namespace pb::paint {
namespace {

using dw::PageBlock;

// A person hits a line within this distance of it.
constexpr double kLineReach = 3;

bool on_item(const dw::PageItem& item, double top, const QPointF& at) {
  if (item.object->kind == dw::ObjectKind::Line) {
    const QPointF a(item.x1, top + item.y1), b(item.x2, top + item.y2);
    const QLineF ab(a, b);
    const double len = ab.length();
    if (!std::isfinite(len)) return false;
    if (len == 0) return QLineF(a, at).length() <= kLineReach;
    // Distance to the segment.
    const double t = std::clamp(QPointF::dotProduct(at - a, b - a) / (len * len), 0.0, 1.0);
    return QLineF(a + (b - a) * t, at).length() <= kLineReach;
  }
  return QRectF(item.x, top + item.y, item.width, item.height).normalized().contains(at);
}

bool row_band(PageBlock::Kind k) {
  return k == PageBlock::Kind::Detail || k == PageBlock::Kind::GroupHeader || k == PageBlock::Kind::GroupTrailer;
}

}  // namespace

Hit hit_test(const dw::PageContent& content, const QPointF& at) {
  Hit hit;
  if (!std::isfinite(at.x()) || !std::isfinite(at.y())) return hit;
  // The band under the point (the page layer spans the page, so bands come first).
  for (const PageBlock& b : content.blocks)
    if (b.kind != PageBlock::Kind::Layer && at.y() >= b.y && at.y() < b.y + b.height) {
      hit.block = &b;
      if (row_band(b.kind)) hit.row = b.row;
    }
  // The object drawn last there: the page layer, the footer and the bands below come after the rows.
  for (auto b = content.blocks.rbegin(); b != content.blocks.rend(); ++b)
    for (auto i = b->items.rbegin(); i != b->items.rend(); ++i)
      if (i->object && on_item(*i, b->y, at)) {
        hit.item = &*i;
        if (!hit.block || b->kind != PageBlock::Kind::Layer) {
          hit.block = &*b;
          hit.row = row_band(b->kind) ? b->row : 0;
        }
        return hit;
      }
  return hit;
}

}  // namespace pb::paint
