/*
 * Collects painted text through a paint engine that discards shapes and pictures. A painter gets
 * the engine and the metrics from the device; the engine appends to the device's own list, which
 * the lookups read. Nothing here clears that list, so a recorder painted on twice holds both
 * paintings' texts.
 */
#include "drawn_texts.h"

#include <QPaintEngine>
#include <cmath>

namespace pb::painttest {

class TextRecorder::Engine : public QPaintEngine {
 public:
  explicit Engine(std::vector<DrawnText>& texts) : QPaintEngine(QPaintEngine::AllFeatures), texts_(texts) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  Type type() const override { return QPaintEngine::User; }

  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const QTransform& t = state->transform();
    const QPointF at = t.map(p);
    // Only the horizontal scale counts, so the width holds for unrotated text: 30 units at scale 2
    // give 60 pixels.
    const double width = item.width() * t.m11();
    // Qt hands a line over in pieces where its characters come from different faces.
    if (!texts_.empty()) {
      DrawnText& last = texts_.back();
      // A piece joins only the entry just before it: one at x 10, 40 wide, takes a piece at 50.3
      // on its baseline but not one at 51.
      if (std::abs(last.at.y() - at.y()) < 0.01 && std::abs(last.at.x() + last.width - at.x()) < 0.5) {
        last.text += item.text();
        last.width = at.x() + width - last.at.x();
        return;
      }
    }
    texts_.push_back({item.text(), at, width});
  }

 private:
  std::vector<DrawnText>& texts_;
};

// The engine keeps a reference to texts_, which must stay declared before engine_ to outlive it.
TextRecorder::TextRecorder(QSize size) : size_(size), engine_(std::make_unique<Engine>(texts_)) {}
// Defined here because unique_ptr needs the complete Engine to delete it.
TextRecorder::~TextRecorder() = default;

QPaintEngine* TextRecorder::paintEngine() const { return engine_.get(); }

std::vector<QString> TextRecorder::words() const {
  std::vector<QString> out;
  for (const DrawnText& t : texts_) out.push_back(t.text);
  return out;
}

// The pointer goes into texts_, so further drawing may invalidate it.
const DrawnText* TextRecorder::find(const QString& text) const {
  for (const DrawnText& t : texts_)
    if (t.text == text) return &t;
  return nullptr;
}

int TextRecorder::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth: return size_.width();
    case PdmHeight: return size_.height();
    case PdmWidthMM: return static_cast<int>(std::lround(size_.width() * 25.4 / 96));
    case PdmHeightMM: return static_cast<int>(std::lround(size_.height() * 25.4 / 96));
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmDepth: return 32;
    case PdmNumColors: return 1 << 24;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    default: return QPaintDevice::metric(metric);
  }
}

}  // namespace pb::painttest
